#pragma once
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/WritableFile.h"

// A disk a test scripts, standing over real files: it fills (a size limit over all the files written
// through it), fails (after a number of writes, with a chosen error number), is slow (a delay per
// write) or holds writes and closes until the test opens its gate. What it lets through reaches the
// real file, so a test reads what a program left on such a disk.
class ScriptedDisk final : public WritableFile {
public:
    struct Disk {
        // The bytes all files written through this disk hold together. A write that grows them past
        // it writes what fits and fails with ENOSPC, as a full disk does; a file removed gives its
        // room back, and what a file holds may be written over.
        std::atomic<uint64_t> capacity{std::numeric_limits<uint64_t>::max()};
        // While false, writes wait (`waiting` counts them); likewise closes while `closable` is
        // false (`closing` counts them). A close reports a failure while `closeFails`.
        std::atomic<bool> open{true};
        std::atomic<int> waiting{0};
        std::atomic<bool> closable{true};
        std::atomic<int> closing{0};
        std::atomic<bool> closeFails{false};
        // Each write takes this long first: a slow disk that still makes progress.
        std::atomic<std::chrono::milliseconds> writeDelay{std::chrono::milliseconds(0)};
        // Once `writes` (the writes that went through, on every file) reaches `failAfter`, every
        // write and cut fails with `error`.
        std::atomic<int64_t> failAfter{std::numeric_limits<int64_t>::max()};
        std::atomic<int> error{EIO};
        std::atomic<int64_t> writes{0};
        // Runs before each write, past the gate and the delay, with the writes gone through so far.
        // Set before the first file is opened.
        std::function<void(int64_t written)> beforeWrite;

        // Every write fails from now on with `errorNumber` (EIO: the disk is gone; ENOSPC: filled by
        // another program), until Mend.
        void Fail(int errorNumber) { FailAfter(0, errorNumber); }
        // `more` writes still go through, then every one fails with `errorNumber`.
        void FailAfter(int64_t more, int errorNumber) {
            error = errorNumber;
            failAfter = writes + more;
        }
        void Mend() { failAfter = std::numeric_limits<int64_t>::max(); }
        // The bytes the files written through this disk hold.
        uint64_t Used() {
            std::lock_guard lock(m_mutex);
            return UsedLocked();
        }

    private:
        friend class ScriptedDisk;
        struct File {
            std::string path;  // empty: a file known only by its descriptor, counted while the disk stands
            uint64_t size = 0;
        };
        uint64_t UsedLocked() const {
            uint64_t used = 0;
            for (const File& f : m_files)
                if (f.path.empty() || std::filesystem::exists(f.path)) used += f.size;
            return used;
        }
        std::mutex m_mutex;
        std::list<File> m_files;
    };

    ScriptedDisk(std::unique_ptr<WritableFile> file, Disk& disk, const std::string& path = {})
        : m_file(std::move(file)), m_disk(disk) {
        std::lock_guard lock(m_disk.m_mutex);
        // A file opened again under its name starts empty.
        if (!path.empty())
            for (Disk::File& f : m_disk.m_files)
                if (f.path == path) f.size = 0;
        m_entry = &m_disk.m_files.emplace_back(Disk::File{path, 0});
    }

    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        if (!m_disk.open) {
            ++m_disk.waiting;
            while (!m_disk.open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --m_disk.waiting;
        }
        if (const auto delay = m_disk.writeDelay.load(); delay.count() > 0)
            std::this_thread::sleep_for(delay);
        if (m_disk.beforeWrite) m_disk.beforeWrite(m_disk.writes);
        if (Failing()) return Fail(m_disk.error);
        uint64_t end = offset;
        for (const Bytes& p : pieces) end += p.size;
        std::unique_lock lock(m_disk.m_mutex);
        const uint64_t used = m_disk.UsedLocked(), capacity = m_disk.capacity;
        const uint64_t room = used < capacity ? capacity - used : 0;
        // The file may grow by `room`: what fits is written, as a full disk takes it.
        const uint64_t fits = end <= m_entry->size + room ? end : m_entry->size + room;
        lock.unlock();
        if (fits < end) {
            WriteUpTo(offset, pieces, fits);
            Grown(fits);
            return Fail(ENOSPC);
        }
        if (!m_file->WriteAt(offset, pieces)) return Fail(m_file->LastError());
        Grown(end);
        ++m_disk.writes;
        return true;
    }
    bool Truncate(uint64_t size) override {
        if (Failing()) return Fail(m_disk.error);
        if (!m_file->Truncate(size)) return Fail(m_file->LastError());
        std::lock_guard lock(m_disk.m_mutex);
        m_entry->size = size;
        return true;
    }
    bool Close() override {
        if (!m_disk.closable) {
            ++m_disk.closing;
            while (!m_disk.closable) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --m_disk.closing;
        }
        if (!m_file->Close()) return Fail(m_file->LastError());
        return !m_disk.closeFails || Fail(EIO);
    }
    int LastError() const override { return m_error; }

    // Opens (creates or truncates) files on disk through `disk`.
    static FileOpener Opener(Disk& disk) {
        return [&disk](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = OpenWritableFile(path, error);
            return file ? std::make_unique<ScriptedDisk>(std::move(file), disk, path) : nullptr;
        };
    }
    // Creates files on disk through `disk`, never over one that is there.
    static FileOpener NewFileOpener(Disk& disk) {
        return [&disk](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = CreateNewWritableFile(path, error);
            return file ? std::make_unique<ScriptedDisk>(std::move(file), disk, path) : nullptr;
        };
    }
    // Stands files a program opened itself behind `disk`.
    static FileWrapper Wrapper(Disk& disk) {
        return [&disk](const std::string& path,
                       std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
            return std::make_unique<ScriptedDisk>(std::move(file), disk, path);
        };
    }

private:
    bool Failing() const { return m_disk.writes >= m_disk.failAfter; }
    bool Fail(int error) {
        m_error = error;
        return false;
    }
    void Grown(uint64_t end) {
        std::lock_guard lock(m_disk.m_mutex);
        if (end > m_entry->size) m_entry->size = end;
    }
    // Writes the pieces as far as `limit`, the bytes beyond are left out.
    void WriteUpTo(uint64_t offset, std::initializer_list<Bytes> pieces, uint64_t limit) {
        for (const Bytes& p : pieces) {
            if (offset >= limit) return;
            const size_t n = size_t(std::min<uint64_t>(p.size, limit - offset));
            if (!m_file->WriteAt(offset, {Bytes{p.data, n}})) return;
            offset += n;
        }
    }

    std::unique_ptr<WritableFile> m_file;
    Disk& m_disk;
    Disk::File* m_entry;
    int m_error = EIO;
};
