#pragma once
#include <cstdint>
#include <string>

namespace kelview {

class CGeneralData;

// Deletes the files of `folder` whose name ends in `extension` (any letter case; "" for every
// file), that are not hidden (a leading dot) and whose last write lies `days` or more whole days
// before `now`; `days` <= 0 deletes nothing. Returns how many were deleted; a file that cannot be
// deleted is skipped.
int DeleteOldFiles(const std::string& folder, const std::string& extension, int days, int64_t now);
// Deletes the one non-hidden file of `folder` with that extension written earliest before `now`.
// True when one was deleted.
bool DeleteOldestFile(const std::string& folder, const std::string& extension, int64_t now);
// The start-up clean-up the settings ask for: old recordings and snapshots, the oldest of each
// when their disk is short, old files of the log folder.
void DeleteFilesAtStart(const CGeneralData& general, const std::string& logFolder);

}  // namespace kelview
