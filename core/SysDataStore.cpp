#include "core/SysDataStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/AppPath.h"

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

bool CopyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

CSysDataStore::CSysDataStore() : CSysDataStore(GetAppPath(2)) {}

CSysDataStore::CSysDataStore(std::string filePath) : m_strFilePath(std::move(filePath)) {}

bool CSysDataStore::SaveOrLoad(bool save) {
    m_lastError.clear();
    return save ? Save() : Load();
}

bool CSysDataStore::Save() {
    if (m_damaged) {
        std::string bad = m_strFilePath + ".bad";
        if (!CopyFile(m_strFilePath, bad)) {
            m_lastError = "could not keep the damaged settings file as " + bad + "; not saving over it";
            return false;
        }
        m_damaged = false;
    }
    CArchive ar;
    std::string signature = kSignature;
    ar.Str(signature);
    m_sysData.Fields(ar);

    std::string tmp = m_strFilePath + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_lastError = tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, ar.Bytes().data(), ar.Bytes().size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), m_strFilePath.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        m_lastError = m_strFilePath + ": " + std::strerror(err);
    }
    return ok;
}

bool CSysDataStore::Load() {
    int fd = ::open(m_strFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // first run: the defaults stand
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
        m_lastError = m_strFilePath + ": cannot be read as a settings file";
        return false;
    }

    CArchive ar(std::move(bytes));
    try {
        std::string signature;
        ar.Str(signature);
        if (signature != kSignature || ar.BytesLeft() == 0) return true;
    } catch (const CArchiveException&) {
        return true;  // not even a signature: a foreign file, left alone
    }
    try {
        m_sysData.Fields(ar);
    } catch (const CArchiveException& e) {
        m_damaged = true;
        m_lastError = m_strFilePath + " is damaged (" + e.what() + " at byte " +
                      std::to_string(ar.Position()) + ")";
        return false;
    }
    return true;
}

void CSysDataStore::ClearStrings() { m_sysData.ClearStrings(); }
