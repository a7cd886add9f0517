#pragma once
#include <cstdint>
#include <string>

// Total free space (not only the part available to this user) of the file system holding
// `path`, in KB, truncated. -1 when the path cannot be examined.
int64_t FreeDiskSpaceKB(const std::string& path);

// Why the free space of a folder cannot be read.
struct FolderFault {
    bool missing = false;  // the folder is not there, and making it fails with `error`
    int error = 0;         // the system's error number; 0: the folder can be written after all
};
// Why FreeDiskSpaceKB(folder) gives -1: a missing folder cannot be made when the nearest folder
// above it that is there refuses a new entry (its errno, else ENOENT); a folder that is there
// is tried with a file made and dropped again. Makes nothing that stays.
FolderFault WhyNoFreeSpace(const std::string& folder);
