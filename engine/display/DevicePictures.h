#pragma once
#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/CameraData.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/motion/MotionDevice.h"
#include "engine/snapshot/Caption.h"
#include "platform/media/Frame.h"

// Every capture device's frames, by device index, and the pictures made of them: the view types
// (a highlight view drawn by the device's motion buffer), and the captioned snapshot-size picture
// that a snapshot saves and the web pages publish. A device index out of range has no picture.
class DevicePictures {
public:
    DevicePictures() = default;
    DevicePictures(const DevicePictures&) = delete;
    DevicePictures& operator=(const DevicePictures&) = delete;

    // The device's frames; `device` must be a device index. Any thread.
    DeviceFrames& operator[](size_t device) { return m_frames[device]; }
    const DeviceFrames& operator[](size_t device) const { return m_frames[device]; }
    auto begin() { return m_frames.begin(); }
    auto end() { return m_frames.end(); }

    // A copy of the device's newest frame; empty when there is none. Any thread.
    Frame Latest(int device) const;
    // The newest frame as `viewType` shows it, top row first; null when there is none. Any thread.
    QImage Picture(int device, int viewType);
    // The highlight views start their count again (a view timer that starts). Not while it runs.
    void ResetHighlights();
    // The camera's picture at its snapshot size with the caption of `now`; null when there is none.
    // UI thread: the caption is drawn with the one painter kept for it.
    QImage Snapshot(int device, const CCameraData& camera, int64_t now);
    // The snapshot as a browser sees it: a picture that is no longer live is marked so before it
    // is captioned. Empty when there is none. UI thread.
    Frame WebPicture(int device, const CCameraData& camera, int64_t now);

private:
    std::array<DeviceFrames, kMaxCaptureDevices> m_frames;
    std::array<CMotionDevice, kMaxCaptureDevices> m_motion;
    CaptionPainter m_caption;
};
