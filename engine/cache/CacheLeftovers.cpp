#include "engine/cache/CacheLeftovers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsAvi(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".avi";
}

std::vector<fs::path> FilesOf(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    return files;
}

}  // namespace

CacheLeftovers RemoveCacheLeftovers(const std::string& cacheFolder, const std::string& videoFolder) {
    CacheLeftovers removed;
    const std::vector<fs::path> videos = FilesOf(videoFolder);
    for (const fs::path& file : FilesOf(cacheFolder)) {
        const std::string name = file.filename().string();
        std::error_code ec;
        if (IsAvi(file)) {
            const uintmax_t size = fs::file_size(file, ec);
            const uint64_t bytes = ec ? 0 : size;
            if (fs::remove(file, ec)) {
                ++removed.segments;
                removed.segmentBytes += bytes;
            }
        } else if (EndsWith(name, "H.idx")) {
            const std::string merged = name.substr(0, name.size() - 3);  // "<base>H."
            bool kept = false;
            for (const fs::path& video : videos) {
                if (video.filename().string().rfind(merged, 0) != 0) continue;
                if (fs::remove(video, ec))
                    removed.merged.push_back(video.string());
                else
                    kept = true;
            }
            if (!kept) fs::remove(file, ec);
        }
    }
    return removed;
}
