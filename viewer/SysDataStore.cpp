#include "viewer/SysDataStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AppPath.h"

namespace kelview {
namespace {
// Far beyond any real settings file; a larger one is treated as damaged rather than read.
constexpr uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

bool WriteSynced(const std::string& path, const std::vector<uint8_t>& bytes, int& err) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok;
}
}  // namespace

CSysDataStore::CSysDataStore() : CSysDataStore(GetAppPath(2)) {}

CSysDataStore::CSysDataStore(std::string filePath) : m_strFilePath(std::move(filePath)) {}

int CSysDataStore::SaveOrLoad(int save) {
    m_lastError.clear();
    return save ? Save() : Load();
}

int CSysDataStore::Save() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (m_damaged) {
        fs::copy_file(m_strFilePath, m_strFilePath + ".bad", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            m_lastError = "could not keep the damaged settings file as " + m_strFilePath + ".bad";
            return 0;
        }
        m_damaged = false;
    }
    CArchive ar;
    std::string signature = kSignature;
    ar.Str(signature);
    m_sysData.Fields(ar);

    const std::string tmp = m_strFilePath + ".tmp";
    int err = 0;
    bool ok = WriteSynced(tmp, ar.Bytes(), err);
    if (ok && ::rename(tmp.c_str(), m_strFilePath.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        m_lastError = m_strFilePath + ": " + std::strerror(err);
    }
    return ok ? 1 : 0;
}

int CSysDataStore::Load() {
    namespace fs = std::filesystem;
    std::ifstream in(m_strFilePath, std::ios::binary);
    if (!in) return 1;  // first run: the defaults stand
    std::error_code ec;
    const uintmax_t size = fs::file_size(m_strFilePath, ec);
    if (ec || size > kMaxFileBytes) {
        m_damaged = true;
        m_lastError = m_strFilePath + ": cannot be read as a settings file";
        return 0;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CArchive ar(std::move(bytes));
    try {
        std::string signature;
        ar.Str(signature);
        if (signature != kSignature || ar.BytesLeft() == 0) return 1;
    } catch (const CArchiveException&) {
        return 1;  // not even a signature: a foreign file, left alone
    }
    try {
        m_sysData.Fields(ar);
    } catch (const CArchiveException& e) {
        m_damaged = true;
        m_lastError = m_strFilePath + " is damaged (" + e.what() + ")";
        return 0;
    }
    return 1;
}

}  // namespace kelview
