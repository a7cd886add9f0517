// The bytes of a fresh settings tree, checked at hand-computed offsets, and the same file read by
// an independent Python reader.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RecordVisitors.h"
#include "core/SysDataStore.h"
#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kClock = 1767225600;  // 2026-01-01 00:00:00 UTC

class GoldenTree : public ::testing::Test {
protected:
    void SetUp() override {
        // A program folder of fixed length (19 characters with its '/'), so offsets are constants.
        char tmpl[] = "/tmp/kvgold-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        prog = dir + "/";
        ASSERT_EQ(prog.size(), 19u);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        SetClockForTest([] { return kClock; });
    }
    void TearDown() override {
        SetClockForTest({});
        unsetenv("KELVANE_PROGRAM_DIR");
        fs::remove_all(dir);
    }
    static std::vector<uint8_t> Bytes(CSysData& tree) {
        CArchive ar;
        tree.Fields(ar);
        return ar.Bytes();
    }
    static std::vector<uint8_t> Saved(CSysDataStore& store) {
        EXPECT_TRUE(store.SaveOrLoad(true));
        return ReadBytes(store.m_strFilePath);
    }
    static int32_t I32(const std::vector<uint8_t>& b, size_t at) {
        EXPECT_LE(at + 4, b.size());
        if (at + 4 > b.size()) return INT32_MIN;
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
    }
    static std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
        if (at + n > b.size()) return "<past the end>";
        return std::string(b.begin() + at, b.begin() + at + n);
    }
    static std::string Python(const std::string& args) {
        std::string cmd = "python3 " KV_SOURCE_DIR "/tests/core/sysdata_decode.py " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return "popen failed";
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int status = ::pclose(p);
        lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
    std::string dir, prog;
    static inline int lastStatus = -1;
};

TEST_F(GoldenTree, DefaultTreeBytesAtHandComputedOffsets) {
    CSysDataStore store(dir + "/SysData.dat");
    const auto b = Saved(store);
    ASSERT_EQ(b.size(), 1270u);  // 30 signature + 41 root + 788 remote + 282 general + 60 control + 8 + 61

    EXPECT_EQ(b[0], 29);
    EXPECT_EQ(Text(b, 1, 29), "SysData Manager - StoreObject");
    // Root: empty reserved string first, then the view mode, spare and an empty camera list.
    EXPECT_EQ(b[30], 0);
    EXPECT_EQ(I32(b, 55), 1);
    EXPECT_EQ(I32(b, 59), 1);
    EXPECT_EQ(I32(b, 67), 0);

    // Remote monitoring, from 71: home folder first ... IP filter list last.
    EXPECT_EQ(b[71], 28);
    EXPECT_EQ(Text(b, 72, 28), prog + "webserver");
    EXPECT_EQ(I32(b, 100), 8099);
    EXPECT_EQ(I32(b, 104), 1);
    EXPECT_EQ(Text(b, 110, 4),
              "\x03"
              "any");
    EXPECT_EQ(Text(b, 126, 4),
              "\x03"
              "all");
    EXPECT_EQ(I32(b, 134), 0);  // no key: m_bEnabled follows at once
    EXPECT_EQ(I32(b, 138), 1);
    EXPECT_EQ(I32(b, 151), 1);                                                        // refresh way
    EXPECT_EQ(std::string(b.begin() + 155, b.begin() + 171), std::string(16, '\0'));  // 16 empty names
    EXPECT_EQ(I32(b, 851), 1);                                                        // filter mode
    EXPECT_EQ(I32(b, 855), 0);

    // General, from 859: start with Windows first ... welcome flag last.
    EXPECT_EQ(I32(b, 859), 0);
    EXPECT_EQ(I32(b, 871), 1);  // first spare
    EXPECT_EQ(b[888], 31);
    EXPECT_EQ(Text(b, 889, 31), prog + "video_output");
    EXPECT_EQ(b[920], 34);
    EXPECT_EQ(Text(b, 921, 34), prog + "snapshot_output");
    EXPECT_EQ(I32(b, 990), 50);  // delete recordings below 50 MB
    EXPECT_EQ(I32(b, 1014), 0);  // ... but snapshots below 0 MB
    for (size_t at = 1026; at < 1058; at += 4) EXPECT_EQ(I32(b, at), 1) << at;   // tour flags
    for (size_t at = 1058; at < 1114; at += 4) EXPECT_EQ(I32(b, at), 10) << at;  // tour periods
    EXPECT_EQ(b[1114], 22);
    EXPECT_EQ(Text(b, 1115, 22), prog + "log");
    EXPECT_EQ(I32(b, 1137), 1);

    // Remote control, from 1141: report log offered first ... control periods last.
    EXPECT_EQ(I32(b, 1141), 1);
    EXPECT_EQ(I32(b, 1165), 1);  // report on
    EXPECT_EQ(I32(b, 1169), 0);  // control off
    EXPECT_EQ(I32(b, 1197), 0);

    // Period origin, then backup from 1209: empty destination first ... disabled last.
    EXPECT_EQ(I32(b, 1201), static_cast<int32_t>(kClock));
    EXPECT_EQ(I32(b, 1205), 0);
    EXPECT_EQ(b[1209], 0);
    EXPECT_EQ(I32(b, 1210), 1);  // daily
    EXPECT_EQ(I32(b, 1266), 0);

    EXPECT_EQ(Python("check " + store.m_strFilePath + " --program-dir " + prog + " --time " +
                     std::to_string(kClock)),
              "");
    EXPECT_EQ(lastStatus, 0);
}

