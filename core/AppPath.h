#pragma once
#include <string>

// Program paths. Mode 0: the program folder, ending in '/'; mode 1: program folder + "webserver";
// mode 2: program folder + "SysData.dat". Any other mode leaves `path` unchanged.
void GetAppPath(int mode, std::string& path);
std::string GetAppPath(int mode);

// The program folder without its trailing '/', for joining with "/" + a name.
std::string ProgramFolderNoSlash();

// Creates one folder; an existing folder, or one that cannot be made, is no error here (whoever
// writes into it reports that).
void MakeFolder(const std::string& path);

// Copies `count` bytes from the first upwards; nothing when count <= 0.
void CopyBytes(void* dest, const void* src, long long count);
