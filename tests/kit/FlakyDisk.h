#pragma once
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/WritableFile.h"

// A file on a disk that can fail on demand: while `failing`, every write fails with EIO (a
// disk gone, as a USB disk or a network share that drops out); writes past `capacity` fail with
// ENOSPC, as on a full disk.
class FlakyDisk final : public WritableFile {
public:
    struct Disk {
        std::atomic<bool> failing{false};
        uint64_t capacity = UINT64_MAX;
    };
    FlakyDisk(std::unique_ptr<WritableFile> file, Disk& disk) : m_file(std::move(file)), m_disk(disk) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        uint64_t size = 0;
        for (const Bytes& p : pieces) size += p.size;
        if (m_disk.failing) return Fail(EIO);
        if (offset + size > m_disk.capacity) return Fail(ENOSPC);
        return m_file->WriteAt(offset, pieces);
    }
    bool Truncate(uint64_t size) override { return m_disk.failing ? Fail(EIO) : m_file->Truncate(size); }
    bool Close() override { return m_file->Close(); }
    int LastError() const override { return m_error; }

    static FileOpener Opener(Disk& disk) {
        return [&disk](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = OpenWritableFile(path, error);
            return file ? std::make_unique<FlakyDisk>(std::move(file), disk) : nullptr;
        };
    }

private:
    bool Fail(int error) {
        m_error = error;
        return false;
    }
    std::unique_ptr<WritableFile> m_file;
    Disk& m_disk;
    int m_error = 0;
};
