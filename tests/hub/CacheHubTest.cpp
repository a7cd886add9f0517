#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/cache/ClipMerge.h"
#include "engine/cache/MergeNote.h"
#include "hub/HubFixture.h"
#include "peers/FfProbe.h"
#include "platform/app/Clock.h"
#include "platform/media/AviReader.h"
#include "tests/kit/ScriptedDisk.h"

namespace fs = std::filesystem;

namespace {

// A hub whose clocks stand still until the test moves them on, so cache segments rotate when the
// test says; frames are still recorded in real time meanwhile. The wall clock (`now`) may be set
// back or forward; the clock that does not step (`elapsed`, seconds) only goes on.
class CacheHubTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        now = std::time(nullptr);
        SetClockForTest([this] { return now.load(); });
    }
    void TearDown() override {
        HubFixture::TearDown();
        SetClockForTest({});
    }

    // One camera caching `n` seconds for the given merge options.
    void StartCaching(int n, const std::function<void(CCameraData&)>& options) {
        ConfigureTestCameras(1, [&](CCameraData& cam) {
            cam.m_nPreEventSeconds = n;
            options(cam);
        });
        hub = std::make_unique<CMainDlg>();
        hub->m_cache.SetClock([this] { return SteadyTime(std::chrono::milliseconds(elapsed.load())); });
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }

    std::vector<int64_t> CachedSeconds() const {
        std::vector<int64_t> out;
        for (const CacheSegment& seg : hub->m_cache.Segments(0)) out.push_back(seg.second);
        return out;
    }
    std::vector<std::string> FilesIn(const fs::path& folder) const {
        std::vector<std::string> out;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> SegmentFiles() const {
        std::vector<std::string> out;
        for (const CacheSegment& seg : hub->m_cache.Segments(0)) out.push_back(seg.path);
        return out;
    }
    fs::path Videos() const { return hub->m_store.m_sysData.m_general.m_strVideoFolder; }

    // Waits for the segment being recorded to hold a frame, then moves the wall clock by `wall`
    // seconds and the one that does not step by `ms`, and rotates.
    void Rotate(int64_t wall, int64_t ms) {
        const std::string current = hub->m_cache.Segments(0).back().path;
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(current) && fs::file_size(current) > 4096; }))
            << current;
        now += wall;
        elapsed += ms;
        hub->SendMessage(UWM_CACHE_ROTATE_TICK);
    }
    void NextSecond() { Rotate(1, 1000); }

    // Starts a manual recording of slot 0 and waits for its first frames; its file.
    std::string RecordManually() {
        EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
        const auto files = FilesIn(Videos());
        EXPECT_EQ(files.size(), 1u);
        const std::string clip = files.empty() ? "" : files[0];
        EXPECT_TRUE(WaitUntil([&] { return fs::file_size(clip) > 4096 + 2 * 1000; }));
        return clip;
    }

    // The frames a finished file holds, read without a hub (before one starts).
    static uint32_t FramesOnDisk(const std::string& path) {
        AviReader reader;
        return reader.Open(path) ? reader.MainHeader().totalFrames : 0;
    }
    uint32_t Frames(const std::string& path) const {
        hub->m_recording.WaitClosed(path);
        AviReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(path, &error)) << error;
        return reader.MainHeader().totalFrames;
    }
    std::vector<std::vector<uint8_t>> Chunks(const std::string& path) const {
        hub->m_recording.WaitClosed(path);
        AviReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(path, &error)) << error;
        std::vector<std::vector<uint8_t>> out;
        for (const AviChunk& c : reader.Chunks()) {
            out.emplace_back();
            reader.ReadChunk(c, out.back());
        }
        return out;
    }

    int LogCount(const std::string& text) const {
        int n = 0;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::atomic<int64_t> now{0};
    std::atomic<int64_t> elapsed{1000000};  // ms
};

