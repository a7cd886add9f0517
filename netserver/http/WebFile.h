#pragma once
#include <string>

// Opens a file of the web server's home folder for reading. The name is the request's (one
// leading "/" dropped); while not `authorized`, "default.htm" becomes "auth_first.htm"; an empty
// name is "default.htm" or "auth_first.htm". A name with "/", "\", NUL or ".." opens nothing, and
// no symbolic link is followed, so nothing outside the home folder is ever opened. A name that is
// a folder opens the page of that folder instead. Returns a descriptor of a regular file to be
// closed by the caller, or -1.
int OpenWebFile(const std::string& homeDir, std::string name, bool authorized);
