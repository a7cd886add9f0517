// The whole settings tree through save and load, and what loading does with damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RecordVisitors.h"
#include "core/ArchiveStringClearer.h"
#include "core/EventScheduler.h"
#include "core/SysDataStore.h"
#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
class TreeFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        path = (dir / "SysData.dat").string();
    }
    void TearDown() override { unsetenv("KELVANE_PROGRAM_DIR"); }
    static std::vector<uint8_t> Read(const std::string& p) { return ReadBytes(p); }
    static void Write(const std::string& p, const std::vector<uint8_t>& b) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A tree in which no field keeps its default: two cameras with alert settings and scheduler
    // entries, a security key, filled lists everywhere.
    static void FillEveryField(CSysData& tree) {
        Scrambler s;
        tree.Fields(s);
        tree.m_cameras[0].m_schedulerEvents = {"2026-12-24|18:30|Fire Snapshot Alert|Ready",
                                               "2026-01-05|07:00|Fire Video Alert|End"};
        tree.m_cameras[1].m_schedulerEvents = {"2027-02-28|23:59|Start Remote Video Monitoring|Ready"};
        tree.m_remoteMonitor.m_bHasKey = 1;
    }
    // How many bytes follow the camera list: the four records and the period origin.
    static size_t BytesAfterTheCameras(CSysData& tree) {
        CArchive tail;
        tail.Record(tree.m_remoteMonitor);
        tail.Record(tree.m_general);
        tail.Record(tree.m_remoteCtrl);
        tail.Time(tree.m_timePeriodStart);
        tail.Record(tree.m_backup);
        return tail.Bytes().size();
    }
    std::vector<uint8_t> SavedFullTree() {
        CSysDataStore a(path);
        FillEveryField(a.m_sysData);
        EXPECT_TRUE(a.SaveOrLoad(true));
        return Read(path);
    }
    TempFolder temp{"kv-tree"};
    fs::path dir;
    std::string path;
};

TEST_F(TreeFile, EveryFieldRoundTripsByteForByte) {
    const auto first = SavedFullTree();
    CSysDataStore fresh(path);
    ASSERT_TRUE(fresh.SaveOrLoad(false));
    ASSERT_EQ(fresh.m_sysData.m_cameras.size(), 2u);
    EXPECT_EQ(fresh.m_sysData.m_cameras[0].m_schedulerEvents[0],
              "2026-12-24|18:30|Fire Snapshot Alert|Ready");
    EXPECT_EQ(fresh.m_sysData.m_remoteMonitor.m_bHasKey, 1);

    // Every value came from the file: the reloaded tree lists exactly the saved values.
    CSysDataStore filled(path + ".x");
    FillEveryField(filled.m_sysData);
    ValueDump want, got;
    filled.m_sysData.Fields(want);
    fresh.m_sysData.Fields(got);
    EXPECT_EQ(got.lines, want.lines);

    ASSERT_TRUE(fresh.SaveOrLoad(true));
    EXPECT_EQ(Read(path), first);
}