TEST_F(CacheHubTest, SegmentsRotateEachSecondAndTheNewestNPlusOneStay) {
    StartCaching(3, [](CCameraData& cam) { cam.m_bCacheForMotion = 1; });
    const int64_t t0 = now;
    EXPECT_TRUE(hub->IsTimerSet(IDT_CACHE_ROTATE));
    EXPECT_EQ(CachedSeconds(), std::vector<int64_t>{t0});

    hub->SendMessage(UWM_CACHE_ROTATE_TICK);  // the same second: nothing changes
    EXPECT_EQ(CachedSeconds(), std::vector<int64_t>{t0});

    for (int i = 1; i <= 6; ++i) NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0 + 3, t0 + 4, t0 + 5, t0 + 6}));
    // The newest segment's file is created off the UI thread.
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir / "Cache") == SegmentFiles(); }));
    // Named by the second they cover, whatever the video name style.
    struct tm t {};
    ASSERT_TRUE(CHelperFunc::LocalTime(t0 + 6, t));
    char name[64];
    std::snprintf(name, sizeof name, "1-%04d%02d%02d-%02d%02d%02dC.avi", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    EXPECT_EQ(SegmentFiles().back(), (dir / "Cache" / name).string());
    // Closed segments are whole AVI files.
    EXPECT_GT(Frames(SegmentFiles()[0]), 0u);
}

// Once the camera no longer asks for it the cache stops at the next second, its last segment
// finished; the camera settings' end starts it again.
TEST_F(CacheHubTest, TheCacheStopsWhenTheCameraNoLongerAsksAndStartsAgain) {
    StartCaching(3, [](CCameraData& cam) { cam.m_bCacheForScheduler = 1; });
    const int64_t t0 = now;
    NextSecond();
    hub->m_store.m_sysData.m_cameras[0].m_bCacheForScheduler = 0;
    NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0, t0 + 1}));
    EXPECT_GT(Frames(SegmentFiles().back()), 0u);
    EXPECT_FALSE(hub->IsTimerSet(IDT_CACHE_ROTATE));

    hub->m_store.m_sysData.m_cameras[0].m_bCacheForScheduler = 1;
    hub->SendMessage(UWM_START_CACHE_RECORDING);
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0, t0 + 1, t0 + 2}));
    EXPECT_TRUE(hub->IsTimerSet(IDT_CACHE_ROTATE));
}

// A stopped cache keeps the newest N seconds, as many as a merge can ask for.
TEST_F(CacheHubTest, AStoppedCacheKeepsTheNewestNSeconds) {
    StartCaching(2, [](CCameraData& cam) { cam.m_bCacheForScheduler = 1; });
    const int64_t t0 = now;
    for (int i = 0; i < 3; ++i) NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0 + 1, t0 + 2, t0 + 3}));
    hub->m_store.m_sysData.m_cameras[0].m_bCacheForScheduler = 0;
    NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0 + 2, t0 + 3}));
    // The newest segment's file is created off the UI thread.
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir / "Cache") == SegmentFiles(); }));
}

TEST_F(CacheHubTest, CamerasWithoutMergeOptionsCacheNothing) {
    StartCaching(3, [](CCameraData&) {});
    EXPECT_TRUE(hub->m_cache.Segments(0).empty());
    EXPECT_FALSE(hub->IsTimerSet(IDT_CACHE_ROTATE));
    EXPECT_TRUE(FilesIn(dir / "Cache").empty());
}

TEST_F(CacheHubTest, AManualRecordingGetsTheCachedSecondsInFront) {
    StartCaching(2, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    NextSecond();
    NextSecond();
    const std::vector<std::string> window = {SegmentFiles()[0], SegmentFiles()[1]};
    const std::string clip = RecordManually();
    EXPECT_TRUE(hub->m_cache.MergePending(0));
    const uint32_t cachedFrames = Frames(window[0]) + Frames(window[1]);
    ASSERT_GT(cachedFrames, 0u);

    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return Logged("Stop video recording of the camera - cam1"); }));
    ASSERT_TRUE(
        WaitUntil([&] { return hub->m_cache.MergesRunning() == 0 && !hub->m_cache.MergePending(0); }));

    // The cached frames, byte for byte, then the clip's; every frame decodes.
    const auto merged = Chunks(clip);
    ASSERT_GT(merged.size(), cachedFrames);
    auto cached = Chunks(window[0]);
    const auto second = Chunks(window[1]);
    cached.insert(cached.end(), second.begin(), second.end());
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), merged.begin()));
    EXPECT_EQ(Frames(clip), merged.size());
    const auto probe = peers::ProbeVideo(clip);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", std::to_string(merged.size()));
    EXPECT_EQ(FilesIn(Videos()), std::vector<std::string>{clip});
    EXPECT_FALSE(fs::exists(MergeIndexPath(clip, (dir / "Cache").string())));
}

