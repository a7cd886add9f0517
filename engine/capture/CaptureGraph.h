#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/capture/CaptureDeviceTable.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/Frame.h"

// A failed device set-up, carrying the string resource that says why.
struct CaptureGraphError {
    int stringId;
};

// One local capture device: started on its path, it keeps capturing on a thread of its own and
// hands out its newest picture on request. The hub keeps one per enumerated device, indexed by
// device index. Start and Stop run on the UI thread; GrabFrame and LatestPicture on any thread.
class CCaptureGraph {
public:
    // String resources of the set-up failures.
    static constexpr int kNoDeviceText = 67;
    static constexpr int kSetupFailedText = 77;

    CCaptureGraph() = default;  // stopped, names empty, 320 x 240
    ~CCaptureGraph();           // stops
    CCaptureGraph(const CCaptureGraph&) = delete;
    CCaptureGraph& operator=(const CCaptureGraph&) = delete;

    // Fills `table` with the present devices (description and path; at most the table's 16) and
    // returns their count. Throws CaptureGraphError(kNoDeviceText) when the devices cannot be
    // listed or there are none.
    static int EnumDevices(CaptureDeviceTable& table);

    // Opens the device with exactly this path and starts its capture: 1, with the real picture
    // size recorded; 0 when no present device has that path (silently) or when it cannot be
    // opened (after a message box saying why).
    int Start(const std::string& devicePath);
    // Start's work without the message: 1 running, 0 no device has that path. Throws
    // CaptureGraphError, naming the step that failed, when the device is there but cannot be opened.
    int BuildGraph(const std::string& devicePath);
    // The string resource telling that this step of opening a present device failed.
    static int SetupErrorText(CaptureOpenError::Step step);
    // Test seam: a present device's path opens this source in place of its own (none: its own).
    void UseSource(std::optional<CaptureSource> source) { m_sourceOverride = std::move(source); }
    // Stops the capture; the recorded size stays.
    void Stop();

    // Copies the device's newest picture into `dest` when `dest` has the capture size
    // (Width() x Height(), rows packed); anything else is left as it was. Before the first
    // picture it waits 100 ms once. 1 copied, 0 not (stopped, failed, wrong size, no picture).
    // `viewType` is not used.
    int GrabFrame(Frame& dest, int viewType);
    // The device's newest picture, shared and not copied (it is never written again): 1 with
    // `dest` set, 0 with `dest` untouched (stopped, failed, no picture). Before the first picture
    // it waits 100 ms once. `number` (when given) gets the picture's number, which changes with
    // every new picture.
    int LatestPicture(std::shared_ptr<const Frame>& dest, uint64_t* number = nullptr);

    // There is no video window here; the id is kept for whoever asks.
    void SetVideoOwner(int controlId) { m_nOwnerControlId = controlId; }
    int VideoOwner() const { return m_nOwnerControlId; }

    // Called on the capture thread when a started device stops delivering (false) and when it
    // delivers again after being reopened (true). Set before Start; post it to the UI thread.
    void SetDeliveryCallback(std::function<void(bool delivering)> callback);
    // Called on the capture thread with each picture before it is published (CaptureDevice::
    // SetPictureWork). Set before Start.
    void SetPictureWork(CaptureDevice::PictureWork work) { m_device.SetPictureWork(std::move(work)); }
    // Running and delivering pictures.
    bool IsDelivering() const;
    // The log line for a camera whose device stopped delivering (false) or came back (true).
    static std::string DeliveryLogText(const std::string& cameraName, bool delivering);

    // The text of a set-up failure: that string resource, else string 77, else a fixed text.
    static std::string ErrorText(int stringId);

    bool IsRunning() const { return m_bRunning.load(); }
    void SetDeviceName(const std::string& name) { m_strDeviceName = name; }
    const std::string& DeviceName() const { return m_strDeviceName; }
    void SetDevicePath(const std::string& path) { m_strDevicePath = path; }
    const std::string& DevicePath() const { return m_strDevicePath; }
    // Capture size in pixels: 320 x 240 until a start records the device's real size.
    int Width() const { return m_nWidth.load(); }
    int Height() const { return m_nHeight.load(); }

private:
    CaptureDevice m_device;
    std::optional<CaptureSource> m_sourceOverride;
    int m_nOwnerControlId = 0;
    std::atomic<bool> m_bRunning{false};
    std::string m_strDeviceName;
    std::string m_strDevicePath;
    std::atomic<int> m_nWidth{320};
    std::atomic<int> m_nHeight{240};
};
