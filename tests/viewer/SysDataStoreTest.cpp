#include "core/GeneralData.h"
#include "tests/viewer/ViewerTestDir.h"
#include "viewer/SysDataStore.h"

namespace fs = std::filesystem;
using kelview::CSysDataStore;

namespace {
class ViewerSettingsTest : public ViewerTestDir {};

TEST_F(ViewerSettingsTest, FirstStartKeepsDefaultsAndMakesTheFolders) {
    CSysDataStore store;
    EXPECT_EQ(store.m_strFilePath, (Dir() / "SysData.dat").string());
    EXPECT_EQ(store.SaveOrLoad(0), 1);
    const auto& g = store.m_sysData.m_General;
    EXPECT_EQ(store.m_sysData.m_nViewNumber, 1);
    EXPECT_EQ(g.m_nServerPort, 8099);
    EXPECT_EQ(g.m_bAddNewCameras, 1);
    EXPECT_EQ(g.m_nSnapshotMinFreeMB, 0);
    EXPECT_EQ(g.m_strCodecName, "Microsoft Video 1");
    for (const char* folder : {"video_output", "snapshot_output", "log"})
        EXPECT_TRUE(fs::is_directory(Dir() / folder));
}

TEST_F(ViewerSettingsTest, SaveThenLoadGivesBackEveryValue) {
    CSysDataStore a;
    a.m_sysData.m_nViewNumber = 14;
    a.m_sysData.m_nReserved1 = 77;
    a.m_sysData.m_tCreated = 0x1'2345'6789LL;
    a.m_sysData.m_vecCameraUrls = {"|http://10.0.0.2:8099/client?img=camera1.jpg", ""};
    a.m_sysData.m_General.m_strServerAddress = "10.0.0.2";
    a.m_sysData.m_General.m_strPassword = std::string(255, 'p');  // the first length needing 0xFF + 16 bits
    a.m_sysData.m_General.m_nFramesPerSecond = 4;
    a.m_sysData.m_General.m_nCycleSec9At1024 = 33;
    ASSERT_EQ(a.SaveOrLoad(1), 1);

    const std::vector<uint8_t> bytes = ReadBytes(a.m_strFilePath);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[0], 29);  // the signature's length byte
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 30), CSysDataStore::kSignature);

    CSysDataStore b;
    ASSERT_EQ(b.SaveOrLoad(0), 1);
    EXPECT_EQ(b.m_sysData.m_nViewNumber, 14);
    EXPECT_EQ(b.m_sysData.m_nReserved1, 77);
    EXPECT_EQ(b.m_sysData.m_tCreated, 0x1'2345'6789LL);
    EXPECT_EQ(b.m_sysData.m_vecCameraUrls, a.m_sysData.m_vecCameraUrls);
    EXPECT_EQ(b.m_sysData.m_General.m_strServerAddress, "10.0.0.2");
    EXPECT_EQ(b.m_sysData.m_General.m_strPassword, std::string(255, 'p'));
    EXPECT_EQ(b.m_sysData.m_General.m_nFramesPerSecond, 4);
    EXPECT_EQ(b.m_sysData.m_General.m_nCycleSec9At1024, 33);

    // Saving what was loaded reproduces the file byte for byte.
    ASSERT_EQ(b.SaveOrLoad(1), 1);
    EXPECT_EQ(ReadBytes(b.m_strFilePath), bytes);
}

// The viewer's options share kelvane's positions, not its names: kelvane's reader sees the
// viewer's first 54 items in its own fields, the port where kelvane keeps its welcome flag.
TEST_F(ViewerSettingsTest, GeneralOptionsLineUpWithKelvanesByPosition) {
    kelview::CGeneralData viewer;
    viewer.m_nVideoFreeSpaceMB = 18;
    viewer.m_nVideoMinFreeMB = 22;
    viewer.m_nCycleSec4V = 46;
    viewer.m_strLogFolder = "logs-here";
    viewer.m_nServerPort = 5454;
    viewer.m_strServerAddress = "beyond";
    CArchive out;
    out.Record(viewer);

    CArchive in(out.Bytes());
    ::CGeneralData kelvane;
    in.Record(kelvane);
    EXPECT_EQ(kelvane.m_nVideoMinFreeMB, 18);
    EXPECT_EQ(kelvane.m_nVideoDeleteBelowMB, 22);
    EXPECT_EQ(kelvane.m_nCycle4V, 46);
    EXPECT_EQ(kelvane.m_strLogFolder, "logs-here");
    EXPECT_EQ(kelvane.m_bWelcomeAtStart, 5454);
    std::string next;
    in.Str(next);  // kelvane's record ends exactly where the viewer's own items begin
    EXPECT_EQ(next, "beyond");
}