// The clock set back onto seconds the cache holds: the new segments of those seconds are files of
// their own, and a recording merges the seconds just before it, whatever their names.
TEST_F(CacheHubTest, AfterTheClockWentBackTheMergeTakesTheSecondsJustBefore) {
    StartCaching(2, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    const int64_t t0 = now;
    NextSecond();
    NextSecond();
    const std::string first = SegmentFiles()[0];
    const std::string before = SegmentFiles().back();
    Rotate(-2, 1000);  // back two seconds, while one more passes
    NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0 + 2, t0, t0 + 1}));
    const std::string again = SegmentFiles()[1];
    EXPECT_EQ(again, fs::path(first).replace_extension().string() + "-1.avi");
    std::vector<std::string> listed = SegmentFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir / "Cache") == listed; }))
        << "each segment a file of its own";

    const std::string clip = RecordManually();  // started in t0 + 1 again: it needs t0 + 2 and t0 again
    auto cached = Chunks(before);
    const auto repeated = Chunks(again);
    cached.insert(cached.end(), repeated.begin(), repeated.end());
    ASSERT_GT(Frames(again), 0u);
    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return hub->m_cache.MergesRunning() == 0 && !hub->m_cache.MergePending(0); }));
    const auto merged = Chunks(clip);
    ASSERT_GT(merged.size(), cached.size());
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), merged.begin())) << "the two seconds before lead";
}

// The wall clock set back a minute or forward a day (as NTP does at boot) half a second into a
// second the cache records: that second's segment ends at once. A recording started soon after
// still gets its N seconds, those recorded before the step with them.
TEST_F(CacheHubTest, AClockStepLosesNoneOfThePreEventSeconds) {
    for (const int64_t step : {int64_t{-60}, int64_t{86400}}) {
        SCOPED_TRACE("the clock set by " + std::to_string(step) + " s");
        StartCaching(5, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
        for (int i = 0; i < 3; ++i) NextSecond();
        Rotate(step, 500);
        Rotate(1, 500);
        NextSecond();
        // Four seconds named before the step, the last cut short, and two after it, the first of
        // them half a second long; then the one being recorded.
        std::vector<std::string> window = SegmentFiles();
        ASSERT_EQ(window.size(), 7u);
        window.pop_back();
        const std::string clip = RecordManually();
        std::vector<std::vector<uint8_t>> cached;
        for (const std::string& segment : window)
            for (auto& chunk : Chunks(segment)) cached.push_back(std::move(chunk));
        hub->SendMessage(UWM_STOP_RECORD, 0, 0);
        ASSERT_TRUE(
            WaitUntil([&] { return hub->m_cache.MergesRunning() == 0 && !hub->m_cache.MergePending(0); }));
        const auto merged = Chunks(clip);
        ASSERT_GT(merged.size(), cached.size());
        EXPECT_TRUE(std::equal(cached.begin(), cached.end(), merged.begin()))
            << "the five seconds before lead";
        EXPECT_EQ(Frames(clip), merged.size());

        const fs::path videos = Videos();
        hub->ExitApp();
        hub.reset();
        fs::remove_all(videos);
    }
}

// While a recording that merges runs, the seconds before its start outlive pruning; after the
// merge reported they go.
TEST_F(CacheHubTest, SecondsAPendingMergeNeedsOutlivePruning) {
    StartCaching(1, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    const int64_t t0 = now;
    NextSecond();
    RecordManually();  // started in second t0 + 1: it needs t0
    for (int i = 0; i < 4; ++i) NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0, t0 + 4, t0 + 5}));

    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.MergesRunning() == 0; }));
    NextSecond();
    EXPECT_EQ(CachedSeconds(), (std::vector<int64_t>{t0 + 5, t0 + 6}));
    // The newest segment's file is created off the UI thread.
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir / "Cache") == SegmentFiles(); }));
}

TEST_F(CacheHubTest, DamagedSegmentIsLeftOutAndLogged) {
    StartCaching(2, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    NextSecond();
    NextSecond();
    const std::string damaged = SegmentFiles()[0];
    fs::resize_file(damaged, 4200);
    const std::string kept = SegmentFiles()[1];
    const std::string clip = RecordManually();

    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.MergesRunning() == 0; }));
    EXPECT_TRUE(Logged("The cached video file " + damaged + " is left out of the merge: "));
    const auto merged = Chunks(clip);
    const auto cached = Chunks(kept);
    ASSERT_GT(merged.size(), cached.size());
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), merged.begin()));
    EXPECT_FALSE(hub->m_cache.MergePending(0));
}

