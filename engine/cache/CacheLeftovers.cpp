/*
 * Clears up what an interrupted run left in the cache folder, in two passes. The first takes each
 * job note, repairs the files it names and repeats the merge, or keeps the cached seconds as a
 * separate recording. The second deletes the remaining cache segments and uses leftover index
 * files to find half-made merged files among the videos. The order matters, because the second
 * pass would delete the segments that the notes still need.
 */
#include "engine/cache/CacheLeftovers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/cache/MergeNote.h"
#include "platform/app/NewFile.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
    // The size check comes first, as the subtraction would wrap around for a shorter string.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsAvi(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".avi";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The list is complete before the caller deletes or renames anything, so the directory is not
// changed while it is being walked. A folder that cannot be opened gives an empty list.
std::vector<fs::path> FilesOf(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Moves the newest segment beside the recordings, then puts the older ones in front of it, as a
// merge puts them in front of a clip. The file made, or empty when the newest could not be moved.
std::string KeepSegments(std::vector<std::string> segments, const std::string& cacheFolder,
                         const std::string& videoFolder, const MergeLog& log) {
    // The kept file starts with the oldest second and so takes its name. With a.avi, b.avi and
    // c.avi, c.avi is moved to the video folder as a.avi, then the cached a.avi and b.avi are
    // merged in front of it. The list must not be empty.
    const std::string oldest = fs::path(segments.front()).filename().string();
    std::string kept = videoFolder + "/" + oldest;
    if (!RenameToFreeName(segments.back(), kept)) {
        // A rename cannot cross file systems; only that error leads to a copy under a free name.
        // The source then stays in the cache until the caller deletes the segments.
        if (errno != EXDEV || (kept = FirstFreeFileName(videoFolder + "/" + oldest)).empty()) return {};
        std::error_code ec;
        if (!fs::copy_file(segments.back(), kept, ec)) {
            // A partly written copy must not remain among the recordings.
            fs::remove(kept, ec);
            return {};
        }
    }
    // The newest segment is the clip now and must not also be merged in front of itself.
    segments.pop_back();
    ClipMergeJob job;
    job.clipFile = kept;
    job.segmentFiles = std::move(segments);
    job.indexFile = MergeIndexPath(kept, cacheFolder);
    MergeCachedClip(job, {}, log);  // whatever it says, the newest second is there
    return kept;
}

CutMerge FinishCutMerge(ClipMergeJob job, const std::string& cacheFolder, const std::string& videoFolder,
                        std::vector<AviRepair>& repairs, const MergeLog& log) {
    CutMerge cut;
    cut.clip = job.clipFile;
    job.indexFile = MergeIndexPath(job.clipFile, cacheFolder);
    std::error_code ec;
    fs::remove(MergedTempPath(job.clipFile), ec);  // what the cut merge wrote of it
    // A kill leaves the files it was writing without their index.
    std::vector<std::string> files = job.segmentFiles;
    files.push_back(job.clipFile);
    for (const std::string& file : files) {
        if (!Exists(file)) continue;
        AviRepair repair = RepairAvi(file);
        if (repair.result != AviRepair::Result::Whole && repair.result != AviRepair::Result::InUse)
            repairs.push_back(std::move(repair));
    }
    // Segments that are gone are dropped before the merge is chosen, so KeepSegments gets a list
    // that is not empty and whose files exist.
    std::erase_if(job.segmentFiles, [](const std::string& path) { return !Exists(path); });
    if (job.segmentFiles.empty()) {
        cut.outcome = MergeOutcome::NothingCached;
    } else {
        // When the clip is gone the outcome keeps its initial Failed, which leads to keeping the
        // segments on their own.
        if (Exists(job.clipFile)) cut.outcome = MergeCachedClip(job, {}, log);
        if (cut.outcome != MergeOutcome::Merged && cut.outcome != MergeOutcome::NothingCached) {
            cut.outcome = MergeOutcome::Failed;
            cut.kept = KeepSegments(job.segmentFiles, cacheFolder, videoFolder, log);
        }
    }
    // The seconds are in the clip, or in the file kept of them, now.
    if (cut.outcome == MergeOutcome::Merged || !cut.kept.empty())
        for (const std::string& segment : job.segmentFiles) fs::remove(segment, ec);
    // An index left here would make the second pass delete the videos whose names start with its
    // base and "H.".
    fs::remove(job.indexFile, ec);
    return cut;
}

}  // namespace

CacheLeftovers RemoveCacheLeftovers(const std::string& cacheFolder, const std::string& videoFolder,
                                    const MergeLog& log) {
    CacheLeftovers removed;
    std::error_code ec;
    for (const fs::path& file : FilesOf(cacheFolder)) {
        if (!EndsWith(file.filename().string(), "H.job")) continue;
        if (auto job = ReadMergeNote(file.string()))
            removed.cutMerges.push_back(
                FinishCutMerge(std::move(*job), cacheFolder, videoFolder, removed.repairs, log));
        // A note that could not be read is removed too.
        fs::remove(file, ec);
    }

    const std::vector<fs::path> videos = FilesOf(videoFolder);
    for (const fs::path& file : FilesOf(cacheFolder)) {
        const std::string name = file.filename().string();
        if (IsAvi(file)) {
            // The size has to be read before the removal; if that fails, the segment is counted
            // with 0 bytes.
            const uintmax_t size = fs::file_size(file, ec);
            const uint64_t bytes = ec ? 0 : size;
            if (fs::remove(file, ec)) {
                ++removed.segments;
                removed.segmentBytes += bytes;
            }
        } else if (EndsWith(name, "H.idx")) {
            // "cam1H.idx" gives "cam1H.", which matches "cam1H.avi" but, thanks to the dot, not
            // "cam1Hall.avi".
            const std::string merged = name.substr(0, name.size() - 3);  // "<base>H."
            bool kept = false;
            for (const fs::path& video : videos) {
                if (video.filename().string().rfind(merged, 0) != 0) continue;
                if (fs::remove(video, ec))
                    removed.merged.push_back(video.string());
                else
                    kept = true;
            }
            // The index stays while one of its merged files could not be removed, since it is what
            // leads the next start to that file.
            if (!kept) fs::remove(file, ec);
        }
    }
    return removed;
}