TEST_F(TreeFile, TruncationAtEveryByteLoadsAsDamaged) {
    const auto full = SavedFullTree();
    CSysDataStore filled(path + ".x");
    FillEveryField(filled.m_sysData);
    const size_t camerasEnd = full.size() - BytesAfterTheCameras(filled.m_sysData);

    for (size_t cut = 31; cut < full.size(); ++cut) {
        Write(path, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        CSysDataStore b(path);
        ASSERT_FALSE(b.SaveOrLoad(false)) << cut;
        ASSERT_TRUE(b.LoadedDamagedFile()) << cut;
        // Cameras read whole or in part reach the list; what follows the list keeps its defaults.
        const auto& cams = b.m_sysData.m_cameras;
        ASSERT_LE(cams.size(), 2u);
        for (size_t i = 0; i < cams.size(); ++i)
            ASSERT_EQ(cams[i].m_nSensitivity, filled.m_sysData.m_cameras[i].m_nSensitivity) << cut;
        if (cut < camerasEnd) {
            ASSERT_EQ(b.m_sysData.m_remoteMonitor.m_nPort, 8099) << cut;
            ASSERT_EQ(b.m_sysData.m_backup.m_nKind, 1) << cut;
        }
    }
}

// A camera cut mid-way keeps every field read before the cut; the rest are its defaults.
TEST_F(TreeFile, ACameraCutMidWayKeepsTheFieldsRead) {
    const auto full = SavedFullTree();
    CSysDataStore filled(path + ".x");
    FillEveryField(filled.m_sysData);
    CCameraData second = filled.m_sysData.m_cameras[1];
    CArchive secondBytes;
    secondBytes.Record(second);
    const size_t secondStart =
        full.size() - BytesAfterTheCameras(filled.m_sysData) - secondBytes.Bytes().size();
    CArchive head;  // its first three fields: sensitivity, interval, name
    head.Int(second.m_nSensitivity);
    head.Int(second.m_nDetectInterval);
    head.Str(second.m_strName);

    ValueDump want, defaults;
    second.Fields(want);
    CCameraData().Fields(defaults);
    struct Case {
        const char* name;
        size_t cut;         // bytes of the second camera left in the file
        size_t fieldsRead;  // its dump lines read from the file; the rest are defaults
        size_t cameras;
    } cases[] = {
        {"at its start", 0, 0, 1},
        {"inside its first field", 2, 0, 1},
        {"after its name", head.Bytes().size(), 3, 2},
        {"inside its name", head.Bytes().size() - 1, 2, 2},
        {"inside its last field", secondBytes.Bytes().size() - 1, want.lines.size() - 1, 2},
    };
    for (const auto& c : cases) {
        Write(path, std::vector<uint8_t>(full.begin(),
                                         full.begin() + static_cast<std::ptrdiff_t>(secondStart + c.cut)));
        fs::remove(path + ".bad");
        CSysDataStore b(path);
        EXPECT_FALSE(b.SaveOrLoad(false)) << c.name;
        ASSERT_EQ(b.m_sysData.m_cameras.size(), c.cameras) << c.name;
        ValueDump first;
        b.m_sysData.m_cameras[0].Fields(first);
        ValueDump firstWant;
        filled.m_sysData.m_cameras[0].Fields(firstWant);
        EXPECT_EQ(first.lines, firstWant.lines) << c.name;
        if (c.cameras < 2) continue;
        ValueDump got;
        b.m_sysData.m_cameras[1].Fields(got);
        // The scheduler list makes the two dumps differ in length: a cut before it lines them up
        // from the start, a cut after it from the end.
        std::vector<std::string> expected(want.lines.begin(),
                                          want.lines.begin() + static_cast<std::ptrdiff_t>(c.fieldsRead));
        const size_t rest = want.lines.size() - c.fieldsRead;
        if (rest == 1)
            expected.push_back(defaults.lines.back());
        else
            expected.insert(expected.end(),
                            defaults.lines.begin() + static_cast<std::ptrdiff_t>(c.fieldsRead),
                            defaults.lines.end());
        EXPECT_EQ(got.lines, expected) << c.name;
        // The damaged file is still kept aside before the next save.
        ASSERT_TRUE(b.SaveOrLoad(true));
        EXPECT_EQ(Read(path + ".bad"),
                  std::vector<uint8_t>(full.begin(),
                                       full.begin() + static_cast<std::ptrdiff_t>(secondStart + c.cut)));
    }
}

TEST_F(TreeFile, CountsTheBytesCannotHoldAreDamage) {
    CSysDataStore a(path);
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto good = Read(path);
    const size_t left = good.size() - 71;  // bytes after the camera count at offset 67
    struct Case {
        uint32_t count;
        bool loads;
    } cases[] = {
        {0x7FFFFFFF, false},                                                        // would ask for terabytes
        {static_cast<uint32_t>(left / CCameraData::kMinArchivedBytes + 1), false},  // cannot fit
        {1, false},          // fits in size, runs out later
        {0xFFFFFFFF, true},  // zero or below reads as an empty list
        {0x80000000, true},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) bytes[67 + i] = static_cast<uint8_t>(c.count >> (8 * i));
        Write(path, bytes);
        CSysDataStore b(path);
        EXPECT_EQ(b.SaveOrLoad(false), c.loads) << c.count;
        EXPECT_EQ(b.LoadedDamagedFile(), !c.loads) << c.count;
        // What the bytes after the count hold, read as cameras: one whole at most, the last cut.
        EXPECT_LE(b.m_sysData.m_cameras.size(), 2u) << c.count;
    }
}