TEST_F(GoldenTree, KeyBlockAndRemoteGridHourByHour) {
    CSysDataStore store(dir + "/SysData.dat");
    auto& rm = store.m_sysData.m_remoteMonitor;
    rm.m_hourGrid[1][2] = 1;   // Monday 02:00: value 16 of the grid
    rm.m_hourGrid[6][23] = 2;  // Saturday 23:00: the last value
    auto b = Saved(store);
    ASSERT_EQ(b.size(), 1270u);
    EXPECT_EQ(I32(b, 171 + 15 * 4), 1);
    EXPECT_EQ(I32(b, 171 + 167 * 4), 2);
    EXPECT_EQ(I32(b, 171 + 26 * 4), 0);  // where a day-by-day grid would hold it

    rm.m_bHasKey = 1;
    for (size_t i = 0; i < 128; ++i) rm.m_key[i] = static_cast<uint8_t>(255 - i);
    b = Saved(store);
    ASSERT_EQ(b.size(), 1270u + 128);
    EXPECT_EQ(I32(b, 134), 1);
    for (size_t i = 0; i < 128; ++i) ASSERT_EQ(b[138 + i], 255 - i) << i;
    EXPECT_EQ(I32(b, 266), 1);  // m_bEnabled right after the key

    // Any flag but exactly 1 stores no key, and loading it keeps the key bytes in memory.
    rm.m_bHasKey = 2;
    b = Saved(store);
    ASSERT_EQ(b.size(), 1270u);
    CSysDataStore back(store.m_strFilePath);
    back.m_sysData.m_remoteMonitor.m_key[0] = 0x5A;
    ASSERT_TRUE(back.SaveOrLoad(false));
    EXPECT_EQ(back.m_sysData.m_remoteMonitor.m_bHasKey, 2);
    EXPECT_EQ(back.m_sysData.m_remoteMonitor.m_key[0], 0x5A);
    EXPECT_FALSE(back.m_sysData.m_remoteMonitor.HasKey());
}