// A merge that fails (here its scratch index cannot be created) still reports for its slot: the
// flag clears and the clip stays as recorded.
TEST_F(CacheHubTest, AFailedMergeClearsThePendingFlag) {
    StartCaching(2, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    NextSecond();
    const std::string clip = RecordManually();
    fs::create_directories(MergeIndexPath(clip, (dir / "Cache").string()));

    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.MergesRunning() == 0; }));
    EXPECT_FALSE(hub->m_cache.MergePending(0));
    EXPECT_TRUE(Logged("Failed to merge the cached video into the file " + clip));
    EXPECT_EQ(peers::ProbeVideo(clip).count("error"), 0u);
    EXPECT_FALSE(fs::exists(MergedTempPath(clip)));
}

TEST_F(CacheHubTest, ACodecChangeClearsTheCameraCache) {
    StartCaching(3, [](CCameraData& cam) { cam.m_bCacheForPeriod = 1; });
    NextSecond();
    NextSecond();
    const std::string recording = SegmentFiles().back();
    EXPECT_EQ(hub->SendMessage(UWM_CLEAR_CAMERA_CACHE, 0, 0), kHubDone);
    EXPECT_TRUE(hub->m_cache.Segments(0).empty());
    // The segment being recorded is ended, and goes once finished.
    hub->m_recording.WaitClosed(recording);
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir / "Cache").empty(); }));
    ++now;
    hub->SendMessage(UWM_CACHE_ROTATE_TICK);
    EXPECT_EQ(CachedSeconds(), std::vector<int64_t>{now.load()});

    EXPECT_EQ(hub->SendMessage(UWM_CLEAR_CAMERA_CACHE, 0, 7), kHubRefused);
    EXPECT_TRUE(Logged("Refused the camera whose cache to clear: 7 is out of range."));
}

// A segment that cannot be written does not end the cache: the next seconds try again, the log
// says once that it failed and once that it records again, and later clips get their seconds.
TEST_F(CacheHubTest, AFailedSegmentWriteIsRetriedEverySecondAndLoggedOnce) {
    // Shared: the hub closes its last segment, writing to it, after the test's body has ended.
    const auto disk = std::make_shared<ScriptedDisk::Disk>();
    StartCaching(3, [](CCameraData& cam) { cam.m_bCacheForMotion = 1; });
    hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Cache,
                                              [disk](const std::string& path, std::string* error) {
                                                  return ScriptedDisk::Opener(*disk)(path, error);
                                              });
    NextSecond();
    disk->Fail(EIO);
    const std::string failed = "Stop recording the cache video of the camera - cam1 failed.";
    const std::string again = "Recording the cache video of the camera - cam1 again.";
    const std::string notStarted = "Start to record the cache video of the camera - cam1 failed.";
    // The segment being written fails, or the next one's file cannot be created.
    ASSERT_TRUE(WaitUntil([&] { return Logged(failed) || Logged(notStarted); }));
    for (int i = 0; i < 3; ++i) {
        ++now;
        hub->SendMessage(UWM_CACHE_ROTATE_TICK);
        ASSERT_TRUE(FramesTaken(3)) << "frames meet the full disk";
    }
    disk->Mend();
    ++now;
    hub->SendMessage(UWM_CACHE_ROTATE_TICK);
    const int64_t recovered = now;
    NextSecond();
    NextSecond();
    // The segment that recorded its whole second says so once its file is finished.
    ASSERT_TRUE(WaitUntil([&] { return LogCount(again) > 0; }));
    EXPECT_EQ(LogCount(failed) + LogCount(notStarted), 1);
    EXPECT_EQ(LogCount(again), 1);
    EXPECT_TRUE(hub->IsTimerSet(IDT_CACHE_ROTATE));
    const auto seconds = CachedSeconds();
    ASSERT_GE(seconds.size(), 3u);
    EXPECT_EQ(seconds.back(), recovered + 2);
    EXPECT_EQ(seconds[seconds.size() - 3], recovered);
    EXPECT_GT(Frames(SegmentFiles()[SegmentFiles().size() - 2]), 0u);
}

