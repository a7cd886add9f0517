#include "core/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/app/TempFile.h"

namespace {
// Far beyond any real settings file; a larger one is treated as damaged rather than read.
constexpr off_t kMaxFileBytes = 256 * 1024 * 1024;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The settings hold passwords in clear: owner only, or the existing file's mode when stricter.
mode_t SavedMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0600;
    return st.st_mode & 0600;
}

bool CopyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out >= 0) ::fchmod(out, 0600);  // it holds the same passwords as the file itself
    bool ok = out >= 0;
    uint8_t buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buf, static_cast<size_t>(n));
    }
    if (out >= 0 && ::close(out) != 0) ok = false;
    ::close(in);
    return ok;
}
}  // namespace

bool SettingsFile::KeepDamaged() {
    const std::string bad = m_path + ".bad";
    bool ok;
    if (m_damagedRead) {
        // From the bytes read at load: the file itself may be gone or replaced by now.
        int fd = ::open(bad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        ok = fd >= 0 && ::fchmod(fd, 0600) == 0 && WriteAll(fd, m_damagedBytes.data(), m_damagedBytes.size());
        int err = ok ? 0 : errno;
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) m_keepError = bad + ": " + std::strerror(err);
    } else {
        ok = CopyFile(m_path, bad);
        if (!ok) m_keepError = bad + ": " + std::strerror(errno);
    }
    if (ok) {
        m_keepError.clear();
        m_kept = true;
        m_damagedBytes.clear();
        m_damagedBytes.shrink_to_fit();
    }
    return ok;
}

bool SettingsFile::Save(const std::string& signature, const Fields& fields) {
    m_lastError.clear();
    if (m_damaged && !m_kept && !KeepDamaged()) {
        // Never save over a damaged file that could not be kept aside; one that is gone loses
        // nothing more by the save.
        struct stat st {};
        if (::stat(m_path.c_str(), &st) == 0 || errno != ENOENT) {
            m_lastError = "could not keep the damaged settings file as " + m_path + ".bad (" + m_keepError +
                          "); not saving over it";
            return false;
        }
    }
    CArchive ar;
    std::string sig = signature;
    ar.Str(sig);
    fields(ar);

    // The passwords are never readable by others, not even on the way.
    TempFile file(m_path, SavedMode(m_path));
    if (!file.Write(ar.Bytes().data(), ar.Bytes().size()) || !file.Place(Placing::Replace, true)) {
        m_lastError = m_path + ": " + std::strerror(file.Error());
        return false;
    }
    return true;
}

bool SettingsFile::Load(const std::string& signature, const Fields& fields) {
    // A save cut by a crash left its temporary file; each would otherwise stay for good. Another
    // program saving this file right now (a second viewer on the same folder) keeps its own.
    TempFile::RemoveLeftovers(m_path);
    const bool ok = LoadFile(signature, fields);
    m_loadError = ok ? std::string() : m_lastError;
    // Kept aside at once, so the start-up log can say what really happened to it.
    if (m_damaged) KeepDamaged();
    return ok;
}

bool SettingsFile::LoadFile(const std::string& signature, const Fields& fields) {
    m_lastError.clear();
    m_damaged = false;
    m_kept = false;
    m_keepError.clear();
    m_damagedRead = false;
    m_damagedBytes.clear();
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;  // first run: the defaults stand
    if (fd < 0) {
        // Unreadable, not absent: never saved over (the copy aside fails first).
        m_damaged = true;
        m_lastError = m_path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::vector<uint8_t> bytes;
    bool readOk = ::fstat(fd, &st) == 0 && st.st_size <= kMaxFileBytes;
    if (readOk) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!readOk) {
        m_damaged = true;
        m_lastError = m_path + ": cannot be read as a settings file";
        return false;
    }

    if (bytes.empty()) return true;  // nothing in it to lose
    m_damagedBytes = bytes;          // dropped again below when the file loads whole
    m_damagedRead = true;

    // A file that does not start with the signature, or holds nothing after it, is one damaged in
    // its first bytes (one flipped bit will do): it loads nothing and is kept aside like any other.
    CArchive ar(std::move(bytes));
    std::string sig;
    try {
        ar.Str(sig);
    } catch (const CArchiveException&) {
        sig.clear();
    }
    if (sig != signature || ar.BytesLeft() == 0) {
        m_damaged = true;
        m_lastError =
            m_path + " is damaged (" +
            (sig == signature ? "nothing follows its signature" : "it does not start with its signature") +
            ")";
        return false;
    }
    try {
        fields(ar);
    } catch (const CArchiveException& e) {
        m_damaged = true;
        m_lastError = m_path + " is damaged (" + e.what() + " at byte " + std::to_string(ar.Position()) + ")";
        return false;
    }
    m_damagedRead = false;
    m_damagedBytes.clear();
    m_damagedBytes.shrink_to_fit();
    return true;
}
