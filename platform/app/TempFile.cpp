#include "platform/app/TempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/NewFile.h"

namespace {
constexpr const char* kTempSuffix = ".tmp";

// `path`'s folder with its closing slash ("" for a bare name), and its last component.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return {path.substr(0, nameAt), path.substr(nameAt)};
}

std::string TempNameFor(const std::string& target) {
    const auto [folder, name] = FolderAndName(target);
    return folder + "." + name + kTempSuffix;
}
}  // namespace

TempFile::TempFile(std::string target, mode_t mode) : m_target(std::move(target)) {
    std::string path = TempNameFor(m_target);
    m_fd = CreateFreeFile(path, O_WRONLY, mode & 07777);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    m_path = path;
    if (::fchmod(m_fd, mode & 07777) != 0) Fail();
}

TempFile::~TempFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_path.empty()) ::unlink(m_path.c_str());
}

bool TempFile::Fail() {
    m_error = errno;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_path.empty()) ::unlink(m_path.c_str());
    m_path.clear();
    return false;
}

bool TempFile::Write(const void* data, size_t size) {
    if (m_fd < 0) {
        errno = m_error ? m_error : EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return Fail();
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TempFile::Place(Placing how, bool sync) {
    if (m_fd < 0) {
        errno = m_error ? m_error : EBADF;
        return false;
    }
    if (sync && ::fsync(m_fd) != 0) return Fail();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return Fail();
    bool placed = false;
    switch (how) {
        case Placing::Replace:
            placed = ::rename(m_path.c_str(), m_target.c_str()) == 0;
            break;
        case Placing::NoReplace:
            placed = RenameNoReplace(m_path, m_target);
            break;
        case Placing::FreeName:
            placed = RenameToFreeName(m_path, m_target);
            break;
    }
    if (!placed) return Fail();
    m_path.clear();
    return true;
}

bool TempFile::IsTempName(const std::string& name) {
    const std::string suffix = kTempSuffix;
    return name.size() > suffix.size() + 1 && name[0] == '.' &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void TempFile::RemoveLeftovers(const std::string& target) {
    const auto [folder, name] = FolderAndName(target);
    const std::string head = "." + name;
    // The names TempNameFor and CreateFreeFile give: ".NAME.tmp", ".NAME-1.tmp", ...
    auto isLeftover = [&](const std::string& entry) {
        if (!IsTempName(entry) || entry.compare(0, head.size(), head) != 0) return false;
        const std::string middle =
            entry.substr(head.size(), entry.size() - head.size() - std::strlen(kTempSuffix));
        return middle.empty() || (middle.size() > 1 && middle[0] == '-' &&
                                  std::all_of(middle.begin() + 1, middle.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; }));
    };
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir))
        if (isLeftover(e->d_name)) found.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& entry : found) {
        const std::string path = folder + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}
