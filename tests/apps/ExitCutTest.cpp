// Runs of the station cut short while it records: two signals in quick succession, a kill. The
// settings and the recordings survive, and what the cut left is finished by the next start.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestPatternCamera.h"
#include "tests/peers/FfProbe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ExitCut : public ::testing::Test {
protected:
    static constexpr int kCameras = 4;

    void SetUp() override {
        StageProgramFolder(prog);
        fs::create_directories(root / "run");
        env = {{"KELVANE_PROGRAM_DIR", prog.string()},
               {"XDG_RUNTIME_DIR", (root / "run").string()},
               {"KELVANE_TEST_CAMERAS", std::to_string(kCameras)},
               // Large pictures: a merge then copies for long enough that the second signal cuts it.
               {"KELVANE_TEST_CAMERAS_SIZE", "1280x720"},
               {"KELVANE_AUTO_ANSWER", "ok"}};
        setenv("KELVANE_PROGRAM_DIR", prog.c_str(), 1);  // the records name their folders in it
        CSysDataStore store((prog / "SysData.dat").string());
        for (int n = 1; n <= kCameras; ++n) {
            CCameraData cam = TestPatternCamera(n);
            // A scheduled clip from the first minute of the run, with its cached seconds merged in
            // front when it ends.
            cam.m_strCodecName = "Motion JPEG";
            cam.m_fccHandler = static_cast<int32_t>(MakeFourCC("MJPG"));
            cam.m_bSchedulerOn = 1;
            cam.m_schedulerEvents = ClipEntries();
            cam.m_alertType.m_nClipSeconds = 3600;
            cam.m_bCacheForScheduler = 1;
            cam.m_nPreEventSeconds = 5;
            cam.m_bMotionAlerts = 0;
            store.m_sysData.m_cameras.push_back(cam);
        }
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        store.m_sysData.m_general.m_bAlertsOnAtStart = 1;
        videos = store.m_sysData.m_general.m_strVideoFolder;
        EXPECT_TRUE(store.SaveOrLoad(true));
        unsetenv("KELVANE_PROGRAM_DIR");
    }

    // Clip entries for this minute and the next few, so the first one due starts the clip.
    static std::vector<std::string> ClipEntries() {
        std::vector<std::string> entries;
        for (int m = 0; m < 4; ++m) {
            const std::time_t t = std::time(nullptr) + 60 * m;
            std::tm local{};
            localtime_r(&t, &local);
            char entry[64];
            std::snprintf(entry, sizeof entry, "%04d-%02d-%02d|%02d:%02d|Fire Video Alert|Ready",
                          local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
            entries.push_back(entry);
        }
        return entries;
    }
    std::unique_ptr<ProgramRun> Start(const std::string& tag) {
        return std::make_unique<ProgramRun>("kelvane", env, (root / (tag + ".err")).string());
    }
    bool LockHeld() const {
        const int fd = ::open((root / "run" / "Quarvel Pendravel 10.1.lock").c_str(), O_RDWR);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    std::vector<fs::path> Videos() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(videos, ec))
            if (e.path().extension() == ".avi") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The files of the merges an exit cut short: each is written beside its clip as "<clip>H.avi" and
    // named by its note "<clip>H.job" in the cache folder, and the next start finishes it into its clip.
    std::vector<fs::path> CutMergeFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(prog / "Cache", ec))
            if (e.path().extension() == ".job") files.push_back(videos / e.path().stem().concat(".avi"));
        return files;
    }
    // A clip per camera, each with frames past its first header refresh.
    bool Recording(uintmax_t bytes = 600000) const {
        const auto files = Videos();
        return files.size() >= kCameras && std::all_of(files.begin(), files.end(), [&](const fs::path& f) {
                   std::error_code ec;
                   return fs::file_size(f, ec) > bytes;
               });
    }
    std::string LogText() const {
        std::string log;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(prog / "log", ec)) {
            log += ReadText(e.path());
        }
        return log;
    }
    std::pair<ino_t, int64_t> SettingsStamp() const {
        struct stat st {};
        if (::stat((prog / "SysData.dat").c_str(), &st) != 0) return {0, 0};
        return {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    }
    // The file has its index, and ffprobe reads as many frames as its headers give.
    static void ExpectFinished(const fs::path& file) {
        SCOPED_TRACE(file.string());
        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(file.string(), &error)) << error;
        const auto probe = peers::ProbeEntries(
            file.string(), "-count_packets -show_entries stream=nb_read_packets,nb_frames");
        EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
        EXPECT_EQ(probe.at("nb_frames"), std::to_string(reader.MainHeader().totalFrames));
        EXPECT_EQ(probe.at("nb_read_packets"), std::to_string(reader.Index().size()));
        EXPECT_GT(reader.Index().size(), 0u);
    }
    static size_t Frames(const fs::path& file) {
        AviReader reader;
        return reader.Open(file.string()) ? reader.Index().size() : 0;
    }

    TempFolder temp{"kv-exitcut"};
    fs::path root = temp.Path();
    fs::path prog = root / "prog";
    std::string videos;
    std::map<std::string, std::string> env;
};

