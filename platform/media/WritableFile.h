#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

// A file written at explicit positions: the seam under the AVI writer, so tests can stand in a
// disk that fills up. Not thread-safe; one owner.
class WritableFile {
public:
    struct Bytes {
        const void* data;
        size_t size;
    };

    virtual ~WritableFile() = default;
    // Writes the pieces back to back from `offset`. False on any failure, a short write included;
    // what was written before the failure may stay.
    virtual bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) = 0;
    // Cuts the file to `size` bytes.
    virtual bool Truncate(uint64_t size) = 0;
    // Closes the file; false when the system reports a failure on the way. Called once.
    [[nodiscard]] virtual bool Close() = 0;
    // The system's error number of the last call that failed; EIO where none is known.
    virtual int LastError() const { return EIO; }
};

// Creates (or truncates) `path` for writing. nullptr with a message in `error` on failure.
using FileOpener = std::function<std::unique_ptr<WritableFile>(const std::string& path, std::string* error)>;

// Stands a test's file over the real one at `path` (a slow or failing disk).
using FileWrapper =
    std::function<std::unique_ptr<WritableFile>(const std::string& path, std::unique_ptr<WritableFile> file)>;

// The real file system. Both openers hold the file locked (flock) until it is closed, so that no
// other program takes it for a file a cut run left unfinished.
std::unique_ptr<WritableFile> OpenWritableFile(const std::string& path, std::string* error);
// Creates `path` only when nothing is there: a file or link of that name is never opened, so a
// new recording can never replace an older one. nullptr with a message in `error` otherwise.
std::unique_ptr<WritableFile> CreateNewWritableFile(const std::string& path, std::string* error);
// Writes through `fd`, an open file its caller keeps and closes (a TempFile's), so nothing is
// opened by name: Close only ends the writes.
std::unique_ptr<WritableFile> WritableFileOn(int fd);
