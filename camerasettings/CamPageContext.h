#pragma once
#include <functional>
#include <string>

#include "engine/capture/CaptureDeviceTable.h"
#include "platform/media/Frame.h"
#include "ui/hub/HubSender.h"

class CAlertType;
class CCameraData;
class CSysDataStore;

// What the camera settings dialog and its previews need of the hub, all called on the UI thread.
struct CamHubAccess {
    HubSender send;                                     // the hub's private messages
    std::function<Frame(int deviceIndex)> deviceFrame;  // a copy of the device's newest frame
    std::function<void()> alarm;                        // the computer alarm of the motion preview
    // The newest picture of a listed IP camera into `frame`: 1 when one arrived since the last call.
    // Never waits on the network.
    std::function<int(int cameraIndex, Frame& frame)> fetchIpImage;

    // The alert pages' tests. A camera reaches its display slot through `slotOfCamera` (-1: not
    // shown). Results are 1 or 0; the mail and upload tests run off the UI thread and call `done`
    // on it with the result and the text to show.
    using TestDone = std::function<void(int result, const std::string& text)>;
    std::function<int(int cameraIndex)> slotOfCamera;
    std::function<int(const std::string& wavFile)> playSound;  // empty: the computer alarm
    std::function<int(int slot, const std::string& folder)> takeSnapshot;
    std::function<int(const std::string& url)> openUrl;
    std::function<int(const std::string& program, const std::string& parameters)> runProgram;
    std::function<void(const CAlertType&, int slot, const std::string& folder, TestDone)> testEmail;
    std::function<void(const CAlertType&, int slot, const std::string& folder, TestDone)> testFtp;
};

// What a page of the camera settings dialog gets from it before it is created. The pages edit the
// dialog's working copy; they tell the dialog about an edit with UWM_CAMERA_PAGE_CHANGED.
struct CamPageContext {
    HubSender toDialog;              // the dialog's own messages
    CSysDataStore* store = nullptr;  // the camera list, read only by the pages
    CCameraData* camera = nullptr;   // the dialog's working copy
    int wizard = 0;
    int cameraIndex = -1;
    const CaptureDeviceTable* devices = nullptr;
    int deviceCount = -1;
    CamHubAccess hub;
};
