#pragma once
#include <string>

// Whether a file can be made in `folder` now, found by making one (a hidden temporary file, removed
// at once): permissions, a read-only mount, an immutable folder or a full disk all show. False with
// the system's reason in `reason` (when given).
bool CanWriteFolder(const std::string& folder, std::string* reason = nullptr);
