/*
 * Checks how CSysDataStore writes its settings tree to one file and reads it back, down to byte
 * offsets, and what it does when that file is missing, cut, altered or cannot be written.
 * SaveOrLoad(true) saves and SaveOrLoad(false) loads; the tests then look at both the tree in
 * m_sysData and the raw bytes on disk. The damage tests share one path: save a good file, put
 * altered bytes in its place, load them into a new store, save again, and compare the .bad copy
 * with the altered bytes. The fixture's clock must be fixed before a store is built, because a
 * default in the tree comes from it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/SysDataStore.h"
#include "platform/app/Clock.h"
#include "tests/kit/FileSizeLimit.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WriterProcess.h"

namespace fs = std::filesystem;

namespace {
// GoogleTest constructs a new fixture for every test, so the members below start afresh each time
// and no settings file is carried over through them.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
        path = (dir / "SysData.dat").string();
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);  // the tree creates its folders there
        // A store built from here on gets 1700000000 as its default m_timePeriodStart, which lets
        // the camera test tell a default from a value read from the file.
        SetClockForTest([] { return int64_t{1700000000}; });
    }
    void TearDown() override {
        // The clock and the environment variable belong to the process, not to the fixture, so
        // without this reset they would reach whichever test runs next.
        SetClockForTest({});
        unsetenv("KELVANE_PROGRAM_DIR");
    }
    static std::vector<uint8_t> Read(const std::string& p) { return ReadBytes(p); }
    // Truncates a file that is already there instead of replacing it, so its mode bits stay as
    // they were; the permission test relies on that. An empty vector leaves a file of zero bytes.
    static void Write(const std::string& p, const std::vector<uint8_t>& b) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    TempFolder temp{"kv-store"};
    fs::path dir;
    std::string path;
};

// Pins the layout itself, which a round trip cannot do: a save and a load that changed together
// would still agree. The expected start is 30 + 1 + 8 + 16 + 8 + 8 = 71 bytes; whatever follows is
// not compared here.
TEST_F(StoreTest, FreshTreeBeginsWithTheSignatureAndRootDefaults) {
    CSysDataStore store(path);
    ASSERT_TRUE(store.SaveOrLoad(true));
    auto b = Read(path);
    // A string is stored as its length and then its characters, without a terminator; the
    // signature has 29 of them and so takes 30 bytes.
    std::vector<uint8_t> expect = {29};
    for (char c : std::string("SysData Manager - StoreObject")) expect.push_back(uint8_t(c));
    expect.push_back(0);                                    // reserved string
    expect.insert(expect.end(), 8, 0);                      // two reserved integers
    expect.insert(expect.end(), 16, 0);                     // four spare lists
    expect.insert(expect.end(), {1, 0, 0, 0, 1, 0, 0, 0});  // view mode, spare
    expect.insert(expect.end(), 8, 0);                      // fifth spare list, camera count
    // std::equal walks the whole expected range, so a shorter file must end the test here or the
    // comparison would read past the end of b.
    ASSERT_GE(b.size(), expect.size());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), b.begin()));
}

TEST_F(StoreTest, SaveThenLoadGivesTheSameTree) {
    CSysDataStore a(path);
    // The values sit at edges of the format: 300 characters do not fit a one-byte length, the
    // integers cover a negative and the largest one, and the list has an empty string between two
    // others.
    a.m_sysData.m_strReserved = std::string(300, 'r');
    a.m_sysData.m_nReserved1 = -5;
    a.m_sysData.m_nReserved2 = INT32_MAX;
    a.m_sysData.m_spareList3 = {"x", "", "yz"};
    a.m_sysData.m_nViewMode = 7;
    a.m_sysData.m_timePeriodStart = -1;
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto first = Read(path);
    CSysDataStore b(path);
    ASSERT_TRUE(b.SaveOrLoad(false));
    EXPECT_EQ(b.m_sysData.m_strReserved, a.m_sysData.m_strReserved);
    EXPECT_EQ(b.m_sysData.m_nReserved1, -5);
    EXPECT_EQ(b.m_sysData.m_nReserved2, INT32_MAX);
    EXPECT_EQ(b.m_sysData.m_spareList3, a.m_sysData.m_spareList3);
    EXPECT_EQ(b.m_sysData.m_nViewMode, 7);
    EXPECT_EQ(b.m_sysData.m_timePeriodStart, -1);
    // Saving what was loaded must give the same bytes again, which also covers the fields that
    // have no check of their own above.
    ASSERT_TRUE(b.SaveOrLoad(true));
    EXPECT_EQ(Read(path), first);
}

TEST_F(StoreTest, MissingAndEmptyFilesLeaveTheTree) {
    CSysDataStore none(path);
    // 4 differs from the default view mode of 1, so a load that reset the tree would show. Neither
    // a missing file nor one of zero bytes counts as damage: both loads return true and report no
    // error.
    none.m_sysData.m_nViewMode = 4;
    EXPECT_TRUE(none.SaveOrLoad(false));
    Write(path, {});
    EXPECT_TRUE(none.SaveOrLoad(false));
    EXPECT_EQ(none.m_sysData.m_nViewMode, 4);
    EXPECT_FALSE(none.LoadedDamagedFile());
    EXPECT_EQ(none.LoadError(), "");
}

// A damaged leading string used to pass for a foreign file: nothing loaded, nothing kept, and the
// next save replaced every setting with defaults.
TEST_F(StoreTest, ADamagedSignatureLoadsNothingAndIsKeptAsideBeforeTheNextSave) {
    CSysDataStore a(path);
    a.m_sysData.m_nViewMode = 9;
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto good = Read(path);
    // Each case starts from a copy of the good file, so it carries exactly one kind of damage.
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a bit of the length",
         [&] {
             auto b = good;
             // Turns the length 29 into 28, so the string read is one character short and all that
             // follows is shifted by a byte.
             b[0] ^= 0x01;
             return b;
         }()},
        {"a bit of a character",
         [&] {
             auto b = good;
             // Byte 5 is the first 'a' of "SysData", after the length byte and "SysD"; flipping
             // 0x20 makes it 'A'. The signature is therefore compared with regard to case.
             b[5] ^= 0x20;
             return b;
         }()},
        {"a length past the end",
         [&] {
             auto b = good;
             b[0] = 0xFF;
             return b;
         }()},
        {"the signature alone", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
    };
    for (const Case& c : cases) {
        Write(path, c.bytes);
        // A copy left by the case before would otherwise be there when this one looks for its own.
        fs::remove(path + ".bad");
        CSysDataStore b(path);
        // The file holds 9 and the default is 1, so finding 4 after the load proves that the tree
        // was neither filled from the file nor reset.
        b.m_sysData.m_nViewMode = 4;
        EXPECT_FALSE(b.SaveOrLoad(false)) << c.name;
        EXPECT_TRUE(b.LoadedDamagedFile()) << c.name;
        EXPECT_NE(b.LoadError(), "") << c.name;
        EXPECT_EQ(b.m_sysData.m_nViewMode, 4) << c.name;
        ASSERT_TRUE(b.SaveOrLoad(true)) << c.name;
        EXPECT_EQ(Read(path + ".bad"), c.bytes) << c.name;
        EXPECT_NE(b.LoadError(), "") << "a save keeps the reason for the start-up log";
    }
}

TEST_F(StoreTest, TheFileIsSavedForItsOwnerOnlyUnlessStricterAlready) {
    auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // The mask drops the file type and keeps the permission bits together with the set-id and
        // sticky bits.
        return st.st_mode & 07777;
    };
    CSysDataStore a(path);
    ASSERT_TRUE(a.SaveOrLoad(true));
    EXPECT_EQ(mode(path), 0600u);
    struct Case {
        // The mode after a save is the mode before it limited to 0600: 0640 & 0600 gives 0600,
        // while 0400 stays 0400. The last but one case also requires that a file its owner may not
        // write can still be saved over.
        mode_t before, after;
    } cases[] = {{0644, 0600}, {0666, 0600}, {0640, 0600}, {0400, 0400}, {0600, 0600}};
    for (const Case& c : cases) {
        ::chmod(path.c_str(), c.before);
        ASSERT_TRUE(a.SaveOrLoad(true)) << std::oct << c.before;
        EXPECT_EQ(mode(path), c.after) << std::oct << c.before;
    }
    // The damaged file kept aside holds the same passwords.
    ::chmod(path.c_str(), 0644);
    // The file keeps the 0644 set just above, so a copy that simply took over its mode would be
    // readable by everyone.
    Write(path, {1, 2, 3});
    CSysDataStore b(path);
    EXPECT_FALSE(b.SaveOrLoad(false));
    ASSERT_TRUE(b.SaveOrLoad(true));
    EXPECT_EQ(mode(path + ".bad"), 0600u);
}

TEST_F(StoreTest, EveryTruncationLoadsAsDamagedAndIsKeptAside) {
    CSysDataStore a(path);
    a.m_sysData.m_spareList1 = {"one", "two"};
    a.m_sysData.m_nViewMode = 9;
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto full = Read(path);
    // Starts at 31 because a file of exactly the 30 signature bytes is a case of the signature
    // test. The last cut lacks a single byte, so even damage at the very end has to be noticed.
    for (size_t cut = 31; cut < full.size(); ++cut) {
        Write(path, std::vector<uint8_t>(full.begin(), full.begin() + cut));
        CSysDataStore b(path);
        EXPECT_FALSE(b.SaveOrLoad(false)) << cut;
        EXPECT_TRUE(b.LoadedDamagedFile());
        EXPECT_FALSE(b.LastError().empty());
    }
    // The damaged file survives as .bad when the next save replaces it.
    const auto damaged =
        std::vector<uint8_t>(full.begin(), full.begin() + 55);  // inside the third spare list
    // 30 signature bytes, 1 for the empty string, 8 for two integers, then 4 + 4 + 4 for the first
    // list with "one" and "two" make 51; the second list's count brings it to 55. The first list
    // is thus whole and must survive the load.
    Write(path, damaged);
    CSysDataStore c(path);
    EXPECT_FALSE(c.SaveOrLoad(false));
    EXPECT_EQ(c.m_sysData.m_spareList1, (std::vector<std::string>{"one", "two"}));  // read before the cut
    ASSERT_TRUE(c.SaveOrLoad(true));
    EXPECT_EQ(Read(path + ".bad"), damaged);
    EXPECT_NE(Read(path), damaged);
}

TEST_F(StoreTest, ACutCameraListKeepsTheCamerasRead) {
    // Turns a camera into its archived bytes, which gives both its size in the file and a way to
    // compare two cameras by every field that Fields writes. It takes a copy, so the cameras in
    // the trees are not touched.
    auto archived = [](CCameraData cam) {
        CArchive ar;
        cam.Fields(ar);
        return ar.Bytes();
    };
    CSysDataStore a(path);
    for (const char* name : {"front door", "yard", "garage with a longer name"}) {
        CCameraData cam;
        cam.m_strName = name;
        cam.m_strDevicePath = std::string("/dev/video-") + name;
        cam.m_schedulerEvents = {"2024-01-01|08:00|Fire Sound Alert|Ready"};
        a.m_sysData.m_cameras.push_back(cam);
    }
    a.m_sysData.m_timePeriodStart = 12345;  // after the list: must keep its default on a cut load
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto full = Read(path);
    // Signature, empty string, two integers, four empty lists, two integers, empty list, count.
    const size_t first = 30 + 1 + 8 + 16 + 8 + 4 + 4;
    // Guards the offset sum: if a field were added before the cameras, the low byte of the count
    // would most likely not be found here, and the cuts below would fall in the wrong places.
    ASSERT_EQ(full[first - 4], 3);
    std::vector<size_t> end;  // where each camera ends
    size_t at = first;
    // A running sum: end[0] is 71 plus the size of camera 1, and each later entry adds the next
    // camera, so end[i] is also where camera i + 1, counted from zero, begins.
    for (const auto& cam : a.m_sysData.m_cameras) end.push_back(at += archived(cam).size());

    // A camera counts as kept once some of its bytes were there to read. Cutting at end[0] keeps 1
    // camera, whole; cutting halfway through the second keeps 2, of which 1 is whole.
    const struct {
        const char* what;
        size_t cut;
        bool hugeCount;
        size_t kept;
        size_t whole;  // of the kept, the last may be cut: its fields read, the rest defaults
    } cases[] = {
        {"right after the count", first, false, 0, 0},
        {"inside camera 1", first + 100, false, 1, 0},
        {"where camera 2 starts", end[0], false, 1, 1},
        {"inside camera 2", end[0] + (end[1] - end[0]) / 2, false, 2, 1},
        {"one byte before camera 3 ends", end[2] - 1, false, 3, 2},
        {"inside the record after the list", end[2] + 1, false, 3, 3},
        {"a count of 2^31 - 1 with one camera", end[0], true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(c.cut));
        // Little-endian for 2147483647. The load has to stop where the bytes run out and keep the
        // one camera present, whatever the count promises.
        const uint8_t hugeCount[] = {0xFF, 0xFF, 0xFF, 0x7F};
        if (c.hugeCount) std::copy(std::begin(hugeCount), std::end(hugeCount), cut.begin() + first - 4);
        Write(path, cut);
        fs::remove(path + ".bad");

        CSysDataStore b(path);
        EXPECT_FALSE(b.SaveOrLoad(false));
        EXPECT_TRUE(b.LoadedDamagedFile());
        ASSERT_EQ(b.m_sysData.m_cameras.size(), c.kept);
        for (size_t i = 0; i < c.whole; ++i)
            EXPECT_EQ(archived(b.m_sysData.m_cameras[i]), archived(a.m_sysData.m_cameras[i])) << i;
        // With 2 kept and 1 whole, back() is the partly read camera at index 1. Only its name is
        // compared, since the cuts used here all fall after the name.
        if (c.kept > c.whole) {
            EXPECT_EQ(b.m_sysData.m_cameras.back().m_strName, a.m_sysData.m_cameras[c.whole].m_strName);
        }
        EXPECT_EQ(b.m_sysData.m_timePeriodStart, 1700000000);

        ASSERT_TRUE(b.SaveOrLoad(true));
        EXPECT_EQ(Read(path + ".bad"), cut);
        // The save has written the shortened list as a complete file, so this load succeeds, with
        // the partly read camera still among those kept.
        CSysDataStore again(path);
        EXPECT_TRUE(again.SaveOrLoad(false));
        EXPECT_EQ(again.m_sysData.m_cameras.size(), c.kept);
    }
}

TEST_F(StoreTest, FailedSaveReportsFailureAndLeavesTheOldFile) {
    CSysDataStore a(path);
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto before = Read(path);
    a.m_sysData.m_nViewMode = 12;
    {
        // The file is longer than 71 bytes, so a limit of 16 stops the save partway. The limit
        // applies to this block only, which leaves the failure further down to the missing folder
        // alone.
        const FileSizeLimit full(16);  // a disk that fills during the save, even for root
        EXPECT_FALSE(a.SaveOrLoad(true));
    }
    EXPECT_FALSE(a.LastError().empty());
    EXPECT_EQ(Read(path), before);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path() << " left";

    // A save into a folder that does not exist fails too.
    CSysDataStore gone((dir / "missing" / "SysData.dat").string());
    EXPECT_FALSE(gone.SaveOrLoad(true));
}

// Saving after a damaged load never depends on the damaged file still being there, and what
// happened to the copy aside is told as it happened.
TEST_F(StoreTest, ADamagedFileIsKeptAsideFromWhatWasLoaded) {
    CSysDataStore a(path);
    a.m_sysData.m_nViewMode = 7;
    ASSERT_TRUE(a.SaveOrLoad(true));
    auto damaged = Read(path);
    damaged.resize(damaged.size() - 3);

    // The damaged bytes may be overwritten only if a copy exists or the file is gone anyway. So
    // saves is false in just one case: the copy failed and the damaged file is still the only one.
    struct Case {
        const char* name;
        bool badIsAFolder;   // the copy aside cannot be written
        bool removeDamaged;  // the damaged file vanishes while the program runs
        bool kept;           // .bad holds the damaged bytes
        bool saves;          // the next save writes the settings file
    } cases[] = {
        {"copy kept, file vanishes", false, true, true, true},
        {"copy kept, file stays", false, false, true, true},
        {"copy fails, file stays: not saved over", true, false, false, false},
        {"copy fails, file vanishes: nothing left to lose", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all rather than remove, because an earlier case may have left a folder with
        // something in it under this name.
        fs::remove_all(path + ".bad");
        Write(path, damaged);
        // A folder cannot be opened as a file for writing, and the entry inside keeps a plain
        // remove from clearing it out of the way.
        if (c.badIsAFolder) fs::create_directories(path + ".bad/x");
        CSysDataStore b(path);
        EXPECT_FALSE(b.SaveOrLoad(false));
        EXPECT_TRUE(b.LoadedDamagedFile());
        // Checked before any save: the copy is made during the load, which is why the damaged file
        // may vanish afterwards without loss.
        EXPECT_EQ(b.KeptDamagedFile(), c.kept);
        EXPECT_EQ(b.KeepError().empty(), c.kept) << b.KeepError();
        if (c.kept) {
            EXPECT_EQ(Read(path + ".bad"), damaged);
        }
        if (c.removeDamaged) fs::remove(path);

        b.m_sysData.m_nViewMode = 11;
        EXPECT_EQ(b.SaveOrLoad(true), c.saves) << b.LastError();
        CSysDataStore reread(path);
        if (c.saves) {
            EXPECT_TRUE(reread.SaveOrLoad(false));
            EXPECT_EQ(reread.m_sysData.m_nViewMode, 11);
        } else {
            // The refused save must leave the damaged bytes untouched, and its error has to name
            // the copy that could not be made.
            EXPECT_EQ(Read(path), damaged);
            EXPECT_NE(b.LastError().find("SysData.dat.bad"), std::string::npos) << b.LastError();
        }
        if (c.kept) {
            EXPECT_EQ(Read(path + ".bad"), damaged) << "a later save keeps the copy";
        }
    }
}

// A save cut by a crash leaves its temporary file, an older build its unhidden one; the next
// run's load clears them, and the file itself loads as it was.
TEST_F(StoreTest, LoadingClearsWhatACutSaveLeftBehind) {
    CSysDataStore saved(path);
    saved.m_sysData.m_strReserved = "kept";
    ASSERT_TRUE(saved.SaveOrLoad(true));
    Write((dir / ".SysData.dat.tmp").string(), {1, 2, 3});
    Write((dir / "SysData.dat.tmp").string(), {1, 2, 3});
    CSysDataStore loaded(path);
    ASSERT_TRUE(loaded.SaveOrLoad(false));
    EXPECT_EQ(loaded.m_sysData.m_strReserved, "kept");
    EXPECT_FALSE(fs::exists(dir / ".SysData.dat.tmp"));
    EXPECT_FALSE(fs::exists(dir / "SysData.dat.tmp"));
    ASSERT_TRUE(loaded.SaveOrLoad(true));
    EXPECT_EQ(std::vector<std::string>{"SysData.dat"}, [&] {
        // Only regular files are listed, as the tree may have created folders of its own beside
        // the settings file.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) names.push_back(e.path().filename());
        return names;
    }());
}

// A second program on the same folder loads the file while the first is saving it: the first
// one's save goes through, and the file is the one it saved.
TEST_F(StoreTest, ALoadLeavesTheSaveAnotherProcessIsWriting) {
    CSysDataStore first(path);
    first.m_sysData.m_strReserved = "saved at the first one's exit";
    ASSERT_TRUE(first.SaveOrLoad(true));
    const std::vector<uint8_t> whole = Read(path);
    // With the file gone, the writer's temporary file is the only place the contents exist. The
    // last load can therefore succeed with the right text only if that file survived the second
    // store's load.
    fs::remove(path);

    WriterProcess saving(path, std::string(whole.begin(), whole.end()));
    ASSERT_FALSE(saving.TempPath().empty());
    // The counterpart of the test before: a leftover temporary file is cleared by a load, but one
    // that another process is still writing must stay, or Place would have nothing to put in
    // position.
    CSysDataStore second(path);
    ASSERT_TRUE(second.SaveOrLoad(false));
    ASSERT_TRUE(saving.Place());
    CSysDataStore after(path);
    ASSERT_TRUE(after.SaveOrLoad(false));
    EXPECT_EQ(after.m_sysData.m_strReserved, "saved at the first one's exit");
}

TEST_F(StoreTest, TheBackupScheduleIsSavedAndLoaded) {
    struct Case {
        int kind, hourlyMinute, dailyHour, dailyMinute, weekDay, weeklyHour, weeklyMinute;
    } cases[] = {
        {0, 45, 0, 0, 0, 0, 0},   // every hour at :45
        {1, 0, 23, 59, 0, 0, 0},  // every day at 23:59
        {2, 0, 0, 0, 6, 7, 30},   // Saturdays at 07:30
        {1, 59, 1, 2, 3, 4, 5},   // the fields of the other kinds are kept too
    };
    for (const Case& c : cases) {
        CSysDataStore a(path);
        auto& b = a.m_sysData.m_backup;
        b.m_strDestFolder = "/backups";
        b.m_nKind = c.kind;
        b.m_nHourlyMinute = c.hourlyMinute;
        b.m_nDailyHour = c.dailyHour;
        b.m_nDailyMinute = c.dailyMinute;
        b.m_nWeekDay = c.weekDay;
        b.m_nWeeklyHour = c.weeklyHour;
        b.m_nWeeklyMinute = c.weeklyMinute;
        ASSERT_TRUE(a.SaveOrLoad(true));
        // The backup record ends the file: destination, kind, at-exit flag, then the schedule.
        const auto bytes = Read(path);
        // Counted from the end, so the offset does not depend on the length of the destination
        // folder or of anything before it.
        const size_t at = bytes.size() - 15 * 4;  // the kind: the first of the 15 integers
        // Reads the i-th little-endian integer of the record. The top byte is cast first, because
        // shifting it as a signed int could run into the sign bit.
        auto int32At = [&](size_t i) {
            return static_cast<int32_t>(bytes[at + 4 * i] | bytes[at + 4 * i + 1] << 8 |
                                        bytes[at + 4 * i + 2] << 16 |
                                        static_cast<uint32_t>(bytes[at + 4 * i + 3]) << 24);
        };
        // Index 1, the at-exit flag, is skipped. In the first case the 45 must lie at index 2,
        // bytes at + 8 to at + 11. The load below could not show two fields swapped alike in
        // saving and loading.
        EXPECT_EQ(int32At(0), c.kind);
        EXPECT_EQ(int32At(2), c.hourlyMinute);
        EXPECT_EQ(int32At(3), c.dailyHour);
        EXPECT_EQ(int32At(4), c.dailyMinute);

        CSysDataStore loaded(path);
        ASSERT_TRUE(loaded.SaveOrLoad(false));
        const auto& l = loaded.m_sysData.m_backup;
        EXPECT_EQ(l.m_nKind, c.kind);
        EXPECT_EQ(l.m_nHourlyMinute, c.hourlyMinute);
        EXPECT_EQ(l.m_nDailyHour, c.dailyHour);
        EXPECT_EQ(l.m_nDailyMinute, c.dailyMinute);
        EXPECT_EQ(l.m_nWeekDay, c.weekDay);
        EXPECT_EQ(l.m_nWeeklyHour, c.weeklyHour);
        EXPECT_EQ(l.m_nWeeklyMinute, c.weeklyMinute);
    }
}
}  // namespace
