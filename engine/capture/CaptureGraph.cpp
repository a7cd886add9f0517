#include "engine/capture/CaptureGraph.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/app/MessageBox.h"
#include "platform/app/StringTable.h"
#include "platform/media/VideoDeviceList.h"

namespace {
const char kLastResortText[] =
    "We cannot initialize the Direct X enviroment correctly. Please restart the software or contact with our "
    "technical support.Thank you.";
// The title a box gets when its caller names none.
const char kDefaultBoxTitle[] = "Error";
}  // namespace

CCaptureGraph::~CCaptureGraph() {
    Stop();
}

std::string CCaptureGraph::ErrorText(int stringId) {
    std::string text = LoadStringResource(stringId);
    if (text.empty()) text = LoadStringResource(kSetupFailedText);
    return text.empty() ? kLastResortText : text;
}

int CCaptureGraph::EnumDevices(CaptureDeviceTable& table) {
    std::vector<VideoDeviceEntry> devices;
    if (!ListVideoDevices(devices) || devices.empty()) throw CaptureGraphError{kNoDeviceText};
    int count = 0;
    for (const VideoDeviceEntry& d : devices) {
        if (count == kMaxCaptureDevices) break;
        table[count].description = d.name;
        table[count].path = d.path;
        ++count;
    }
    return count;
}

int CCaptureGraph::BuildGraph(const std::string& devicePath) {
    std::vector<VideoDeviceEntry> devices;
    bool listed = ListVideoDevices(devices);
    const VideoDeviceEntry* device = nullptr;
    for (const VideoDeviceEntry& d : devices) {
        if (d.path == devicePath) {
            device = &d;
            break;
        }
    }
    if (!device) {
        if (!listed) throw CaptureGraphError{kNoDeviceText};
        return 0;
    }
    const std::string& name = m_strDeviceName.empty() ? device->name : m_strDeviceName;
    CaptureOpenError error;
    // At the device's largest size, else the size it is set to.
    const bool opened = m_sourceOverride ? m_device.Open(name, *m_sourceOverride, &error)
                                         : m_device.Open(name, devicePath, 0, 0, -1, &error);
    if (!opened) throw CaptureGraphError{SetupErrorText(error.step)};
    return 1;
}

int CCaptureGraph::SetupErrorText(CaptureOpenError::Step step) {
    using Step = CaptureOpenError::Step;
    switch (step) {
        case Step::Device:
            return kNoDeviceText;
        case Step::Context:
            return 68;  // the graph that holds the set-up
        case Step::InputKind:
            return 69;  // what builds a capture of this kind of device
        case Step::DecoderOpen:
            return 70;  // the grabbing side checked before use
        case Step::VideoStream:
            return 71;  // the device's video put into the set-up
        case Step::Decoder:
            return 72;  // the grabbing side created
        case Step::DecoderSetup:
            return 73;  // the grabbing side joined to the device's stream
        case Step::PictureFormat:
            return 74;  // the pictures' format agreed on
        case Step::Buffers:
            return 75;  // where the pictures go
        case Step::None:
            break;
    }
    return kSetupFailedText;
}

int CCaptureGraph::Start(const std::string& devicePath) {
    int result = 0;
    try {
        result = BuildGraph(devicePath);
    } catch (const CaptureGraphError& e) {
        MessageBox(kDefaultBoxTitle, ErrorText(e.stringId), MsgIcon::Warning);
    } catch (const std::exception&) {
        MessageBox(kDefaultBoxTitle, ErrorText(kSetupFailedText), MsgIcon::Error);
    }
    m_bRunning = result == 1;
    if (result != 1) return 0;
    m_strDevicePath = devicePath;
    m_nWidth = m_device.Width();
    m_nHeight = m_device.Height();
    return 1;
}

void CCaptureGraph::Stop() {
    m_device.Close();
    m_bRunning = false;
}

int CCaptureGraph::GrabFrame(Frame& dest, int /*viewType*/) {
    // A buffer sized for another picture gets nothing.
    const int w = m_device.Width(), h = m_device.Height();
    if (!dest.IsPacked(w, h)) return 0;
    std::shared_ptr<const Frame> latest;
    if (LatestPicture(latest) != 1 || !latest->IsPacked(w, h)) return 0;
    std::copy(latest->data.begin(), latest->data.end(), dest.data.begin());
    dest.gray.clear();  // they were the grays of the rows it held before
    dest.levelAgainst = 0;
    return 1;
}

int CCaptureGraph::LatestPicture(std::shared_ptr<const Frame>& dest, uint64_t* number) {
    if (!m_bRunning || m_device.State() != CaptureState::Running) return 0;
    uint64_t n = m_device.Latest(dest);
    // Nothing captured yet, just after the start: one more try a little later.
    if (n == 0 && m_device.WaitForFrameAfter(0, std::chrono::milliseconds(100)) != 0)
        n = m_device.Latest(dest);
    if (n == 0) return 0;
    if (number) *number = n;
    return 1;
}

void CCaptureGraph::SetDeliveryCallback(std::function<void(bool delivering)> callback) {
    if (!callback) {
        m_device.SetStateCallback({});
        return;
    }
    m_device.SetStateCallback([cb = std::move(callback)](CaptureState s) { cb(s == CaptureState::Running); });
}

bool CCaptureGraph::IsDelivering() const {
    return m_bRunning && m_device.State() == CaptureState::Running;
}

std::string CCaptureGraph::DeliveryLogText(const std::string& cameraName, bool delivering) {
    return "Capture video from the camera - " + cameraName + (delivering ? " successfully." : " failed.");
}
