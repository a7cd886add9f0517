#pragma once
#include <QImage>
#include <QSize>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/display/FitAhead.h"
#include "engine/snapshot/Caption.h"
#include "platform/app/PeriodicThread.h"
#include "platform/media/Frame.h"
#include "platform/media/PictureOverlay.h"

class CMotionDevice;
class DeviceFrames;

// The device's latest frame as `viewType` shows it, top row first (a highlight view drawn by its
// motion device); null when there is none. Any thread.
QImage PictureForView(const DeviceFrames& frames, CMotionDevice& motion, int viewType);

// The live view's pictures: every 100 ms its own thread takes each running device's newest frame
// and makes the picture of every shown pane (turned or mirrored as its camera says, captioned,
// marked when the camera sends nothing, fitted to the pane), then hands the batch to the UI thread.
// It owns what the tick keeps between pictures: the panes shown, each slot's caption and its
// fitted form, and the fitted pictures it writes into again. No window is touched: what to show
// comes in from the UI thread, the batch waits here for it, and `ready` tells it so.
class LiveDisplay {
public:
    // A pane to draw: the slot, its camera's device and a copy of the camera for its caption.
    struct Pane {
        int slot = -1;
        int device = -1;
        int viewType = 0;
        CCameraData camera;
        QSize shownSize;  // the size its pane paints it at
    };
    // What the tick works on; rebuilt by the UI thread whenever it changes.
    struct Shown {
        std::vector<int> runningDevices;  // grabbed every tick, shown or not
        std::vector<Pane> panes;
        int wizardDevice = -1;  // the device whose picture the wizard's previews show
    };
    // A batch of pictures by slot: as drawn, and fitted to the pane.
    struct Pictures {
        std::map<int, QImage> drawn, fitted;
    };
    // What the display reads and where its pictures go. Called on the tick's thread.
    struct Sources {
        std::function<void(int device)> grab;  // takes the device's newest frame as its latest
        std::function<std::shared_ptr<const Frame>(int device)> latest;
        std::function<std::optional<int64_t>(int device)> noSignalSince;
        // The device's latest frame as `viewType` shows it (a view drawn from motion too); null
        // when there is none.
        std::function<QImage(int device, int viewType)> picture;
        std::function<void(int device)> wizardPreviews;
        std::function<int64_t()> now;  // seconds since 1970, for the caption's clock
        // A batch waits: the UI thread is to take it with TakeBatch.
        std::function<void()> ready;
    };

    explicit LiveDisplay(Sources sources);
    LiveDisplay(const LiveDisplay&) = delete;
    LiveDisplay& operator=(const LiveDisplay&) = delete;

    // Starts the 100 ms tick on the thread `name`; false when it runs already.
    bool Start(const char* name);
    // Stops and joins the tick; a batch on its way is forgotten. Not from the tick.
    void Stop();
    bool IsRunning() const { return m_timer.IsRunning(); }
    // Any thread: what the next tick draws.
    void SetShown(Shown shown);
    // UI thread: the batch waiting, if any (none after a Stop); the next may go. A busy UI thread
    // skips batches instead of queueing them up.
    std::optional<Pictures> TakeBatch();
    // One tick, on the caller's thread (the timer's, or a test's).
    void Tick();
    // The work for the capture thread of `device` (CaptureDevice::SetPictureWork): it fits the
    // device's pictures to its pane ahead of the tick (FitAhead). Null for a device out of range.
    std::function<void(Frame&)> CaptureWork(int device);

private:
    // The slot's caption fitted to its pane, and the caption drawing it was fitted from.
    struct FittedCaption {
        uint64_t drawn = 0;
        std::shared_ptr<const PictureOverlay> overlay;  // a new one for each change: a fit ahead reads it
    };
    // Draws the pane's picture into `pictures`; false when there is none.
    bool DrawPane(const Pane& pane, int64_t now, Pictures& pictures);
    // The kept picture of `slot` to fit the next picture into (moved from, then assigned).
    QImage& SpareFitted(int slot);

    Sources m_sources;
    std::shared_ptr<const Shown> m_shown;  // atomically swapped
    std::array<CaptionPainter, kSlotCount> m_captions;
    std::array<FittedCaption, kSlotCount> m_fittedCaptions;
    // Each slot's fitted pictures, taken in turn so the tick writes into memory it already has:
    // one on screen, one on its way there, one being drawn.
    std::array<std::array<QImage, 3>, kSlotCount> m_fittedPictures;
    std::array<FitAhead, kMaxCaptureDevices> m_fitAhead;  // by device
    // The batch made and not yet taken; while one waits, ticks hand over no other. A call posted
    // before a Stop may come after the restart, while the tick writes the next: the lock keeps the
    // two apart.
    std::mutex m_batchMutex;
    std::optional<Pictures> m_batch;
    PeriodicThread m_timer;  // last: stopped before what its tick uses goes
};