// Leaving with a merge under way waits for it; then every segment is deleted.
TEST_F(CacheHubTest, ExitJoinsARunningMergeAndDeletesTheSegments) {
    StartCaching(15, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    static ScriptedDisk::Disk slow;  // outlives the merge
    slow.writeDelay = std::chrono::milliseconds(20);
    hub->m_cache.SetMergeFileOpener(ScriptedDisk::Opener(slow));
    for (int i = 0; i < 3; ++i) NextSecond();
    const std::string clip = RecordManually();
    const fs::path videos = Videos();
    // The seconds before the recording; the one being recorded is not among them.
    const auto segments = SegmentFiles();
    std::vector<std::vector<uint8_t>> cached;
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        for (auto& chunk : Chunks(segments[i])) cached.push_back(std::move(chunk));
    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_EQ(hub->m_cache.MergesRunning(), 1);

    hub->ExitApp();
    EXPECT_EQ(hub->m_cache.MergesRunning(), 0);
    EXPECT_TRUE(FilesIn(dir / "Cache").empty());
    const auto probe = peers::ProbeVideo(clip);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    // The merge had its segments to the end.
    const auto merged = Chunks(clip);
    ASSERT_GT(merged.size(), cached.size());
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), merged.begin()));
    EXPECT_EQ(FilesIn(videos), std::vector<std::string>{clip});
}

// A segment cleared (a codec change) while the disk still holds its file's creation is gone once
// the file is made: nothing of the old codec stays behind, and the cache goes on.
TEST_F(CacheHubTest, ASegmentClearedWhileItsFileIsBeingCreatedStaysGone) {
    const auto gate = std::make_shared<ScriptedDisk::Disk>();
    StartCaching(3, [](CCameraData& cam) { cam.m_bCacheForMotion = 1; });
    hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Cache,
                                              [gate](const std::string& path, std::string* error) {
                                                  return ScriptedDisk::Opener(*gate)(path, error);
                                              });
    NextSecond();
    gate->open = false;
    ++now;
    hub->SendMessage(UWM_CACHE_ROTATE_TICK);
    const std::string held = SegmentFiles().back();
    EXPECT_EQ(hub->SendMessage(UWM_CLEAR_CAMERA_CACHE, 0, 0), kHubDone);
    gate->open = true;
    hub->m_recording.WaitClosed(held);  // created, then finished
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(held); })) << held;
    ++now;
    hub->SendMessage(UWM_CACHE_ROTATE_TICK);
    EXPECT_TRUE(
        WaitUntil([&] { return FilesIn(dir / "Cache") == SegmentFiles() && SegmentFiles().size() == 1; }));
}

// A backup that comes due while a merge runs moves neither the clip it reads nor the file it writes.
TEST_F(CacheHubTest, ABackupDuringAMergeLeavesTheMergesFilesAlone) {
    StartCaching(15, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
    ScriptedDisk::Disk gate;
    gate.open = false;
    hub->m_cache.SetMergeFileOpener(ScriptedDisk::Opener(gate));
    for (int i = 0; i < 3; ++i) NextSecond();
    const std::string clip = RecordManually();
    hub->SendMessage(UWM_STOP_RECORD, 0, 0);
    ASSERT_EQ(hub->m_cache.MergesRunning(), 1);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(MergedTempPath(clip)); }));

    const fs::path dest = dir / "backup";
    fs::create_directories(dest);
    std::tm local{};
    const time_t t = now.load();
    localtime_r(&t, &local);
    CBackupSetData& b = hub->m_store.m_sysData.m_backup;
    b.m_bEnabled = 1;
    b.m_nKind = 0;
    b.m_nHourlyMinute = local.tm_min;
    b.m_strDestFolder = dest.string();
    b.m_bVideos = 1;
    b.m_bMoveVideos = 1;
    hub->SendMessage(UWM_BACKUP_TICK);
    ASSERT_TRUE(WaitUntil([&] { return !hub->BackupRunning(); }));
    EXPECT_TRUE(fs::exists(clip));
    EXPECT_TRUE(fs::exists(MergedTempPath(clip)));
    for (const auto& e : fs::recursive_directory_iterator(dest))
        EXPECT_NE(e.path().extension(), ".avi") << e.path();

    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.MergesRunning() == 0; }));
    const auto probe = peers::ProbeVideo(clip);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
}

