#pragma once
#include <QImage>
#include <QSize>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/Frame.h"
#include "platform/media/PictureOverlay.h"

// A camera's pictures fitted to its pane by its capture thread, right after it converts them, while
// their rows are still in that core's cache: the view tick, on another core, would fetch every row
// it reads from afar. The tick says what it makes of the camera's pictures (Asks); a picture fitted
// for exactly that is taken as it is (Take), and the tick fits any other itself, so the pane shows
// the same pixels either way. The methods but CaptureWork: the view tick's thread.
class FitAhead {
public:
    // What the tick makes of a picture of `width` x `height`: the rows as `viewType` shows them
    // (RowsForView), fitted to `pane` with `overlay` (fitted to the pane already) laid over. An
    // overlay is never changed once asked for: another caption comes as another overlay.
    struct Ask {
        int width = 0, height = 0;
        int viewType = 0;
        QSize pane;
        std::shared_ptr<const PictureOverlay> overlay;
        bool operator==(const Ask&) const = default;
    };
    // How long after the tick asks the capture thread goes on fitting: past the next tick, so that
    // the picture it takes is fitted, and no longer, so that nothing is fitted for a camera no pane
    // shows that way any more.
    static constexpr std::chrono::milliseconds kFittedAfterAsking{250};

    explicit FitAhead(std::chrono::milliseconds fitting = kFittedAfterAsking);

    // The pictures from now on are fitted as `ask` says, for a while.
    void Asks(const Ask& ask);
    // `frame` fitted as last asked, when its capture thread fitted it so; null otherwise. Taken once.
    QImage Take(const Frame& frame);
    // The work for the camera's capture thread (CaptureDevice::SetPictureWork). Any thread; one work
    // for one capture thread.
    std::function<void(Frame&)> CaptureWork();
    // Pictures the ticks of the process have taken as fitted ahead so far.
    static int64_t Taken();

private:
    struct Shared;  // what the capture thread reads and leaves

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<const Ask> m_asked;  // the ask of the moment, as the capture thread sees it
    std::chrono::milliseconds m_fitting;
    static std::atomic<int64_t> s_taken;
};