// A second SIGTERM a moment after the first came before the exit had saved or finished anything:
// the settings kept the last run's and every recording was left without its index.
TEST_F(ExitCut, TwoSigtermsInQuickSuccessionStillSaveAndFinishEverything) {
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return Recording(8000000); }, 180s)) << run->Stderr() << LogText();
    const auto before = SettingsStamp();
    run->Signal(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !run->SignalPending(SIGTERM); }, 10s));
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(60s), 0) << run->Stderr();
    EXPECT_NE(SettingsStamp(), before) << "saved at exit";
    const auto working = CutMergeFiles();
    std::vector<fs::path> files;
    for (const fs::path& file : Videos())
        if (std::find(working.begin(), working.end(), file) == working.end()) files.push_back(file);
    ASSERT_GE(files.size(), size_t{kCameras});
    for (const fs::path& file : files) ExpectFinished(file);
    const std::string log = LogText();
    EXPECT_NE(log.find("Exits ***"), std::string::npos) << log;

    // The merges the second signal cut (their notes left in the cache folder; on a fast disk they
    // may all have ended before it) are done by the next start, each clip with its cached seconds
    // in front, as the exit would have made it.
    const auto notes = [&] {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(prog / "Cache", ec)) n += e.path().extension() == ".job";
        return n;
    };
    const size_t cut = notes();
    std::map<fs::path, size_t> frames;
    for (const fs::path& file : files) frames[file] = Frames(file);
    auto next = Start("next");
    ASSERT_TRUE(WaitUntil(
        [&] { return LockHeld() && LogText().find("Starts ***", log.size()) != std::string::npos; }, 60s));
    next->Signal(SIGTERM);
    ASSERT_EQ(next->Wait(60s), 0) << next->Stderr();
    const std::string later = LogText().substr(log.size());
    size_t done = 0;
    for (size_t at = later.find("that the last run cut short is finished."); at != std::string::npos;
         at = later.find("that the last run cut short is finished.", at + 1))
        ++done;
    EXPECT_NE(log.find("The exit was asked for again; the program ends without waiting for"),
              std::string::npos)
        << log;
    EXPECT_EQ(done, cut) << later;
    EXPECT_EQ(notes(), 0u);
    for (const fs::path& file : working) EXPECT_FALSE(fs::exists(file)) << file << " is left beside its clip";
    for (const auto& [file, count] : frames) {
        ExpectFinished(file);
        EXPECT_GE(Frames(file), count) << file;
    }
}

// A kill leaves every recording without its index and with headers up to two seconds behind; the
// next start finishes them with their true length and says so.
TEST_F(ExitCut, AKillNineLeavesRecordingsTheNextStartFinishes) {
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return Recording(); }, 90s)) << run->Stderr() << LogText();
    run->Signal(SIGKILL);
    ASSERT_EQ(run->Wait(10s), 128 + SIGKILL);
    const auto files = Videos();
    ASSERT_GE(files.size(), size_t{kCameras});
    for (const fs::path& file : files) {
        AviReader reader;
        EXPECT_FALSE(reader.Open(file.string())) << file << " has an index already";
    }
    const std::string log = LogText();

    auto next = Start("next");
    ASSERT_TRUE(WaitUntil(
        [&] { return LockHeld() && LogText().find("Starts ***", log.size()) != std::string::npos; }, 60s));
    next->Signal(SIGTERM);
    ASSERT_EQ(next->Wait(60s), 0) << next->Stderr();
    const std::string later = LogText().substr(log.size());
    for (const fs::path& file : files) {
        ExpectFinished(file);
        EXPECT_NE(later.find("The video file " + file.string() +
                             " that the last run left unfinished is finished: " +
                             std::to_string(Frames(file)) + " frames"),
                  std::string::npos)
            << later;
    }
}

}  // namespace
