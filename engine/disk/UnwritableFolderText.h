#pragma once
#include <string>

// What the log and the box say of a folder the program cannot write: the folder, the system's
// reason (errno `error`) and what cannot be saved. Running as another user is advised only when
// permissions refuse (EACCES, EPERM); a read-only file system is called so; any other error is
// told by its own text alone, as no user change would help.
std::string UnwritableFolderText(const std::string& title, const std::string& folder, int error);
// The same of a folder that is not there and cannot be made (`error` of making it); ENOENT: it
// is not there, though it could be made.
std::string UnmadeFolderText(const std::string& title, const std::string& folder, int error);
