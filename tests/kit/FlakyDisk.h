#pragma once
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/media/WritableFile.h"

// A file on a disk that can fail on demand: while `failing`, every write fails with EIO (a
// disk gone, as a USB disk or a network share that drops out); while `full`, every write fails
// with ENOSPC (a disk filled by something else, then freed); writes past `capacity` fail with
// ENOSPC, as on a full disk. Each write takes `writeDelay` first: a slow disk that still makes
// progress. `writes` counts the writes that went through.
class FlakyDisk final : public WritableFile {
public:
    struct Disk {
        std::atomic<bool> failing{false};
        std::atomic<bool> full{false};
        std::atomic<uint64_t> capacity{UINT64_MAX};
        std::atomic<std::chrono::milliseconds::rep> writeDelay{0};  // milliseconds
        std::atomic<int64_t> writes{0};
    };
    FlakyDisk(std::unique_ptr<WritableFile> file, Disk& disk) : m_file(std::move(file)), m_disk(disk) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        if (const auto delay = m_disk.writeDelay.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        uint64_t size = 0;
        for (const Bytes& p : pieces) size += p.size;
        if (m_disk.failing) return Fail(EIO);
        if (m_disk.full || offset + size > m_disk.capacity) return Fail(ENOSPC);
        if (!m_file->WriteAt(offset, pieces)) return false;
        ++m_disk.writes;
        return true;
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
