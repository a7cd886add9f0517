#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/SysDataStore.h"
#include "platform/app/Clock.h"

namespace fs = std::filesystem;

namespace {
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "SysData.dat").string();
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);  // the tree creates its folders there
        SetClockForTest([] { return int64_t{1700000000}; });
    }
    void TearDown() override {
        SetClockForTest({});
        unsetenv("KELVANE_PROGRAM_DIR");
        fs::remove_all(dir);
    }
    static std::vector<uint8_t> Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const std::string& p, const std::vector<uint8_t>& b) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    fs::path dir;
    std::string path;
};

TEST_F(StoreTest, FreshTreeBeginsWithTheSignatureAndRootDefaults) {
    CSysDataStore store(path);
    ASSERT_TRUE(store.SaveOrLoad(true));
    auto b = Read(path);
    std::vector<uint8_t> expect = {29};
    for (char c : std::string("SysData Manager - StoreObject")) expect.push_back(uint8_t(c));
    expect.push_back(0);                                    // reserved string
    expect.insert(expect.end(), 8, 0);                      // two reserved integers
    expect.insert(expect.end(), 16, 0);                     // four spare lists
    expect.insert(expect.end(), {1, 0, 0, 0, 1, 0, 0, 0});  // view mode, spare
    expect.insert(expect.end(), 8, 0);                      // fifth spare list, camera count
    ASSERT_GE(b.size(), expect.size());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), b.begin()));
}

TEST_F(StoreTest, SaveThenLoadGivesTheSameTree) {
    CSysDataStore a(path);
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
    ASSERT_TRUE(b.SaveOrLoad(true));
    EXPECT_EQ(Read(path), first);
}

TEST_F(StoreTest, MissingForeignAndSignatureOnlyFilesLeaveTheTree) {
    CSysDataStore none(path);
    none.m_sysData.m_nViewMode = 4;
    EXPECT_TRUE(none.SaveOrLoad(false));
    EXPECT_EQ(none.m_sysData.m_nViewMode, 4);

    std::vector<uint8_t> sigOnly = {29};
    for (char c : std::string("SysData Manager - StoreObject")) sigOnly.push_back(uint8_t(c));
    Write(path, sigOnly);
    EXPECT_TRUE(none.SaveOrLoad(false));
    EXPECT_EQ(none.m_sysData.m_nViewMode, 4);

    auto foreign = sigOnly;
    foreign[1] = 's';  // case differs
    foreign.insert(foreign.end(), 40, 0);
    Write(path, foreign);
    EXPECT_TRUE(none.SaveOrLoad(false));
    EXPECT_EQ(none.m_sysData.m_nViewMode, 4);
    EXPECT_FALSE(none.LoadedDamagedFile());
}

TEST_F(StoreTest, EveryTruncationLoadsAsDamagedAndIsKeptAside) {
    CSysDataStore a(path);
    a.m_sysData.m_spareList1 = {"one", "two"};
    a.m_sysData.m_nViewMode = 9;
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto full = Read(path);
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
    Write(path, damaged);
    CSysDataStore c(path);
    EXPECT_FALSE(c.SaveOrLoad(false));
    EXPECT_EQ(c.m_sysData.m_spareList1, (std::vector<std::string>{"one", "two"}));  // read before the cut
    ASSERT_TRUE(c.SaveOrLoad(true));
    EXPECT_EQ(Read(path + ".bad"), damaged);
    EXPECT_NE(Read(path), damaged);
}

TEST_F(StoreTest, ACutCameraListKeepsTheCamerasReadWhole) {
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
    ASSERT_EQ(full[first - 4], 3);
    std::vector<size_t> end;  // where each camera ends
    size_t at = first;
    for (const auto& cam : a.m_sysData.m_cameras) end.push_back(at += archived(cam).size());

    const struct {
        const char* what;
        size_t cut;
        bool hugeCount;
        size_t kept;
    } cases[] = {
        {"right after the count", first, false, 0},
        {"inside camera 1", first + 100, false, 0},
        {"where camera 2 starts", end[0], false, 1},
        {"inside camera 2", end[0] + (end[1] - end[0]) / 2, false, 1},
        {"one byte before camera 3 ends", end[2] - 1, false, 2},
        {"inside the record after the list", end[2] + 1, false, 3},
        {"a count of 2^31 - 1 with one camera", end[0], true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(c.cut));
        const uint8_t hugeCount[] = {0xFF, 0xFF, 0xFF, 0x7F};
        if (c.hugeCount) std::copy(std::begin(hugeCount), std::end(hugeCount), cut.begin() + first - 4);
        Write(path, cut);
        fs::remove(path + ".bad");

        CSysDataStore b(path);
        EXPECT_FALSE(b.SaveOrLoad(false));
        EXPECT_TRUE(b.LoadedDamagedFile());
        ASSERT_EQ(b.m_sysData.m_cameras.size(), c.kept);
        for (size_t i = 0; i < c.kept; ++i)
            EXPECT_EQ(archived(b.m_sysData.m_cameras[i]), archived(a.m_sysData.m_cameras[i])) << i;
        EXPECT_EQ(b.m_sysData.m_timePeriodStart, 1700000000);

        ASSERT_TRUE(b.SaveOrLoad(true));
        EXPECT_EQ(Read(path + ".bad"), cut);
        CSysDataStore again(path);
        EXPECT_TRUE(again.SaveOrLoad(false));
        EXPECT_EQ(again.m_sysData.m_cameras.size(), c.kept);
    }
}

TEST_F(StoreTest, FailedSaveReportsFailureAndLeavesTheOldFile) {
    CSysDataStore a(path);
    ASSERT_TRUE(a.SaveOrLoad(true));
    const auto before = Read(path);
    // A folder where the temporary file must go makes the save fail even for root.
    fs::create_directory(path + ".tmp");
    a.m_sysData.m_nViewMode = 12;
    EXPECT_FALSE(a.SaveOrLoad(true));
    EXPECT_FALSE(a.LastError().empty());
    EXPECT_EQ(Read(path), before);

    // A save into a folder that does not exist fails too.
    CSysDataStore gone((dir / "missing" / "SysData.dat").string());
    EXPECT_FALSE(gone.SaveOrLoad(true));
}
}  // namespace