TEST_F(TreeFile, MoreCamerasThanTheWizardAllowsAreKept) {
    CSysDataStore a(path);
    a.m_sysData.m_cameras.resize(65);
    a.m_sysData.m_cameras[64].m_strName = "last";
    ASSERT_TRUE(a.SaveOrLoad(true));
    CSysDataStore b(path);
    ASSERT_TRUE(b.SaveOrLoad(false));
    ASSERT_EQ(b.m_sysData.m_cameras.size(), 65u);
    EXPECT_EQ(b.m_sysData.m_cameras[64].m_strName, "last");
}

// The smallest archived size each record declares is the size it really has with every string and
// list empty, so a count check against it never refuses a real file.
TEST(RecordSizes, DeclaredMinimumIsTheSizeWithEmptyStrings) {
    auto minimum = [](auto record) {
        record.ClearStrings();
        CArchive ar;
        record.Fields(ar);
        return ar.Bytes().size();
    };
    EXPECT_EQ(minimum(CAlertType()), CAlertType::kMinArchivedBytes);
    EXPECT_EQ(minimum(CCameraData()), CCameraData::kMinArchivedBytes);
    EXPECT_EQ(minimum(CRemoteMonitorData()), CRemoteMonitorData::kMinArchivedBytes);
    EXPECT_EQ(minimum(CGeneralData()), CGeneralData::kMinArchivedBytes);
    EXPECT_EQ(minimum(CRemoteCtrlData()), CRemoteCtrlData::kMinArchivedBytes);
    EXPECT_EQ(minimum(CBackupSetData()), CBackupSetData::kMinArchivedBytes);
    EXPECT_EQ(minimum(CEventScheduler()), CEventScheduler::kMinArchivedBytes);
}

TEST_F(TreeFile, ClearStringsReachesEveryStringOfTheTree) {
    CSysDataStore a(path);
    FillEveryField(a.m_sysData);
    a.ClearStrings();
    ValueDump d;
    a.m_sysData.Fields(d);
    for (const auto& line : d.lines) {
        if (line.rfind("s:", 0) == 0) {
            EXPECT_EQ(line, "s:");
        }
    }
    EXPECT_TRUE(a.m_sysData.m_cameras[1].m_alertType.m_strSmtpPassword.empty());
    EXPECT_EQ(a.m_sysData.m_cameras.size(), 2u);
}

TEST_F(TreeFile, DefaultFoldersAreCreatedButNotTheOnesAFileNames) {
    {
        CSysDataStore a(path);
        a.m_sysData.m_general.m_strVideoFolder = (dir / "elsewhere" / "v").string();
        a.m_sysData.m_general.m_strLogFolder = (dir / "elsewhere" / "l").string();
        ASSERT_TRUE(a.SaveOrLoad(true));
    }
    fs::remove_all(dir / "video_output");
    fs::remove_all(dir / "log");
    CSysDataStore b(path);
    ASSERT_TRUE(b.SaveOrLoad(false));
    for (const char* name : {"video_output", "snapshot_output", "log"})
        EXPECT_TRUE(fs::is_directory(dir / name));
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_EQ(b.m_sysData.m_general.m_strVideoFolder, (dir / "elsewhere" / "v").string());
}
}  // namespace
