#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an exit cut short can leave of the pre-alarm cache: segment files that no recording of a
// new run can use, and merges stopped half-way (their scratch index in the cache folder and their
// merged file beside the clip, which itself stays as recorded).
struct CacheLeftovers {
    int segments = 0;                 // cache segment files removed
    uint64_t segmentBytes = 0;        // their size
    std::vector<std::string> merged;  // merged files of cut merges removed
};

// Removes them: every ".avi" file of `cacheFolder`, and for each scratch index "<base>H.idx"
// there the files "<base>H.*" of `videoFolder`, then the index. The index goes last, so a removal
// cut short is finished by the next start. Call at start-up, before the cache records.
CacheLeftovers RemoveCacheLeftovers(const std::string& cacheFolder, const std::string& videoFolder);
