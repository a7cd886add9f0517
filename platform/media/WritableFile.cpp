/*
 * Implements positioned file writes over a POSIX descriptor. The two openers create a descriptor
 * by path and hand it to an object that owns it, while the third entry point wraps a descriptor
 * that stays its caller's. Writes carry their own offset, so the descriptor's file position plays
 * no part. A failing call stores its error number in the object, where it stays until another
 * failure replaces it; success does not reset it.
 */
#include "platform/media/WritableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class PosixFile final : public WritableFile {
public:
    // A borrowed descriptor stays open: its owner closes it.
    PosixFile(int fd, bool borrowed) : m_fd(fd), m_borrowed(borrowed) {}
    // Covers a file dropped without Close; a failure of this close is reported nowhere.
    ~PosixFile() override {
        if (m_fd >= 0 && !m_borrowed) ::close(m_fd);
    }

    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        std::vector<iovec> iov;
        iov.reserve(pieces.size());
        // Empty pieces are left out, so with nothing but empty ones the loop never runs and the
        // call succeeds without touching the file.
        for (const auto& p : pieces)
            if (p.size > 0) iov.push_back({const_cast<void*>(p.data), p.size});
        size_t first = 0;
        while (first < iov.size()) {
            const ssize_t n = ::pwritev(m_fd, iov.data() + first, static_cast<int>(iov.size() - first),
                                        static_cast<off_t>(offset));
            if (n < 0) {
                // Interrupted before anything was written: offset and pieces are unchanged, so the
                // same call is repeated.
                if (errno == EINTR) continue;
                m_error = errno;
                return false;
            }
            // Bytes are still due here, so a write of none is treated as a full disk; going round
            // again could loop forever.
            if (n == 0) {
                m_error = ENOSPC;
                return false;
            }
            offset += static_cast<uint64_t>(n);
            // Step past what was written; a short write resumes inside a piece.
            size_t done = static_cast<size_t>(n);
            while (first < iov.size() && done >= iov[first].iov_len) done -= iov[first++].iov_len;
            // Pieces of 8 and 100 bytes with 50 written: the first is passed, done falls to 42,
            // and the second resumes 42 bytes in with 58 left.
            if (first < iov.size()) {
                iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + done;
                iov[first].iov_len -= done;
            }
        }
        return true;
    }

    bool Truncate(uint64_t size) override {
        if (::ftruncate(m_fd, static_cast<off_t>(size)) == 0) return true;
        m_error = errno;
        return false;
    }

    bool Close() override {
        const int fd = m_fd;
        // Cleared before closing, so the destructor cannot close the same number again, even after
        // a failed close.
        m_fd = -1;
        if (fd >= 0 && (m_borrowed || ::close(fd) == 0)) return true;
        // errno means something only when close itself failed; with no descriptor left, EBADF is
        // set by hand.
        m_error = fd >= 0 ? errno : EBADF;
        return false;
    }

    int LastError() const override { return m_error; }

private:
    int m_fd;
    bool m_borrowed;
    int m_error = EIO;
};

// Creates `path` for writing with `flags` added.
std::unique_ptr<WritableFile> OpenPosixFile(const std::string& path, int flags, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Held until closed: a program finishing the files a cut run left leaves this one alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    return std::make_unique<PosixFile>(fd, false);
}

}  // namespace

std::unique_ptr<WritableFile> OpenWritableFile(const std::string& path, std::string* error) {
    return OpenPosixFile(path, O_TRUNC, error);
}

std::unique_ptr<WritableFile> CreateNewWritableFile(const std::string& path, std::string* error) {
    return OpenPosixFile(path, O_EXCL, error);
}

std::unique_ptr<WritableFile> WritableFileOn(int fd) {
    return std::make_unique<PosixFile>(fd, true);
}
