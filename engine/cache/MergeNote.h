#pragma once
#include <optional>
#include <string>

#include "engine/cache/ClipMerge.h"

// A merge's job kept in the cache folder while it runs, so that a merge cut short by an exit, a
// kill or a power cut is done by the next start: the clip's path, then each segment's, one a line.

// "<base>H.job" in `cacheFolder`, beside the merge's scratch index.
std::string MergeNotePath(const std::string& clipFile, const std::string& cacheFolder);
// Writes the note of `job` whole at `path` (not synced: it is written as the merge starts, and a
// power cut that takes it costs only the redoing of that merge); false when it could not be
// written. Any thread.
bool WriteMergeNote(const std::string& path, const ClipMergeJob& job);
// The clip and the segments a note names (the rest of the job as the defaults); none when it
// cannot be read or names no clip.
std::optional<ClipMergeJob> ReadMergeNote(const std::string& path);
