/*
 * Takes a camera's picture to a JPEG file in separate steps: a path is formed from the slot, the
 * settings and the time, the picture is converted, scaled and captioned, and the result is turned
 * into a Frame for the JPEG writer. Nothing is kept between calls; the caption painter belongs to
 * the caller.
 */
#include "engine/snapshot/Snapshot.h"

#include <cstdio>

#include "core/CameraData.h"
#include "core/GeneralData.h"
#include "core/HelperFunc.h"
#include "engine/snapshot/Caption.h"
#include "engine/snapshot/FramePicture.h"
#include "platform/media/Jpeg.h"
#include "platform/media/PictureScale.h"

QSize SnapshotSize(int setting) {
    switch (setting) {
        case 1:
            return {320, 240};
        case 2:
            return {480, 360};
        case 3:
            return {640, 480};
        default:
            return {160, 120};
    }
}

std::string SnapshotFileName(int slot, const std::string& nameStyle, const std::tm& local) {
    // std::tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2. The
    // slot is printed from 1: slot 2 begins its name with "3-".
    const int year = local.tm_year + 1900, month = local.tm_mon + 1;
    char name[96];
    if (nameStyle == "MMDD-HHMMSS")
        std::snprintf(name, sizeof name, "%d-%02d%02d-%02d%02d%02d.jpg", slot + 1, month, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(name, sizeof name, "%d-%s%04d%02d%02d-%02d%02d%02d.jpg", slot + 1,
                      nameStyle == "Lookwright-YYMMDD-HHMMSS" ? "Lookwright-" : "", year, month,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

std::string SnapshotFilePath(int slot, const CGeneralData& general, const std::string& folder, int64_t now) {
    std::tm local{};
    if (!CHelperFunc::LocalTime(now, local)) return {};
    std::string dir = folder.empty() ? general.m_strSnapshotFolder : folder;
    // When both folders are empty no slash is added, so the name stays relative instead of landing
    // in the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + SnapshotFileName(slot, general.m_strSnapNameFormat, local);
}

QImage MakeSnapshot(const QImage& upright, const CCameraData& camera, int64_t now, CaptionPainter& caption) {
    if (upright.isNull()) return {};
    // The scaler works on raw bytes, so source and target must both have three bytes to a pixel.
    // Each one's bytesPerLine goes along because rows may be padded.
    const QImage source = upright.convertToFormat(QImage::Format_BGR888);
    const QSize size = SnapshotSize(camera.m_nSnapSize);
    QImage shot(size, QImage::Format_BGR888);
    // Bicubic, for a sharper picture than bilinear filtering gives.
    if (!ScalePictureBicubic(source.constBits(), source.width(), source.height(),
                             static_cast<int>(source.bytesPerLine()), shot.bits(), size.width(),
                             size.height(), static_cast<int>(shot.bytesPerLine())))
        shot = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Drawn after scaling, so the text is laid out for the final size and is not shrunk with the
    // picture.
    caption.Draw(shot, camera, now);
    return shot;
}

bool SaveSnapshotFile(const std::string& path, const QImage& picture, std::string* error,
                      std::string* saved) {
    // A null picture becomes an empty frame, so the one test below covers both.
    const Frame frame = FrameOfPicture(picture);
    if (frame.Empty()) {
        if (error) *error = "no picture to save";
        return false;
    }
    std::string written = path;
    if (!SaveNewJpegFile(written, frame, 100, error)) return false;
    if (saved) *saved = written;
    return true;
}
