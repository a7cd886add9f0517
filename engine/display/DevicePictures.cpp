/*
 * Picks a device's frames and its motion buffer by the same index and builds pictures from the
 * pair. Snapshot and WebPicture both start from Picture with the camera's view type and end in
 * MakeSnapshot, sharing one caption painter.
 */
#include "engine/display/DevicePictures.h"

#include <optional>

#include "engine/capture/NoSignalMark.h"
#include "engine/display/LiveDisplay.h"
#include "engine/snapshot/FramePicture.h"
#include "engine/snapshot/Snapshot.h"

namespace {
bool IsDevice(int device) {
    return device >= 0 && device < kMaxCaptureDevices;
}
}  // namespace

Frame DevicePictures::Latest(int device) const {
    return IsDevice(device) ? m_frames[static_cast<size_t>(device)].Latest() : Frame{};
}

QImage DevicePictures::Picture(int device, int viewType) {
    // The arrays do not check their index, so this must come first.
    if (!IsDevice(device)) return {};
    return PictureForView(m_frames[static_cast<size_t>(device)], m_motion[static_cast<size_t>(device)],
                          viewType);
}

void DevicePictures::ResetHighlights() {
    for (auto& m : m_motion) m.ResetHighlightCounter();
}

QImage DevicePictures::Snapshot(int device, const CCameraData& camera, int64_t now) {
    return MakeSnapshot(Picture(device, camera.m_nViewType), camera, now, m_caption);
}

Frame DevicePictures::WebPicture(int device, const CCameraData& camera, int64_t now) {
    QImage picture = Picture(device, camera.m_nViewType);
    if (picture.isNull()) return {};
    // The index needs no check of its own: a picture that is not null came from a device in range.
    if (const std::optional<int64_t> lost = m_frames[static_cast<size_t>(device)].NoSignalSince())
        MarkNoSignal(picture, *lost);
    // MakeSnapshot gets the picture already marked, so the caption goes on after the mark.
    return FrameOfPicture(MakeSnapshot(picture, camera, now, m_caption));
}