TEST_F(GoldenTree, CameraRecordBytesAtHandComputedOffsets) {
    CSysDataStore store(dir + "/SysData.dat");
    CCameraData cam;
    cam.m_hourGrid[1][2] = 1;  // Monday 02:00: value 27 of a day-by-day grid
    cam.m_hourGrid[6][23] = 3;
    cam.m_alertType.m_nClipSeconds = 20;
    cam.m_alertType.m_nFtpVideoSeconds = 30;
    cam.m_alertType.m_nMailVideoSeconds = 40;
    store.m_sysData.m_cameras.push_back(cam);
    const auto b = Saved(store);
    constexpr size_t c = 71;  // the camera follows its count
    ASSERT_EQ(b.size(), 1270u + 1074);
    EXPECT_EQ(I32(b, 67), 1);
    EXPECT_EQ(I32(b, c), 15);  // sensitivity first
    EXPECT_EQ(I32(b, c + 4), 100);
    EXPECT_EQ(Text(b, c + 8, 7),
              "\x06"
              "webcam");
    EXPECT_EQ(I32(b, c + 21), 1);  // enabled
    // Alert settings inline from c + 25: sound type first, the three clip lengths last.
    EXPECT_EQ(I32(b, c + 25), 0);
    EXPECT_EQ(Text(b, c + 30, 6),
              "\x05"
              "alarm");
    EXPECT_EQ(I32(b, c + 37), 25);
    EXPECT_EQ(I32(b, c + 68), 21);
    EXPECT_EQ(Text(b, c + 72, 7),
              "\x06"
              "Webcam");
    EXPECT_EQ(I32(b, c + 83), 20);
    EXPECT_EQ(I32(b, c + 87), 30);
    EXPECT_EQ(I32(b, c + 91), 40);
    EXPECT_EQ(Text(b, c + 99, 10),
              "\x09"
              "Available");
    EXPECT_EQ(I32(b, c + 110), 80);
    EXPECT_EQ(I32(b, c + 129), 1);  // scheduler alerts
    EXPECT_EQ(I32(b, c + 133), 1);  // motion alerts
    EXPECT_EQ(I32(b, c + 137), 0);  // period alerts
    // Grid day by day from c + 141.
    EXPECT_EQ(I32(b, c + 141 + 26 * 4), 1);
    EXPECT_EQ(I32(b, c + 141 + 15 * 4), 0);
    EXPECT_EQ(I32(b, c + 141 + 167 * 4), 3);
    EXPECT_EQ(I32(b, c + 813), 1);  // motion sound
    EXPECT_EQ(I32(b, c + 821), 1);  // motion snapshot
    EXPECT_EQ(I32(b, c + 897), 0x80FFFF);
    EXPECT_EQ(I32(b, c + 901), 0x101060);
    EXPECT_EQ(Text(b, c + 934, 6),
              "\x05"
              "Arial");
    EXPECT_EQ(Text(b, c + 968, 18),
              "\x11"
              "Microsoft Video 1");
    EXPECT_EQ(Text(b, c + 1010, 8), "MSVCvids");
    EXPECT_EQ(I32(b, c + 1018), 20);  // video interval first of the seven
    EXPECT_EQ(I32(b, c + 1042), 4);   // URL interval last
    EXPECT_EQ(std::string(b.begin() + c + 1046, b.begin() + c + 1062), std::string(16, '\0'));
    EXPECT_EQ(I32(b, c + 1066), -1);  // no device
    EXPECT_EQ(I32(b, c + 1070), 0);   // view type last
    EXPECT_EQ(b[c + 1074], 28);       // the remote-monitoring record follows
}

TEST_F(GoldenTree, PythonReaderAgreesWithEveryValueOfAFullTree) {
    // New cameras decode to the camera defaults.
    {
        CSysDataStore store(dir + "/SysData.dat");
        store.m_sysData.m_cameras.resize(2);
        Saved(store);
        EXPECT_EQ(Python("check " + store.m_strFilePath + " --program-dir " + prog + " --time " +
                         std::to_string(kClock) + " --cameras 2"),
                  "");
        EXPECT_EQ(lastStatus, 0);
    }
    // Every field distinct: the reader's order and encodings must match ours value for value.
    CSysDataStore store(dir + "/SysData.dat");
    Scrambler s;
    store.m_sysData.Fields(s);
    store.m_sysData.m_remoteMonitor.m_bHasKey = 1;
    Saved(store);
    ValueDump ours;
    store.m_sysData.Fields(ours);
    std::istringstream theirs(Python("dump " + store.m_strFilePath));
    ASSERT_EQ(lastStatus, 0) << theirs.str();
    std::string line;
    size_t i = 0;
    for (; std::getline(theirs, line); ++i) {
        ASSERT_LT(i, ours.lines.size()) << "extra value " << line;
        const std::string name = line.substr(0, line.find('='));
        EXPECT_EQ(line.substr(line.find('=') + 1), ours.lines[i]) << name;
    }
    EXPECT_EQ(i, ours.lines.size());
}
}  // namespace
