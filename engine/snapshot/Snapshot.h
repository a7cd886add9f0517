#pragma once
#include <QImage>
#include <QSize>
#include <cstdint>
#include <ctime>
#include <string>

class CCameraData;
class CGeneralData;
class CaptionPainter;

// Snapshots: a camera's picture scaled to its snapshot size, captioned and saved as a JPEG file.
// Any thread; the caption needs a QGuiApplication.

// Width and height of a snapshot size setting: 0 160 x 120, 1 320 x 240, 2 480 x 360,
// 3 640 x 480, any other 160 x 120.
QSize SnapshotSize(int setting);

// The file name of a snapshot of display slot `slot` (0..15) taken at local time `local`, in the
// name style "YYMMDD-HHMMSS" (3-20240305-070809.jpg), "Lookwright-YYMMDD-HHMMSS"
// (3-Lookwright-20240305-070809.jpg) or "MMDD-HHMMSS" (3-0305-070809.jpg); any other style is the
// first.
std::string SnapshotFileName(int slot, const std::string& nameStyle, const std::tm& local);

// The path of a snapshot of the slot taken at `now` into `folder`, or into the settings' snapshot
// folder when `folder` is empty, named in the settings' style. Empty when the local time of `now`
// cannot be read.
std::string SnapshotFilePath(int slot, const CGeneralData& general, const std::string& folder, int64_t now);

// The snapshot of an upright picture: scaled to fill the camera's snapshot size, with the caption
// of `now` laid out in it. A null picture for a null one. `caption` is the caller's, kept from one
// snapshot to the next as a recording keeps its own: its fonts' glyphs are then made once, not for
// every picture.
QImage MakeSnapshot(const QImage& upright, const CCameraData& camera, int64_t now, CaptionPainter& caption);

// Writes the picture as a new JPEG file of quality 100 at `path`, or at the first free of NAME-1.jpg,
// NAME-2.jpg, ... when that name is taken: a snapshot never replaces a file. Written through a
// temporary file, so readers never see half a picture. The name written goes to `saved`. False on
// any failure (the reason in `error`), with nothing left behind.
bool SaveSnapshotFile(const std::string& path, const QImage& picture, std::string* error = nullptr,
                      std::string* saved = nullptr);
