#include "engine/motion/MotionReference.h"

#include <utility>

#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"

std::atomic<int64_t> MotionReference::s_compared{0};

bool MotionReference::Fits(int width, int height) const {
    return !m_gray.data.empty() && m_gray.width == width && m_gray.height == height;
}

void MotionReference::Set(ConstBgrView picture) {
    m_haveCompared = false;
    if (!picture.Valid()) {
        m_gray.Reset(0, 0);
        return;
    }
    if (m_gray.width != picture.width || m_gray.height != picture.height)
        m_gray.Reset(picture.width, picture.height);
    RgbToGray(m_gray.View(), picture);
}

double MotionReference::Compare(ConstBgrView latest) {
    if (!Fits(latest.width, latest.height)) return -1.0;
    if (m_compared.width != latest.width || m_compared.height != latest.height)
        m_compared.Reset(latest.width, latest.height);
    ++s_compared;
    const double level = MotionLevelPercent(latest, m_gray.View(), m_compared.View(), m_rows);
    m_haveCompared = level >= 0;
    return level;
}

void MotionReference::TakeCompared() {
    if (!m_haveCompared) return;
    std::swap(m_gray, m_compared);
    m_haveCompared = false;
}

int64_t MotionReference::Compared() {
    return s_compared.load();
}
