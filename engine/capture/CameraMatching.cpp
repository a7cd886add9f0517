/*
 * Reconciles the saved webcam entries with the devices now present, in two passes. The first ties
 * each webcam entry to a device index and marks that device as taken; the second turns the
 * unmarked devices into new entries. Flags in drawOn go by camera position, so the vector is grown
 * before the first pass and extended with each appended camera.
 */
#include "engine/capture/CameraMatching.h"

#include <array>

#include "core/HelperFunc.h"

int MatchCameraDevices(std::vector<CCameraData>& cameras, const CaptureDeviceTable& devices, int deviceCount,
                       bool addNew, bool addNewAtStart, std::vector<int>& drawOn, size_t maxCameras) {
    // A failed enumeration gives -1, which becomes 0 here: each webcam then ends as "Not Found"
    // and nothing is appended.
    const int count = deviceCount < 0 ? 0 : std::min(deviceCount, kMaxCaptureDevices);
    std::array<bool, kMaxCaptureDevices> taken{};
    if (drawOn.size() < cameras.size()) drawOn.resize(cameras.size(), 0);

    auto findDevice = [&](auto matches) {
        for (int d = 0; d < count; ++d)
            if (matches(devices[d])) return d;
        return -1;
    };

    for (size_t i = 0; i < cameras.size(); ++i) {
        CCameraData& cam = cameras[i];
        if (cam.m_strType != "webcam") continue;
        const int stored = cam.m_nDeviceIndex;
        // The index alone proves nothing, since a device's position can change between
        // enumerations. When the path agrees too, drawOn keeps its value.
        if (stored >= 0 && stored < count && devices[stored].path == cam.m_strDevicePath) {
            taken[stored] = true;
            cam.m_strStatus = "Available";
            continue;
        }
        // With a stored index of 0 and the path now at 2, d becomes 2 and the flag is switched on.
        int d = findDevice([&](const CaptureDeviceInfo& dev) { return dev.path == cam.m_strDevicePath; });
        if (d < 0) {
            d = findDevice(
                [&](const CaptureDeviceInfo& dev) { return dev.displayName == cam.m_strDeviceName; });
            if (d >= 0) cam.m_strDevicePath = devices[d].path;
        }
        if (d >= 0) {
            cam.m_strStatus = "Available";
            cam.m_nDeviceIndex = d;
            taken[d] = true;
            drawOn[i] = 1;
        } else {
            cam.m_strStatus = "Not Found";
            cam.m_nDeviceIndex = -1;
            drawOn[i] = 0;
        }
    }

    if (cameras.empty() && !addNew) return 0;
    if (!addNew && !addNewAtStart) return 0;
    int added = 0;
    for (int d = 0; d < count && cameras.size() < maxCameras; ++d) {
        if (taken[d]) continue;
        CCameraData cam;
        cam.m_strType = "webcam";
        cam.m_strName = devices[d].displayName;
        cam.m_strDeviceDesc = devices[d].description;
        cam.m_strDeviceName = devices[d].displayName;
        cam.m_strDevicePath = devices[d].path;
        cam.m_strAddedTime = CHelperFunc::FormatNowDateTime();
        cam.m_nDeviceIndex = d;
        cam.m_nViewType = 0;
        cameras.push_back(std::move(cam));
        drawOn.push_back(0);
        ++added;
    }
    return addNew ? added : 0;
}
