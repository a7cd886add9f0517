#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The files housekeeping works on: the regular files directly in one folder whose names end in an
// extension (compared without regard to case; "" = every file). Hidden files (a leading dot) and
// folders never match. A missing folder matches nothing.
struct FolderFile {
    std::string path;  // folder + "/" + name
    std::string name;
    int64_t writeTime = 0;  // last write, seconds since 1970
};

// The matching files in directory order.
std::vector<FolderFile> ListFolderFiles(const std::string& folder, const std::string& extension);

// Whole days from `writeTime` to `now`, truncated toward zero.
int64_t AgeInDays(int64_t writeTime, int64_t now);