TEST_F(ViewerSettingsTest, ADamagedSignatureLoadsNothingAndIsKeptAsideOnSave) {
    CSysDataStore a;
    a.m_sysData.m_nViewNumber = 9;
    ASSERT_EQ(a.SaveOrLoad(1), 1);
    std::vector<uint8_t> bytes = ReadBytes(a.m_strFilePath);
    bytes[5] ^= 0x20;  // one character of the signature
    WriteBytes(a.m_strFilePath, bytes);

    CSysDataStore b;
    EXPECT_EQ(b.SaveOrLoad(0), 0);
    EXPECT_FALSE(b.LastError().empty());
    EXPECT_EQ(b.m_sysData.m_nViewNumber, 1);
    b.m_sysData.m_nViewNumber = 3;
    ASSERT_EQ(b.SaveOrLoad(1), 1);
    EXPECT_EQ(ReadBytes(a.m_strFilePath + ".bad"), bytes);
    CSysDataStore c;
    c.SaveOrLoad(0);
    EXPECT_EQ(c.m_sysData.m_nViewNumber, 3);
}

// A file cut inside the options: what was read stays, the rest keeps its defaults, and the damaged
// file is kept aside before the next save replaces it.
TEST_F(ViewerSettingsTest, CutFileKeepsWhatWasReadAndIsKeptAsideOnSave) {
    CSysDataStore a;
    a.m_sysData.m_nViewNumber = 7;
    a.m_sysData.m_General.m_bStartWithWindows = 1;
    a.m_sysData.m_General.m_nServerPort = 1234;
    ASSERT_EQ(a.SaveOrLoad(1), 1);
    std::vector<uint8_t> bytes = ReadBytes(a.m_strFilePath);
    bytes.resize(bytes.size() / 2);
    WriteBytes(a.m_strFilePath, bytes);

    CSysDataStore b;
    EXPECT_EQ(b.SaveOrLoad(0), 0);
    EXPECT_EQ(b.m_sysData.m_nViewNumber, 7);
    EXPECT_EQ(b.m_sysData.m_General.m_bStartWithWindows, 1);
    EXPECT_EQ(b.m_sysData.m_General.m_nServerPort, 8099);
    ASSERT_EQ(b.SaveOrLoad(1), 1);
    EXPECT_EQ(ReadBytes(b.m_strFilePath + ".bad"), bytes);
}

TEST_F(ViewerSettingsTest, UnwritableFolderFailsTheSave) {
    CSysDataStore a((Dir() / "missing-folder" / "SysData.dat").string());
    EXPECT_EQ(a.SaveOrLoad(1), 0);
    EXPECT_FALSE(a.LastError().empty());
}

// kelview has no log file: a load or save that fails is told on standard error, as kelvane's log
// tells it; one that works, or a first start without a file, says nothing.
TEST_F(ViewerSettingsTest, AFailedLoadOrSaveIsToldOnStandardError) {
    const std::string good = (Dir() / "SysData.dat").string();
    const std::string damaged = (Dir() / "damaged.dat").string();
    const std::string unwritable = (Dir() / "missing-folder" / "SysData.dat").string();
    {
        CSysDataStore seed(damaged);
        ASSERT_EQ(seed.SaveOrLoad(1), 1);
        std::vector<uint8_t> bytes = ReadBytes(damaged);
        bytes[5] ^= 0x20;
        WriteBytes(damaged, bytes);
    }
    const struct {
        std::string path;
        int save;
        std::string told;  // "" when nothing may be said
    } cases[] = {
        {good, 0, ""},  // no file yet
        {good, 1, ""},
        {good, 0, ""},
        {damaged, 0, "kelview: Loading the settings failed: "},
        {unwritable, 1, "kelview: Failed to save the settings file:" + unwritable + " ("},
    };
    for (const auto& c : cases) {
        CSysDataStore store(c.path);
        testing::internal::CaptureStderr();
        const int result = store.SaveOrLoad(c.save);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.told.empty() ? 1 : 0) << c.path << " " << c.save;
        if (c.told.empty()) {
            EXPECT_EQ(err, "") << c.path << " " << c.save;
        } else {
            EXPECT_EQ(err.rfind(c.told, 0), 0u) << err;
            EXPECT_NE(err.find(store.LastError()), std::string::npos) << err;
            EXPECT_FALSE(store.LastError().empty());
            EXPECT_EQ(err.back(), '\n');
        }
    }
}
}  // namespace

namespace {
// Settings files written by other tools may hold wide strings: 0xFF, the marker 0xFFFE, a length in
// characters, then 16-bit characters. They read as single-byte text.
TEST(ViewerArchive, WideStringsReadAsSingleByteText) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE, 0xFF, 3, 'a', 0, 0xE9, 0, 0x3A, 0x26, 2, 'o', 'k'};
    CArchive in(bytes);
    std::string wide, narrow;
    in.Str(wide);
    in.Str(narrow);
    EXPECT_EQ(wide, std::string("a\xE9?"));
    EXPECT_EQ(narrow, "ok");

    CArchive cut(std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 4, 'a', 0});
    std::string s;
    EXPECT_THROW(cut.Str(s), CArchiveException);
}
}  // namespace
