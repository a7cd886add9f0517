#include "engine/display/FitAhead.h"

#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/display/PaneFit.h"
#include "engine/display/ViewRows.h"
#include "platform/app/Clock.h"

struct FitAhead::Shared {
    std::mutex mutex;
    std::shared_ptr<const Ask> ask;    // under mutex
    std::atomic<int64_t> fitUntil{0};  // BootClock's count; pictures are fitted before it
    // The capture thread's last two pictures fitted, and how, the newest first; under mutex. Two: a
    // paced camera's next picture is read and fitted while the last one is still the one shown. A
    // picture is not written again while anyone may look for it: a frame is reused only once nobody
    // holds it, and the work runs on every picture, dropping what it left for the frame before, before
    // the picture is shown.
    struct Fitted {
        const Frame* frame = nullptr;
        std::shared_ptr<const Ask> as;
        QImage picture;
    };
    std::array<Fitted, 2> fitted;
};

std::atomic<int64_t> FitAhead::s_taken{0};

FitAhead::FitAhead(std::chrono::milliseconds fitting)
    : m_shared(std::make_shared<Shared>()), m_fitting(fitting) {}

void FitAhead::Asks(const Ask& ask) {
    m_shared->fitUntil.store((BootClock::now() + m_fitting).time_since_epoch().count(),
                             std::memory_order_relaxed);
    if (m_asked && *m_asked == ask) return;
    m_asked = std::make_shared<const Ask>(ask);
    std::lock_guard lock(m_shared->mutex);
    m_shared->ask = m_asked;
}

QImage FitAhead::Take(const Frame& frame) {
    std::lock_guard lock(m_shared->mutex);
    for (Shared::Fitted& f : m_shared->fitted)
        if (f.frame == &frame && m_asked && f.as == m_asked) {
            ++s_taken;
            return std::exchange(f, {}).picture;
        }
    return {};
}

int64_t FitAhead::Taken() {
    return s_taken.load();
}

std::function<void(Frame&)> FitAhead::CaptureWork() {
    return [shared = m_shared, kept = std::array<QImage, 4>()](Frame& picture) mutable {
        const bool asking =
            BootClock::now().time_since_epoch().count() < shared->fitUntil.load(std::memory_order_relaxed);
        std::array<Shared::Fitted, 2> dropped;  // let go outside the lock
        std::shared_ptr<const Ask> ask;
        std::optional<PaneFit::Rows> rows;
        {
            std::lock_guard lock(shared->mutex);
            ask = shared->ask;
            if (asking && ask && ask->width == picture.width && ask->height == picture.height)
                rows = RowsForView(std::as_const(picture), ask->viewType);
            // What the frame showed before goes, and the older of the two when a new one comes: a
            // tick takes the picture shown, which is one of the last two.
            for (size_t i = 0; i < shared->fitted.size(); ++i)
                if (shared->fitted[i].frame == &picture || (rows && i == 1))
                    dropped[i] = std::exchange(shared->fitted[i], {});
        }
        dropped = {};  // before a spare is looked for: it may be one
        if (!rows) return;
        QImage& spare = PaneFit::Spare(kept);
        spare = PaneFit::Fit(*rows, ask->overlay.get(), ask->pane, std::move(spare));
        std::lock_guard lock(shared->mutex);
        shared->fitted[1] = std::exchange(shared->fitted[0], {&picture, std::move(ask), spare});
    };
}