// The exit gave a merge 60 s while its own bound ended the process at 14: the cut left a headerless
// merged file beside the clip, the scratch index and the segments. A merge that cannot finish in
// the bound is stopped in time: it removes its merged file, the clip stays as recorded, and its
// note and cached seconds stay for the next start, which does the merge.
TEST_F(CacheHubTest, AMergeTooSlowForTheExitsBoundIsStoppedAndDoneByTheNextStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShareFolderWithDeathTestChild();
    EXPECT_EXIT(
        {
            StartCaching(15, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
            hub->SetExitBounds(std::chrono::seconds(10), std::chrono::seconds(5));
            static ScriptedDisk::Disk slow;
            slow.writeDelay =
                std::chrono::milliseconds(300);  // the merge takes longer than the whole exit may
            hub->m_cache.SetMergeFileOpener(ScriptedDisk::Opener(slow));
            for (int i = 0; i < 3; ++i) NextSecond();
            const std::string clip = RecordManually();
            FramesRecorded(30);  // a merge of more writes than the bound has time for
            hub->SendMessage(UWM_STOP_RECORD, 0, 0);
            const uint32_t frames = Frames(clip);
            hub->ExitApp();
            const bool kept = fs::exists(MergeNotePath(clip, (dir / "Cache").string())) &&
                              FilesIn(dir / "Cache").size() > 1;
            std::fprintf(stderr, "the exit ended; %s; %s; the clip has %s frames\n",
                         fs::exists(MergedTempPath(clip)) ? "a merged file left" : "no merged file",
                         kept ? "its note and seconds kept" : "nothing kept",
                         Frames(clip) == frames ? "its" : "other");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "the exit ended; no merged file; its note and seconds kept; the clip has its frames");
    const auto clips = FilesIn(dir / "video_output");
    ASSERT_EQ(clips.size(), 1u);
    const uint32_t recorded = FramesOnDisk(clips[0]);
    ASSERT_GT(recorded, 0u);
    Start();
    EXPECT_TRUE(Logged("The merge of the cached video into the file " + clips[0] +
                       " that the last run cut short is finished."));
    EXPECT_GT(Frames(clips[0]), recorded) << "the cached seconds are in front of the clip";
    EXPECT_EQ(FilesIn(Videos()), clips);
    EXPECT_EQ(FilesIn(dir / "Cache"), SegmentFiles()) << "only the new run's own seconds";
}

// A merge its disk holds in a write cannot stop: the bound ends the process and the merge leaves
// its files. The next start does the merge from its note, and removes the cached seconds no
// recording can use any more.
TEST_F(CacheHubTest, AMergeTheBoundCutIsDoneByTheNextStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShareFolderWithDeathTestChild();
    EXPECT_EXIT(
        {
            StartCaching(15, [](CCameraData& cam) { cam.m_bCacheForButtons = 1; });
            hub->SetExitBounds(std::chrono::seconds(10), std::chrono::seconds(4));
            static ScriptedDisk::Disk gate;
            hub->m_cache.SetMergeFileOpener(ScriptedDisk::Opener(gate));
            for (int i = 0; i < 3; ++i) NextSecond();
            const std::string clip = RecordManually();
            gate.open = false;  // for good
            hub->SendMessage(UWM_STOP_RECORD, 0, 0);
            ASSERT_TRUE(WaitUntil([&] { return fs::exists(MergedTempPath(clip)); }));
            // Stale seconds, as an exit cut while the cache was being cleared leaves them.
            fs::copy_file(SegmentFiles().front(), dir / "Cache" / "9-20000101-000000C.avi");
            std::fprintf(stderr, "clip %s\n", clip.c_str());
            hub->ExitApp();
            hub.reset();
        },
        ::testing::ExitedWithCode(0), "kelvane: The exit did not end in time");
    const auto clips = FilesIn(dir / "video_output");
    ASSERT_EQ(clips.size(), 2u) << "the clip and the cut merge's file";
    const std::string clip = clips[0], merged = clips[1];
    ASSERT_EQ(MergedTempPath(clip), merged);
    ASSERT_TRUE(fs::exists(MergeIndexPath(clip, (dir / "Cache").string())));

    const uint32_t recorded = FramesOnDisk(clip);
    ASSERT_GT(recorded, 0u);
    Start();
    EXPECT_EQ(FilesIn(Videos()), std::vector<std::string>{clip});
    const auto probe = peers::ProbeVideo(clip);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    EXPECT_GT(Frames(clip), recorded) << "the cut merge is done from its note";
    EXPECT_EQ(FilesIn(dir / "Cache"), SegmentFiles()) << "only the new run's own seconds";
    EXPECT_TRUE(Logged("The merge of the cached video into the file " + clip +
                       " that the last run cut short is finished."));
    EXPECT_TRUE(Logged("The cached video files the last run left are removed: "));
}

}  // namespace
