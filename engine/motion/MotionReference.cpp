#include "engine/motion/MotionReference.h"

#include <utility>

#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"

std::atomic<int64_t> MotionReference::s_compared{0};

bool MotionReference::Fits(int width, int height) const {
    return !m_gray.data.empty() && m_gray.width == width && m_gray.height == height;
}

void MotionReference::Set(const Frame& picture) {
    m_haveCompared = false;
    const ConstBgrView view = ViewOf(picture);
    if (view.Empty()) {
        m_gray.Reset(0, 0);
        return;
    }
    if (m_gray.width != view.width || m_gray.height != view.height) m_gray.Reset(view.width, view.height);
    if (picture.HasGrays())
        m_gray.data.assign(picture.gray.begin(), picture.gray.end());
    else
        RgbToGray(m_gray.View(), view);
}

double MotionReference::Compare(const Frame& latest) {
    const ConstBgrView view = ViewOf(latest);
    if (view.Empty() || !Fits(view.width, view.height)) return -1.0;
    if (m_compared.width != view.width || m_compared.height != view.height)
        m_compared.Reset(view.width, view.height);
    ++s_compared;
    const double level =
        latest.HasGrays() ? MotionLevelOfGrays(GrayViewOf(latest), m_gray.View(), m_compared.View(), m_rows)
                          : MotionLevelPercent(view, m_gray.View(), m_compared.View(), m_rows);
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
