#include "netserver/http/WebFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool SafeName(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Opens `name` in `dirFd` without following a link; O_NONBLOCK so that a FIFO cannot block.
int OpenAt(int dirFd, const char* name) {
    return ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// `fd` when it is a regular file; a folder's page when it is a folder; else -1. Takes `fd`.
int RegularOrFolderPage(int fd, bool authorized, bool allowFolder) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (S_ISREG(st.st_mode)) return fd;
    int page = -1;
    if (S_ISDIR(st.st_mode) && allowFolder)
        page =
            RegularOrFolderPage(OpenAt(fd, authorized ? "default.htm" : "auth_first.htm"), authorized, false);
    ::close(fd);
    return page;
}
}  // namespace

int OpenWebFile(const std::string& homeDir, std::string name, bool authorized) {
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    if (!authorized) {
        ReplaceAll(name, "default.htm", "auth_first.htm");
        if (name.empty()) name = "auth_first.htm";
    } else if (name.empty()) {
        name = "default.htm";
    }
    if (!SafeName(name)) return -1;
    int home = ::open(homeDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) return -1;
    int fd = RegularOrFolderPage(OpenAt(home, name.c_str()), authorized, true);
    ::close(home);
    return fd;
}
