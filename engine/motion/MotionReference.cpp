/*
 * Holds the grays of a reference picture and gives the motion level of later pictures against it.
 * Set or TakeCompared installs a reference and publishes it under a fresh number; Compare measures
 * a picture and opens a time window in which the capture work measures new pictures ahead. A level
 * measured there is used only if its number is still the reference's. The plane, its number and
 * the window travel through Shared, while the other members belong to the calling thread.
 */
#include "engine/motion/MotionReference.h"

#include <mutex>
#include <utility>

#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"
#include "platform/app/Clock.h"
#include "platform/app/SoleHolder.h"

namespace {
// Numbers start at 1, which leaves 0 for a picture measured against nothing.
std::atomic<uint64_t> s_lastNumber{0};

// A plane that may be written: `plane` when nobody else holds it any more, else a new one (a
// capture thread still measuring against it keeps it until it is done).
std::shared_ptr<GrayPlane> Writable(std::shared_ptr<GrayPlane> plane) {
    if (HeldHereAlone(plane)) return plane;
    return std::make_shared<GrayPlane>();
}
}  // namespace

// Owned jointly by the reference and its capture work, so the work can still run after the
// MotionReference is gone.
struct MotionReference::Shared {
    std::mutex mutex;
    std::shared_ptr<const GrayPlane> gray;  // under mutex; null while none is to be measured against
    uint64_t number = 0;                    // of gray; under mutex
    std::atomic<int64_t> measureUntil{0};   // BootClock's count; pictures are measured before it
};

std::atomic<int64_t> MotionReference::s_compared{0};

MotionReference::MotionReference(std::chrono::milliseconds measuring)
    : m_shared(std::make_shared<Shared>()), m_measuring(measuring) {}

bool MotionReference::Fits(int width, int height) const {
    // An empty picture leaves a plane without data, which fits no size, not even 0 x 0.
    return m_gray && !m_gray->data.empty() && m_gray->width == width && m_gray->height == height;
}

void MotionReference::Publish() {
    m_number = ++s_lastNumber;
    // Plane and number change under one lock, so the capture work cannot pair a new plane with an
    // old number.
    std::lock_guard lock(m_shared->mutex);
    m_shared->gray = m_gray;
    m_shared->number = m_number;
}

void MotionReference::Set(const Frame& picture) {
    m_haveCompared = Compared::kNone;
    {
        // No capture thread takes it any more, so it is written in place once they let go.
        std::lock_guard lock(m_shared->mutex);
        m_shared->gray.reset();
    }
    // Moved in, so that the member itself does not count as another holder.
    m_gray = Writable(std::move(m_gray));
    const ConstBgrView view = ViewOf(picture);
    if (view.Empty()) {
        m_gray->Reset(0, 0);
    } else {
        if (m_gray->width != view.width || m_gray->height != view.height)
            m_gray->Reset(view.width, view.height);
        if (picture.HasGrays())
            m_gray->data.assign(picture.gray.begin(), picture.gray.end());
        else
            RgbToGray(m_gray->View(), view);
    }
    Publish();
}

double MotionReference::Compare(const Frame& latest) {
    const ConstBgrView view = ViewOf(latest);
    if (view.Empty() || !Fits(view.width, view.height)) return -1.0;
    ++s_compared;
    // Relaxed order is enough because the time guards no other data; a late view of it only
    // decides whether a picture is measured ahead.
    m_shared->measureUntil.store((BootClock::now() + m_measuring).time_since_epoch().count(),
                                 std::memory_order_relaxed);
    if (latest.HasGrays()) {
        // If a picture was measured against number 7 and the reference has since become 8, the
        // level is computed again here.
        const double level =
            latest.levelAgainst == m_number
                ? latest.level
                : MotionLevelOfGrays(GrayViewOf(latest), std::as_const(*m_gray).View(), m_rows);
        m_haveCompared = level >= 0 ? Compared::kByItsGrays : Compared::kNone;
        return level;
    }
    // After a swap in TakeCompared this is the former reference, which a capture thread may still
    // be reading.
    m_compared = Writable(std::move(m_compared));
    if (m_compared->width != view.width || m_compared->height != view.height)
        m_compared->Reset(view.width, view.height);
    const double level = MotionLevelPercent(view, std::as_const(*m_gray).View(), m_compared->View(), m_rows);
    m_haveCompared = level >= 0 ? Compared::kGraysMade : Compared::kNone;
    return level;
}

void MotionReference::TakeCompared(const Frame& compared) {
    if (m_haveCompared == Compared::kGraysMade) {
        // The grays made by Compare become the reference without a copy, and the old plane is kept
        // for the next comparison.
        std::swap(m_gray, m_compared);
        Publish();
    } else if (m_haveCompared == Compared::kByItsGrays) {
        // The grays are read from `compared` here, so it must be the very picture given to the
        // last Compare.
        Set(compared);
    }
    m_haveCompared = Compared::kNone;
}

std::function<void(Frame&)> MotionReference::CaptureWork() {
    return [shared = m_shared, rows = std::vector<uint64_t>()](Frame& picture) mutable {
        // Cleared before any early return, so a reused Frame cannot carry a level from its earlier
        // picture.
        picture.levelAgainst = 0;
        if (!picture.HasGrays() || BootClock::now().time_since_epoch().count() >=
                                       shared->measureUntil.load(std::memory_order_relaxed))
            return;
        std::shared_ptr<const GrayPlane> gray;
        uint64_t number = 0;
        {
            std::lock_guard lock(shared->mutex);
            // Holding the pointer keeps the plane from being rewritten, so the measuring can run
            // outside the lock without delaying Publish.
            gray = shared->gray;
            number = shared->number;
        }
        if (!gray || gray->data.empty() || gray->width != picture.width || gray->height != picture.height)
            return;
        picture.level = MotionLevelOfGrays(GrayViewOf(picture), gray->View(), rows);
        picture.levelAgainst = number;
    };
}

int64_t MotionReference::Compared() {
    return s_compared.load();
}
