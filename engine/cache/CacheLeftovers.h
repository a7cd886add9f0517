#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cache/ClipMerge.h"
#include "platform/media/AviRepair.h"

// A merge the last run cut short (an exit that could not wait for it, a kill, a power cut), done
// at the next start from its note (see MergeNote.h).
struct CutMerge {
    std::string clip;  // the recording its cached seconds were to go in front of
    // Merged: the clip starts with them now. NothingCached: none of them was left. Failed: the clip
    // could not take them (gone, damaged); they are in `kept` when that could be made.
    MergeOutcome outcome = MergeOutcome::Failed;
    std::string kept;  // the file of the cached seconds alone, beside the recordings
};

// What an ended run can leave of the pre-alarm cache: segment files that no recording of a new run
// can use, merges cut short with their notes, and merges stopped half-way by an older build (their
// scratch index in the cache folder and their merged file beside the clip).
struct CacheLeftovers {
    std::vector<CutMerge> cutMerges;  // done or kept, in the notes' name order
    std::vector<AviRepair> repairs;   // the clips and segments of those a kill left unfinished
    int segments = 0;                 // cache segment files removed
    uint64_t segmentBytes = 0;        // their size
    std::vector<std::string> merged;  // merged files of cut merges without a note removed
};

// First does every merge a note "<base>H.job" of `cacheFolder` names, as the exit would have:
// its clip and segments are finished first when a kill left them without an index (RepairAvi),
// then the segments go in front of the clip; when the clip cannot take them, they are kept as one
// file of their own in `videoFolder`, named after the oldest. Then removes every ".avi" file left
// in `cacheFolder`, and for each scratch index "<base>H.idx" there without a note the files
// "<base>H.*" of `videoFolder`, then the index. The note and the index go last, so a start cut
// short is finished by the next one. `log` gets the merges' lines. Call at start-up, before the
// cache records.
CacheLeftovers RemoveCacheLeftovers(const std::string& cacheFolder, const std::string& videoFolder,
                                    const MergeLog& log = {});
