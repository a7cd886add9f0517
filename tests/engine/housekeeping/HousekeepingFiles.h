#pragma once
// Folders of files with chosen ages under a fixed clock, for the retention and backup tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

class HousekeepingFiles : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1'700'000'000;  // a fixed "now"
    static constexpr int64_t kDay = 86400;

    void SetUp() override {
        dir = temp.Path();
        std::filesystem::create_directories(dir);
        SetClockForTest([] { return kNow; });
    }
    void TearDown() override {
        for (const auto& path : immutable) SetImmutable(path, false);
        SetClockForTest({});
    }

    // Writes `content` to dir/relative (folders made) with its last write `ageSeconds` before now.
    std::string Make(const std::string& relative, int64_t ageSeconds, const std::string& content = "x") {
        const auto path = dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        struct timespec times[2] = {{kNow - ageSeconds, 0}, {kNow - ageSeconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path.string();
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir / relative); }
    std::string Read(const std::string& relative) const { return ReadText(dir / relative); }
    std::string Folder(const std::string& relative) const { return (dir / relative).string(); }

    // Makes a file impossible to remove, even for root; false when this system does not allow it.
    bool MakeUndeletable(const std::string& path) {
        if (!SetImmutable(path, true)) return false;
        immutable.push_back(path);
        return true;
    }

    TempFolder temp{"kv-house"};
    std::filesystem::path dir;
    std::vector<std::string> immutable;

private:
    static bool SetImmutable(const std::string& path, bool on) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
};
