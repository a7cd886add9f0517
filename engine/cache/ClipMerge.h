#pragma once
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/media/AviWriter.h"
#include "platform/media/WritableFile.h"

// What the merge of cached seconds in front of a finished recording works on: copies made by the
// UI thread when the recording ended, so the merge shares nothing with it.
struct ClipMergeJob {
    std::string clipFile{};                        // the finished recording; the merged file replaces it
    std::vector<std::string> segmentFiles{};       // the cached seconds before its start, oldest first
    std::string indexFile{};                       // scratch file for the merged index ("...H.idx")
    uint64_t sizeLimit = AviWriter::kMaxFileSize;  // the oldest seconds are left out to stay below
    FileOpener opener = OpenWritableFile;          // where the merged file is created (test seam)
    // Wait until the clip, and a segment file, are finished by the recordings that wrote them; the
    // clip's gives its close's result (negative: it could not be finished). Empty: finished already.
    std::function<int()> clipFinished{};
    std::function<void(const std::string& path)> segmentFinished{};
};

enum class MergeOutcome {
    Merged,         // the clip now starts with the cached seconds
    NothingCached,  // no usable segment: the clip stays as recorded, which counts as done
    Failed,         // the clip stays as recorded; the reason was logged
    Stopped,        // asked to stop before the end; the clip stays as recorded
    Unfinished,     // the clip's file could not be finished: left alone, its recording's end reports it
};

// A line for the program's log; called on the merging thread.
using MergeLog = std::function<void(const std::string& line)>;

// Joins the job's segments and the clip into one AVI file (one video stream, the layout of
// AviWriter with the segments' frames first and an absolute-offset index), written beside the clip
// and renamed over it. The clip fixes the stream's format; a segment that cannot be read, is
// damaged or differs from the clip is left out and logged. On every outcome the scratch files are
// gone afterwards. Any thread; it first waits for the files still being finished, then `stop` is
// polled between frames.
MergeOutcome MergeCachedClip(const ClipMergeJob& job, std::stop_token stop, const MergeLog& log);

// The merged file while it is written: beside the clip, the clip's name up to its first '.' + "H."
// + what follows that '.' ("3-20240305-070809M.avi" -> "3-20240305-070809MH.avi").
std::string MergedTempPath(const std::string& clipFile);
// The scratch index in `cacheFolder`: the clip's name up to its first '.' + "H.idx".
std::string MergeIndexPath(const std::string& clipFile, const std::string& cacheFolder);
