#pragma once
#include <string>

#include "core/CameraData.h"

// Camera `number` (1..) as the settings hold a test-pattern device: "camN" on "Test Pattern N".
inline CCameraData TestPatternCamera(int number) {
    CCameraData cam;
    cam.m_strType = "webcam";
    cam.m_strName = "cam" + std::to_string(number);
    cam.m_strDeviceName = "Test Pattern " + std::to_string(number);
    cam.m_strDevicePath = "testpattern:" + std::to_string(number);
    cam.m_nDeviceIndex = number - 1;
    return cam;
}
