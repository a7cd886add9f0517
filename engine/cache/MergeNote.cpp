/*
 * Stores a merge job as plain text and reads it back, line order alone telling the clip from its
 * segments.
 */
#include "engine/cache/MergeNote.h"

#include <fstream>

#include "platform/app/TempFile.h"

std::string MergeNotePath(const std::string& clipFile, const std::string& cacheFolder) {
    std::string path = MergeIndexPath(clipFile, cacheFolder);  // "...H.idx"
    // Relies on the index path ending in three letters: "3-20240305-070809MH.idx" becomes
    // "3-20240305-070809MH.job".
    return path.replace(path.size() - 3, 3, "job");
}

bool WriteMergeNote(const std::string& path, const ClipMergeJob& job) {
    std::string text = job.clipFile + "\n";
    for (const std::string& segment : job.segmentFiles) text += segment + "\n";
    TempFile file(path, 0644);
    return file.Created() && file.Write(text.data(), text.size()) && file.Place(Placing::Replace);
}

std::optional<ClipMergeJob> ReadMergeNote(const std::string& path) {
    std::ifstream in(path);
    ClipMergeJob job;
    // An empty first line rejects the whole note, even when segments follow.
    if (!in || !std::getline(in, job.clipFile) || job.clipFile.empty()) return std::nullopt;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) job.segmentFiles.push_back(line);
    return job;
}
