#include "engine/motion/MotionReference.h"

#include <utility>

#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"

std::atomic<int64_t> MotionReference::s_compared{0};

bool MotionReference::Fits(int width, int height) const {
    return !m_gray.data.empty() && m_gray.width == width && m_gray.height == height;
}

void MotionReference::Set(const Frame& picture) {
    m_haveCompared = Compared::kNone;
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
    ++s_compared;
    if (latest.HasGrays()) {
        const double level = MotionLevelOfGrays(GrayViewOf(latest), m_gray.View(), m_rows);
        m_haveCompared = level >= 0 ? Compared::kByItsGrays : Compared::kNone;
        return level;
    }
    if (m_compared.width != view.width || m_compared.height != view.height)
        m_compared.Reset(view.width, view.height);
    const double level = MotionLevelPercent(view, m_gray.View(), m_compared.View(), m_rows);
    m_haveCompared = level >= 0 ? Compared::kGraysMade : Compared::kNone;
    return level;
}

void MotionReference::TakeCompared(const Frame& compared) {
    if (m_haveCompared == Compared::kGraysMade)
        std::swap(m_gray, m_compared);
    else if (m_haveCompared == Compared::kByItsGrays)
        Set(compared);
    m_haveCompared = Compared::kNone;
}

int64_t MotionReference::Compared() {
    return s_compared.load();
}
