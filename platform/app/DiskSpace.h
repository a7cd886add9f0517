#pragma once
#include <cstdint>
#include <string>

// Total free space (not only the part available to this user) of the file system holding
// `path`, in KB, truncated. -1 when the path cannot be examined.
int64_t FreeDiskSpaceKB(const std::string& path);
