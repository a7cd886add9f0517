/*
 * Finds the cameras that can be opened and the picture sizes they offer. FFmpeg's device listing
 * names the V4L2 nodes; each is then opened briefly and asked for its capabilities, the ones that
 * cannot capture are dropped, and the test devices go after the sorted rest. Sizes come from
 * nested ioctl enumerations made through a callback, so the same loop serves a real node or a
 * substitute. Picking the largest size is a separate step over that result.
 */
#include "platform/media/VideoDeviceList.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/media/CaptureSource.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

// A V4L2 node opened for questions only.
class DeviceNode {
public:
    // A failed open leaves m_fd negative, which Ioctl answers with false, so callers need no check
    // of their own.
    explicit DeviceNode(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceNode() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;

    bool Ioctl(unsigned long request, void* arg) const {
        if (m_fd < 0) return false;
        int r;
        // A signal can interrupt the call before it finishes; only that error is retried.
        do r = ::ioctl(m_fd, request, arg);
        while (r < 0 && errno == EINTR);
        return r == 0;
    }

private:
    int m_fd;
};

// Video nodes also stand for metadata and output functions; only capture ones are cameras.
bool IsVideoCapture(const std::string& path) {
    v4l2_capability cap{};
    if (!DeviceNode(path).Ioctl(VIDIOC_QUERYCAP, &cap)) return false;
    // The capabilities field covers the whole physical device, device_caps this node alone. A
    // camera's metadata node would pass the capture test on the former, so the latter is used when
    // the driver fills it.
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

// "/dev/video10" after "/dev/video2": by the node's number, then by name.
bool NodeOrder(const VideoDeviceEntry& a, const VideoDeviceEntry& b) {
    auto split = [](const std::string& p) {
        // "/dev/video10" splits into "/dev/video" and 10, so it sorts after 2. A path of digits
        // only wraps npos + 1 to 0, and one without trailing digits gets -1, ahead of its numbered
        // siblings.
        size_t digits = p.find_last_not_of("0123456789") + 1;
        long n = digits < p.size() ? std::strtol(p.c_str() + digits, nullptr, 10) : -1;
        return std::make_pair(p.substr(0, digits), n);
    };
    return split(a.path) < split(b.path);
}

bool ListV4l2Devices(std::vector<VideoDeviceEntry>& devices, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    if (!v4l2) {
        error = "no FFmpeg input video4linux2";
        return false;
    }
    AVDeviceInfoList* list = nullptr;
    int n = avdevice_list_input_sources(v4l2, nullptr, nullptr, &list);
    if (n < 0) {
        avdevice_free_list_devices(&list);
        // No /dev/video node at all is an empty list, not a failure.
        if (n == AVERROR(ENOENT)) return true;
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(n, buf, sizeof buf);
        error = buf;
        return false;
    }
    std::vector<VideoDeviceEntry> found;
    for (int i = 0; list && i < list->nb_devices; ++i) {
        const AVDeviceInfo* d = list->devices[i];
        if (!d->device_name || !IsVideoCapture(d->device_name)) continue;
        found.push_back({d->device_description ? d->device_description : d->device_name, d->device_name});
    }
    // The entries hold their own copies of the strings, so the library's list can go before the
    // sort.
    avdevice_free_list_devices(&list);
    std::sort(found.begin(), found.end(), NodeOrder);
    devices.insert(devices.end(), found.begin(), found.end());
    return true;
}

int TestCameraCount() {
    const char* v = std::getenv("KELVANE_TEST_CAMERAS");
    if (!v || !*v) return 0;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // The whole value must be a number: "3x" counts as none, while "100" is cut to 64.
    if (*end != '\0' || n <= 0) return 0;
    return static_cast<int>(std::min(n, 64L));
}

}  // namespace

bool ListVideoDevices(std::vector<VideoDeviceEntry>& devices, std::string* error) {
    devices.clear();
    std::string why;
    bool ok = ListV4l2Devices(devices, why);
    if (!ok && error) *error = why;
    for (int i = 1, n = TestCameraCount(); i <= n; ++i)
        devices.push_back({"Test Pattern " + std::to_string(i), TestPatternPath(i)});
    return ok;
}

std::vector<FrameSize> ListFrameSizes(const DeviceQuery& query) {
    std::vector<FrameSize> sizes;
    // A device lists a few formats and sizes; the bounds keep a faulty driver from looping forever.
    constexpr uint32_t kMaxEntries = 256;
    for (uint32_t f = 0; f < kMaxEntries; ++f) {
        v4l2_fmtdesc format{};
        format.index = f;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!query(VIDIOC_ENUM_FMT, &format)) break;
        for (uint32_t i = 0; i < kMaxEntries; ++i) {
            v4l2_frmsizeenum size{};
            size.index = i;
            size.pixel_format = format.pixelformat;
            if (!query(VIDIOC_ENUM_FRAMESIZES, &size)) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.push_back(
                    {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
                continue;
            }
            // A range is one entry: its largest size.
            sizes.push_back(
                {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)});
            // Continuous ranges fill the same stepwise member, and a range is described at index 0
            // alone, so the next format follows.
            break;
        }
    }
    return sizes;
}

std::vector<FrameSize> ListFrameSizes(const std::string& path) {
    if (path.rfind("/dev/", 0) != 0) return {};
    DeviceNode node(path);
    return ListFrameSizes([&node](unsigned long request, void* arg) { return node.Ioctl(request, arg); });
}

FrameSize LargestFrameSize(const std::vector<FrameSize>& sizes) {
    // Starting below zero lets the first positive size win. The result depends on order: after
    // 1280x720, 1024x768 is taller but narrower and does not replace it.
    FrameSize best{-1, -1};
    for (const FrameSize& s : sizes)
        if (s.width > 0 && s.height > 0 && s.width >= best.width && s.height >= best.height) best = s;
    return best.width > 0 ? best : FrameSize{};
}
