#pragma once
#include <string>

// Whether a file can be made in `folder` now, found by making one (a hidden temporary file, removed
// at once): permissions, a read-only mount, an immutable folder or a full disk all show. False with
// the system's reason in `reason` and its errno value in `error` (each when given).
bool CanWriteFolder(const std::string& folder, std::string* reason = nullptr, int* error = nullptr);
// Whether an errno value says the folder refuses writes as such (its permissions, a read-only
// mount) rather than lacking room or being gone: no retry helps until someone acts.
bool IsWriteRefused(int error);
// The folder of a file's path: what comes before its last '/' ("/" for a file at the root, "."
// for a bare name).
std::string FolderOfFile(const std::string& path);
