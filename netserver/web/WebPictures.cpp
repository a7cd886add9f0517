/*
 * Brings the numbered picture files in line with one list of frames: a slot either gets a new file
 * or loses its old one. Each export ends by clearing the numbers above the list.
 */
#include "netserver/web/WebPictures.h"

#include <unistd.h>

#include <algorithm>

#include "platform/media/Jpeg.h"

namespace {
constexpr int kQuality = 100;

std::string PicturePath(const std::string& homeDir, int k) {
    return homeDir + "/" + WebPictureName(k);
}
}  // namespace

std::string WebPictureName(int k) {
    return "camera" + std::to_string(k) + ".jpg";
}

// Whole milliseconds, rounded down: 3 gives 333. The bound also keeps 0 from being a divisor; it
// counts as 1 and gives 1000.
int WebPicturePeriodMs(int fps) {
    return 1000 / std::clamp(fps, 1, 5);
}

int ExportWebPictures(const std::string& homeDir, const std::vector<Frame>& pictures) {
    // An empty home would put the pictures at the root of the file system.
    if (homeDir.empty()) return 0;
    const int count = std::min(static_cast<int>(pictures.size()), kMaxWebPictures);
    int written = 0;
    for (int k = 1; k <= count; ++k) {
        const Frame& picture = pictures[static_cast<size_t>(k - 1)];
        if (!picture.Empty() && SaveJpegFile(PicturePath(homeDir, k), picture, kQuality))
            ++written;
        else
            ::unlink(PicturePath(homeDir, k).c_str());
    }
    // With 3 pictures this drops 4 to 16.
    RemoveWebPictures(homeDir, count);
    return written;
}

void RemoveWebPictures(const std::string& homeDir, int count) {
    if (homeDir.empty()) return;
    // A negative count acts as 0. Unlinking a file that isn't there fails harmlessly, so no check
    // comes first.
    for (int k = std::max(count, 0) + 1; k <= kMaxWebPictures; ++k) ::unlink(PicturePath(homeDir, k).c_str());
}
