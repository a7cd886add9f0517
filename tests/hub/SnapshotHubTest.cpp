/*
 * Drives the hub's snapshot command with test cameras and checks the answer, the picture file, the
 * file name remembered per slot and the log lines. A test configures and starts the hub, changes
 * the snapshot settings directly in its store, then sends UWM_SNAPSHOT with a slot index. The
 * changed settings count from the next command on, so a table of cases can run against one running
 * hub. Tests that expect exact file names first fix the time zone and the clock, because the names
 * hold the time to the second.
 */
#include <QColor>
#include <QImage>
#include <atomic>
#include <climits>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>

#include "HubFixture.h"
#include "platform/app/Clock.h"
#include "platform/app/NewFile.h"
#include "tests/kit/ReadFile.h"
#include "ui/toolkit/SkinImageButton.h"

namespace fs = std::filesystem;

namespace {
class SnapshotHubTest : public HubFixture {
protected:
    // The test clock goes before the base teardown: one test's clock function refers to a local
    // variable, which no longer exists once the test body has returned.
    void TearDown() override {
        SetClockForTest({});
        HubFixture::TearDown();
    }
    // Starts with test cameras and waits until the first one's frames flow.
    void StartWithCameras(int n, const std::function<void(CCameraData&)>& edit = {}) {
        ConfigureTestCameras(n, edit);
        Start();
        ASSERT_EQ(hub->DeviceCount(), n);
        const Frame first = hub->m_deviceFrames.Latest(0);
        ASSERT_TRUE(WaitUntil([&] { return hub->m_deviceFrames.Latest(0).data != first.data; }));
    }
    // A reference into the running hub's store, so an assignment through it changes the live
    // setting.
    CGeneralData& General() { return hub->m_store.m_sysData.m_general; }
    int64_t Snap(int64_t slot) { return hub->SendMessage(UWM_SNAPSHOT, 0, slot); }
    // Counts every entry directly in the folder, leftovers and subfolders included. A missing
    // folder or a plain file counts as 0, where the directory iterator would throw.
    size_t FilesIn(const fs::path& folder) {
        if (!fs::is_directory(folder)) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    static QImage Load(const std::string& path) { return QImage(QString::fromStdString(path), "JPG"); }
    // The snapshot carries the caption's solid box at its top left corner.
    static bool CaptionBoxAtTopLeft(const QImage& shot) {
        // An image that did not load gives an invalid colour with red 0, which is 96 away from
        // 0x60, so the check fails as it should.
        const QColor c = shot.pixelColor(1, 1);
        // JPEG is lossy, so each channel may be off by 12: red 84 to 108, green and blue 4 to 28.
        return std::abs(c.red() - 0x60) <= 12 && std::abs(c.green() - 0x10) <= 12 &&
               std::abs(c.blue() - 0x10) <= 12;
    }
};

TEST_F(SnapshotHubTest, TheCommandWritesACaptionedJpegNamedByStyleAndAnswersDone) {
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here; the expected names are in UTC whatever the
    // machine's zone.
    tzset();
    SetClockForTest([] { return int64_t{1709622489}; });  // 2024-03-05 07:08:09
    // Size setting 3 gives 640 x 480, larger than the 320 x 240 capture, so a picture saved
    // unscaled would be noticed.
    StartWithCameras(2, [](CCameraData& cam) { cam.m_nSnapSize = 3; });
    const fs::path folder = General().m_strSnapshotFolder;

    // The number in front is the slot plus one: slot 1 gives "2-". YYMMDD still writes a
    // four-digit year, and MMDD leaves the year out. The three names differ, so none needs a
    // suffix and the folder ends with exactly three files.
    const struct {
        int slot;
        const char* style;
        const char* name;
    } cases[] = {
        {0, "YYMMDD-HHMMSS", "1-20240305-070809.jpg"},
        {1, "Lookwright-YYMMDD-HHMMSS", "2-Lookwright-20240305-070809.jpg"},
        {0, "MMDD-HHMMSS", "1-0305-070809.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        General().m_strSnapNameFormat = c.style;
        EXPECT_EQ(Snap(c.slot), kHubDone);
        const std::string path = (folder / c.name).string();
        EXPECT_EQ(hub->m_slotSnapshotFileName[static_cast<size_t>(c.slot)], path);
        const QImage shot = Load(path);
        EXPECT_EQ(shot.size(), QSize(640, 480)) << "the snapshot size, not the capture's 320 x 240";
        EXPECT_TRUE(CaptionBoxAtTopLeft(shot));
        EXPECT_TRUE(Logged("Grab the image to the file " + path));
    }
    EXPECT_EQ(FilesIn(folder), 3u) << "no temporary file stays behind";
}

// Two snapshots in one second, and the clock set back a minute onto seconds already used: every
// snapshot is a file of its own, and none already there is written again.
TEST_F(SnapshotHubTest, ARepeatedSecondGivesTheNextFreeNameAndReplacesNoPicture) {
    setenv("TZ", "UTC", 1);
    tzset();
    // Atomic, so the test can move the time while another thread reads the clock.
    std::atomic<int64_t> now{1709622489};  // 2024-03-05 07:08:09
    SetClockForTest([&] { return now.load(); });
    StartWithCameras(1);
    const fs::path folder = General().m_strSnapshotFolder;
    auto bytesOf = [](const std::string& path) { return ReadText(path); };

    // The rows build on each other and must keep their order. The fourth returns to 07:08:09,
    // where the plain name and "-1" are taken, so it gets "-2"; the fifth finds only the plain
    // 07:09:09 name taken and gets "-1".
    const struct {
        int64_t when;
        const char* name;
    } cases[] = {
        {1709622489, "1-20240305-070809.jpg"},   {1709622489, "1-20240305-070809-1.jpg"},
        {1709622549, "1-20240305-070909.jpg"},   {1709622489, "1-20240305-070809-2.jpg"},  // back 60 s
        {1709622549, "1-20240305-070909-1.jpg"},
    };
    // Holds each picture's bytes as read right after its snapshot.
    std::map<std::string, std::string> written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.when;
        ASSERT_EQ(Snap(0), kHubDone);
        const std::string path = (folder / c.name).string();
        EXPECT_EQ(hub->m_slotSnapshotFileName[0], path);
        EXPECT_TRUE(Logged("Grab the image to the file " + path));
        written[path] = bytesOf(path);
        EXPECT_FALSE(written[path].empty());
    }
    EXPECT_EQ(FilesIn(folder), std::size(cases));
    // Compared only after the last snapshot, since any later one could have overwritten an earlier
    // file. The plain == keeps the picture bytes out of a failure's output.
    for (const auto& [path, bytes] : written)
        EXPECT_TRUE(bytesOf(path) == bytes) << path << " was written again";
}

TEST_F(SnapshotHubTest, AFileThatCannotBeWrittenIsAnsweredAsFailed) {
    StartWithCameras(1);
    hub->show();
    auto* shot = Control<CSkinImageButton>(1076);
    ASSERT_NE(shot, nullptr);
    QTest::mouseClick(shot, Qt::LeftButton);
    EXPECT_TRUE(Logged("Take the snapshot for the camera - cam1 successfully."));
    const std::string saved = hub->m_slotSnapshotFileName[0];
    EXPECT_TRUE(fs::exists(saved));

    // A folder that is a plain file: its disk has room, yet nothing can be written there.
    const fs::path notAFolder = dir / "not-a-folder";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // folder setting points to it.
    std::ofstream(notAFolder) << "x";
    General().m_strSnapshotFolder = notAFolder.string();
    EXPECT_EQ(Snap(0), kHubRefused);
    EXPECT_EQ(hub->m_slotSnapshotFileName[0], "") << "the last picture name is cleared";
    // The same failure through the button, which adds a log line naming the camera.
    QTest::mouseClick(shot, Qt::LeftButton);
    EXPECT_TRUE(Logged("Take the snapshot for the camera - cam1 failed."));
    EXPECT_FALSE(Logged("Grab the image to the file " + notAFolder.string()));
}

// A failed snapshot said nothing of why. A folder that cannot be written is named once with the
// system's reason; a file of its own that fails says its error each time.
TEST_F(SnapshotHubTest, AFailedSnapshotLogsItsTrueCause) {
    setenv("TZ", "UTC", 1);
    tzset();
    SetClockForTest([] { return int64_t{1709622489}; });  // 2024-03-05 07:08:09
    StartWithCameras(1);
    const fs::path notAFolder = dir / "not-a-folder";
    std::ofstream(notAFolder) << "x";
    // This folder itself is writable; a directory standing at a file's path is what stops the
    // writing. The fixed clock makes the blocked name predictable.
    const fs::path blocked = dir / "blocked";
    // Folders at the picture's name and at every name it could take instead.
    for (int n = 0; n <= 1000; ++n)
        fs::create_directories(NumberedFileName((blocked / "1-20240305-070809.jpg").string(), n));
    // Counts the log lines that contain the text anywhere, so a cause can be given without the
    // rest of its line.
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    };
    const struct {
        const char* what;
        fs::path folder;
        std::string cause;
        int timesLogged;  // over two snapshots
    } cases[] = {
        {"a folder that is a file", notAFolder,
         "The folder " + notAFolder.string() + " cannot be written (Not a directory). Recordings, snapshots",
         1},
        {"a picture whose every name is taken", blocked,
         "Failed to save the snapshot file " + (blocked / "1-20240305-070809.jpg").string() +
             ": cannot write ",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        General().m_strSnapshotFolder = c.folder.string();
        EXPECT_EQ(Snap(0), kHubRefused);
        EXPECT_EQ(Snap(0), kHubRefused);
        EXPECT_EQ(count(c.cause), c.timesLogged);
    }
    EXPECT_EQ(count("Please run the setup program again"), 0);
}

TEST_F(SnapshotHubTest, ShortOfDiskSpaceRefusesWithTheMessage) {
    StartWithCameras(1);
    const std::string folder = General().m_strSnapshotFolder;
    // INT_MAX MB is 2199023254528 KB. With the check on, unknown free space refuses even at a
    // limit of 0, while -5 lets the snapshot through. The third row repeats the huge limit with
    // the check off, so only the switch explains its success.
    const struct {
        const char* what;
        int minFreeOn;
        int minFreeMB;
        std::string folder;
        int64_t answer;
        const char* log;
    } cases[] = {
        // The limit in KB passes 32 bits; the disk has less.
        {"limit above any disk", 1, INT_MAX, folder, kHubRefused,
         "Failed to snapshot because the free space is less than  2147483647 MB"},
        {"free space unknown", 1, 0, (dir / "gone").string(), kHubRefused,
         "Failed to snapshot because the free space is less than  0 MB"},
        {"check off", 0, INT_MAX, folder, kHubDone, nullptr},
        {"negative limit", 1, -5, folder, kHubDone, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        General().m_bSnapMinFree = c.minFreeOn;
        General().m_nSnapMinFreeMB = c.minFreeMB;
        General().m_strSnapshotFolder = c.folder;
        // The rows share a folder that fills up, so a refusal is checked against the count just
        // before it.
        const size_t before = FilesIn(c.folder);
        // A camera that has sent nothing new for a while is not snapped: it delivers first (a slow
        // build may hold its capture that long between the cases).
        ASSERT_TRUE(FramesTaken(1));
        EXPECT_EQ(Snap(0), c.answer);
        // A null log text marks the rows that must succeed.
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
            EXPECT_EQ(FilesIn(c.folder), before);
        } else {
            EXPECT_TRUE(fs::exists(hub->m_slotSnapshotFileName[0]));
        }
    }
}

TEST_F(SnapshotHubTest, NoCameraToSnapIsAnsweredAsFailed) {
    StartWithCameras(1);
    EXPECT_EQ(Snap(-1), kHubRefused);
    EXPECT_EQ(Snap(3), kHubRefused) << "an empty slot";
    EXPECT_EQ(FilesIn(General().m_strSnapshotFolder), 0u);
}

TEST_F(SnapshotHubTest, NoCameraAtAllIsAnsweredAsFailed) {
    // Started directly, because StartWithCameras waits for frames from slot 0 and none would come.
    Start();
    EXPECT_EQ(Snap(0), kHubRefused);
    EXPECT_EQ(Snap(-1), kHubRefused);
}
}  // namespace
