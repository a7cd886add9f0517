#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/cache/ClipMerge.h"
#include "engine/cache/MergeNote.h"
#include "engine/cache/PreAlarmCache.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/FakeClock.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kT0 = 1700000000;

// A recording of `frames` frames at `path`, as the recorder writes them.
void WriteAvi(const std::string& path, int frames) {
    AviStreamFormat format;
    format.handler = MakeFourCC("MJPG");
    format.width = 160;
    format.height = 120;
    format.fps = 10;
    format.strf.assign(40, 0);
    PutLE32(format.strf.data(), 40);
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, format));
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> data(60 + i, static_cast<uint8_t>(i));
        ASSERT_EQ(writer.WriteFrame(data.data(), data.size(), true), AviWriter::Result::Ok);
    }
    ASSERT_TRUE(writer.Close());
}

uint32_t FramesOf(const std::string& path) {
    AviReader reader;
    return reader.Open(path) ? reader.MainHeader().totalFrames : 0;
}

// A disk whose writes wait while the gate is shut, and take `delayMs` each; `entered` counts the
// writes begun.
class GatedDisk final : public WritableFile {
public:
    struct Gate {
        std::atomic<bool> open{true};
        std::atomic<int> entered{0};
        std::atomic<int> delayMs{0};
    };
    GatedDisk(std::unique_ptr<WritableFile> file, Gate& gate) : m_file(std::move(file)), m_gate(gate) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        ++m_gate.entered;
        while (!m_gate.open) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(m_gate.delayMs.load()));
        return m_file->WriteAt(offset, pieces);
    }
    bool Truncate(uint64_t size) override { return m_file->Truncate(size); }
    bool Close() override { return m_file->Close(); }
    static FileOpener Opener(Gate& gate) {
        return [&gate](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = OpenWritableFile(path, error);
            return file ? std::make_unique<GatedDisk>(std::move(file), gate) : nullptr;
        };
    }

private:
    std::unique_ptr<WritableFile> m_file;
    Gate& m_gate;
};

// A cache over slot 0 with a fake recorder: a segment is a small AVI written when it starts, and
// its end is finished when the test says. The wall clock (NowSeconds) and the clock that does not
// step are the test's.
class PreAlarmCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir / "Cache");
        fs::create_directories(dir / "video");
        camera.m_strName = "cam1";
        cache = Make();
    }

    std::unique_ptr<PreAlarmCache> Make() {
        PreAlarmCache::Host host;
        host.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            log.push_back(line);
        };
        host.camera = [this](int slot) { return slot == 0 && hasCamera ? &camera : nullptr; };
        host.nameSegment = [this](int slot) {
            const int64_t second = NowSeconds();
            if (!nextName.empty()) return std::make_pair(nextName, second);
            const std::string name = std::to_string(slot + 1) + "-" + std::to_string(second) + "-" +
                                     std::to_string(named++) + "C.avi";
            return std::make_pair((dir / "Cache" / name).string(), second);
        };
        host.startSegment = [this](int, const std::string& path) {
            if (!segmentsStart) return false;
            WriteAvi(path, 3);
            recording[RecordPurpose::Cache] = true;
            return true;
        };
        host.recording = [this](RecordPurpose p, int slot) { return slot == 0 && recording[p]; };
        host.endSegment = [this](int, std::function<void(bool, bool)> closed) {
            recording[RecordPurpose::Cache] = false;
            if (closed) closing.push_back(std::move(closed));
        };
        host.waitSegment = [](const std::string&) {};
        host.afterSegmentClose = [this](const std::string& path, std::function<void()> then) {
            if (finishing.count(path)) afterClose.push_back(std::move(then));
        };
        host.rotateTimer = [this](bool on) { timer = on; };
        host.mergeEnded = [this](int kind, int slot) {
            std::lock_guard lock(mutex);
            reports.emplace_back(kind, slot);
        };
        host.deliverMerged = [this](int slot, RecordPurpose p) { delivered.emplace_back(slot, p); };
        host.cacheFolder = [this] { return (dir / "Cache").string(); };
        auto made = std::make_unique<PreAlarmCache>(
            PreAlarmCache::Tables{segments, segmentStart, cacheRecording, mergePending}, std::move(host));
        made->SetClock([this] { return SteadyTime(std::chrono::milliseconds(elapsedMs)); });
        return made;
    }

    // The wall clock moves by `wall` seconds and the one that does not step by `ms`; a rotation.
    void Rotate(int64_t wall = 1, int64_t ms = 1000) {
        clock.Advance(wall);
        elapsedMs += ms;
        cache->Rotate();
    }

    std::vector<int64_t> Listed() const {
        std::vector<int64_t> out;
        for (const CacheSegment& seg : cache->Segments(0)) out.push_back(seg.second - kT0);
        return out;
    }
    std::vector<int64_t> SecondsIn(const CachedWindow& window) const {
        std::vector<int64_t> out;
        for (const CacheSegment& seg : cache->Segments(0))
            if (window.Holds(seg.begun)) out.push_back(seg.second - kT0);
        return out;
    }
    std::vector<std::string> FilesInCache() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "Cache"))
            if (e.path().extension() == ".avi") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> ListedFiles() const {
        std::vector<std::string> out;
        for (const CacheSegment& seg : cache->Segments(0)) out.push_back(seg.path);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The slot loses its camera: every segment goes.
    void Clear() {
        hasCamera = false;
        cache->StopSlot(0);
        EXPECT_TRUE(FilesInCache().empty());
        hasCamera = true;
    }
    int Count(const std::string& line) const {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    bool Reported() const {
        std::lock_guard lock(mutex);
        return !reports.empty();
    }

    TempFolder temp{"kv-prealarm"};
    fs::path dir;
    FakeClock clock{kT0};
    int64_t elapsedMs = 5000000;
    CCameraData camera;
    bool hasCamera = true;
    bool segmentsStart = true;
    int named = 0;
    bool timer = false;
    std::map<RecordPurpose, bool> recording;
    std::vector<std::function<void(bool, bool)>> closing;
    // Segments the fake recorder is still finishing, and what waits for their finish.
    std::set<std::string> finishing;
    std::vector<std::function<void()>> afterClose;
    std::string nextName;  // the next segment's name, when set
    std::array<CCacheSegmentList, kSlotCount> segments;
    std::array<int64_t, kSlotCount> segmentStart{};
    std::array<int, kSlotCount> cacheRecording{};
    std::array<int, kSlotCount> mergePending{};
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> reports;
    std::vector<std::pair<int, RecordPurpose>> delivered;
    std::unique_ptr<PreAlarmCache> cache;
};

// The seconds a recording gets are fixed when it begins: the N before the segment being recorded,
// picked by the clock that does not step, and only for a purpose its camera merges.
TEST_F(PreAlarmCacheTest, ARecordingGetsTheNSecondsBeforeIt) {
    struct Case {
        const char* name;
        int n;
        int CCameraData::*option;
        RecordPurpose purpose;
        std::vector<int64_t> wallSteps;  // each a rotation one second later by the steady clock
        std::vector<int64_t> seconds;    // the window, by name second after kT0
    };
    const std::vector<Case> cases = {
        {"manual, N = 2", 2, &CCameraData::m_bCacheForButtons, RecordPurpose::Manual, {1, 1, 1, 1}, {2, 3}},
        {"motion, fewer cached than N", 3, &CCameraData::m_bCacheForMotion, RecordPurpose::Motion, {1}, {0}},
        {"period, just started", 3, &CCameraData::m_bCacheForPeriod, RecordPurpose::Period, {}, {}},
        {"a purpose the camera does not merge",
         3,
         &CCameraData::m_bCacheForMotion,
         RecordPurpose::Period,
         {1, 1, 1},
         {}},
        {"the cache's own segment", 3, &CCameraData::m_bCacheForMotion, RecordPurpose::Cache, {1, 1, 1}, {}},
        {"the wall clock set back two seconds",
         3,
         &CCameraData::m_bCacheForScheduler,
         RecordPurpose::Scheduler,
         {1, 1, -2, 1},
         {1, 2, 0}},
        {"the wall clock set forward a day",
         2,
         &CCameraData::m_bCacheForButtons,
         RecordPurpose::Manual,
         {1, 86400, 1},
         {1, 86401}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera = CCameraData();
        camera.m_strName = "cam1";
        camera.m_nPreEventSeconds = c.n;
        camera.*c.option = 1;
        clock.Set(kT0);
        cache = Make();
        cache->Start();
        for (const int64_t step : c.wallSteps) Rotate(step, 1000);
        elapsedMs += 500;  // the recording begins half-way into the segment being recorded
        cache->FixWindow(c.purpose, 0);
        EXPECT_EQ(SecondsIn(cache->Window(c.purpose, 0)), c.seconds);
        Clear();
    }
}

// The slot keeps its newest N segments and the one being recorded; what a recording that will
// merge needs outlives pruning; a stopped cache keeps N, a slot that lost its camera none.
TEST_F(PreAlarmCacheTest, PruningKeepsTheNewestNAndWhatAMergeNeeds) {
    struct Case {
        const char* name;
        int n;
        int before;                                     // rotations before the event
        std::function<void(PreAlarmCacheTest&)> event;  // then one rotation more
        std::vector<int64_t> listed;
        bool timer;
    };
    const std::vector<Case> cases = {
        {"a running cache", 3, 5, [](PreAlarmCacheTest&) {}, {3, 4, 5, 6}, true},
        {"the camera no longer asks",
         2,
         3,
         [](PreAlarmCacheTest& t) { t.camera.m_bCacheForButtons = 0; },
         {2, 3},
         false},
        {"a recording that will merge",
         1,
         1,
         [](PreAlarmCacheTest& t) {
             t.recording[RecordPurpose::Manual] = true;
             t.cache->FixWindow(RecordPurpose::Manual, 0);
             for (int i = 0; i < 3; ++i) t.Rotate();
         },
         {0, 4, 5},
         true},
        {"the merge's recording ended without one",
         1,
         1,
         [](PreAlarmCacheTest& t) {
             t.recording[RecordPurpose::Manual] = true;
             t.cache->FixWindow(RecordPurpose::Manual, 0);
             t.Rotate();
             t.recording[RecordPurpose::Manual] = false;
         },
         {2, 3},
         true},
        {"the slot lost its camera", 3, 4, [](PreAlarmCacheTest& t) { t.hasCamera = false; }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.m_nPreEventSeconds = c.n;
        camera.m_bCacheForButtons = 1;
        hasCamera = true;
        recording.clear();
        clock.Set(kT0);
        cache = Make();
        cache->Start();
        EXPECT_TRUE(timer);
        for (int i = 0; i < c.before; ++i) Rotate();
        c.event(*this);
        Rotate();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(FilesInCache(), ListedFiles());
        EXPECT_EQ(timer, c.timer);
        EXPECT_EQ(cacheRecording[0], c.timer ? 1 : 0);
        Clear();
    }
}

// A camera leaves its slot while it is still the slot's camera (the slot forgets it before the next
// one moves in): none of its seconds stay for the next camera's recordings but those its own
// running merge reads.
TEST_F(PreAlarmCacheTest, ACameraThatLeavesItsSlotLeavesNoSecondsForTheNext) {
    const struct {
        const char* name;
        bool merging;
        std::vector<int64_t> listed;
    } cases[] = {
        {"no merge runs", false, {}},
        {"a merge of its clip runs", true, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.m_nPreEventSeconds = 3;
        camera.m_bCacheForButtons = 1;
        reports.clear();
        GatedDisk::Gate gate;
        gate.open = false;
        clock.Set(kT0);
        cache = Make();
        cache->SetMergeFileOpener(GatedDisk::Opener(gate));
        cache->Start();
        for (int i = 0; i < 4; ++i) Rotate();
        if (c.merging) {
            cache->FixWindow(RecordPurpose::Manual, 0);
            const std::string clip = (dir / "video" / "leaving.avi").string();
            WriteAvi(clip, 5);
            ASSERT_EQ(cache->StartMerge(RecordPurpose::Manual, 0, clip,
                                        cache->Window(RecordPurpose::Manual, 0), nullptr),
                      1);
            ASSERT_TRUE(WaitUntil([&] { return gate.entered > 0; }));
        }
        cache->StopSlot(0);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(cacheRecording[0], 0);
        gate.open = true;
        if (c.merging) {
            ASSERT_TRUE(WaitUntil([&] { return Reported(); }));
            cache->MergeEnded(0);
        }
        Clear();
    }
}

// A segment deleted while its recording is still finishing it would be left behind by the late
// finish: it goes again once finished, unless a new segment took its name meanwhile.
TEST_F(PreAlarmCacheTest, ASegmentDeletedWhileItIsFinishedGoesAgainOnceFinished) {
    const struct {
        const char* name;
        bool renamed;  // a new segment takes the name before the finish
        bool left;
    } cases[] = {
        {"nothing took its name", false, false},
        {"a new segment took its name", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.m_nPreEventSeconds = 3;
        camera.m_bCacheForButtons = 1;
        cache = Make();
        cache->Start();
        ASSERT_EQ(cache->Segments(0).size(), 1u);
        const std::string path = cache->Segments(0).back().path;
        finishing.insert(path);
        hasCamera = false;
        cache->StopSlot(0);
        hasCamera = true;
        EXPECT_FALSE(fs::exists(path));
        ASSERT_EQ(afterClose.size(), 1u);
        WriteAvi(path, 3);  // the late finish makes the file
        if (c.renamed) {
            nextName = path;
            cache->Start();
            ASSERT_TRUE(cache->Listed(path));
        }
        std::exchange(afterClose, {}).front()();
        EXPECT_EQ(fs::exists(path), c.left);
        finishing.clear();
        nextName.clear();
        Clear();
    }
}

// A segment that cannot start or be finished is logged once, and once more when a later second is
// recorded whole; an earlier second finishing late says nothing of the disk now.
TEST_F(PreAlarmCacheTest, AFailingCacheIsLoggedOnceUntilItRecordsAgain) {
    const std::string notStarted = "Start to record the cache video of the camera - cam1 failed.";
    const std::string notFinished = "Stop recording the cache video of the camera - cam1 failed.";
    const std::string again = "Recording the cache video of the camera - cam1 again.";
    enum Kind { Rotates, StartFails, StartWorks, Closes };
    struct Step {
        Kind kind;
        int close = 0;  // Closes: which ended segment, in end order
        bool whole = true, created = true;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> counts;  // notStarted, notFinished, again
    };
    const std::vector<Case> cases = {
        {"three seconds that cannot start, then one recorded",
         {{StartFails}, {Rotates}, {Rotates}, {Rotates}, {StartWorks}, {Rotates}, {Rotates}, {Closes, 1}},
         {1, 0, 1}},
        {"two seconds not finished, then one recorded",
         {{Rotates}, {Rotates}, {Rotates}, {Closes, 0, false}, {Closes, 1, false}, {Closes, 2, true}},
         {0, 1, 1}},
        {"an earlier second finishing late",
         {{Rotates}, {Rotates}, {Rotates}, {Closes, 1, false}, {Closes, 0, true}, {Closes, 2, false}},
         {0, 1, 0}},
        {"a file never created",
         {{Rotates}, {Rotates}, {Closes, 0, false, false}, {Closes, 1, false, true}},
         {1, 0, 0}},
        {"failing still", {{StartFails}, {Rotates}, {Rotates}}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.m_bCacheForMotion = 1;
        segmentsStart = true;
        closing.clear();
        log.clear();
        cache = Make();
        cache->Start();
        for (const Step& step : c.steps) {
            if (step.kind == Rotates) Rotate();
            if (step.kind == StartFails) segmentsStart = false;
            if (step.kind == StartWorks) segmentsStart = true;
            if (step.kind == Closes) {
                ASSERT_LT(static_cast<size_t>(step.close), closing.size());
                closing[static_cast<size_t>(step.close)](step.whole, step.created);
            }
        }
        EXPECT_EQ((std::vector<int>{Count(notStarted), Count(notFinished), Count(again)}), c.counts);
        EXPECT_EQ(cacheRecording[0], 1) << "the cache goes on trying";
        Clear();
    }
}

// A slot's pending flag stays while a merge of it runs or a recording that will merge does; an
// ended merge is joined, and a merged alert clip is delivered again.
TEST_F(PreAlarmCacheTest, TheMergePendingFlagFollowsTheMergesAndRecordings) {
    struct Case {
        const char* name;
        RecordPurpose purpose;
        bool clip;              // the clip file exists
        bool diskFails;         // the merged file cannot be written
        bool anotherRecording;  // a motion clip of the slot that merges runs on
        int started;
        int kind;  // the report
        bool pendingAfter;
        bool delivered;
    };
    const std::vector<Case> cases = {
        {"a manual recording merged", RecordPurpose::Manual, true, false, false, 1, 1, false, false},
        {"a motion clip merged while the next records", RecordPurpose::Motion, true, false, true, 1, 4, true,
         true},
        {"a period clip whose merge fails", RecordPurpose::Period, true, true, false, 1, 0, false, false},
        {"a scheduler clip without a file", RecordPurpose::Scheduler, false, false, true, 0, -1, true, false},
    };
    ScriptedDisk::Disk disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera = CCameraData();
        camera.m_strName = "cam1";
        camera.m_nPreEventSeconds = 2;
        camera.m_bCacheForButtons = camera.m_bCacheForMotion = camera.m_bCacheForPeriod =
            camera.m_bCacheForScheduler = 1;
        recording.clear();
        reports.clear();
        delivered.clear();
        if (c.diskFails)
            disk.Fail(EIO);
        else
            disk.Mend();
        cache = Make();
        cache->SetMergeFileOpener(ScriptedDisk::Opener(disk));
        cache->Start();
        Rotate();
        Rotate();
        cache->FixWindow(c.purpose, 0);
        const std::string clip = c.clip ? (dir / "video" / (std::string(c.name) + ".avi")).string() : "";
        if (c.clip) WriteAvi(clip, 5);
        recording[RecordPurpose::Motion] = c.anotherRecording;
        EXPECT_EQ(cache->StartMerge(c.purpose, 0, clip, cache->Window(c.purpose, 0), nullptr), c.started);
        EXPECT_EQ(cache->MergesRunning(), c.started);
        EXPECT_EQ(cache->MergePending(0), c.started == 1 || c.anotherRecording);
        if (c.started == 1) {
            ASSERT_TRUE(WaitUntil([&] { return Reported(); }));
            EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{c.kind, 0}}));
            cache->MergeEnded(0);
        }
        EXPECT_EQ(cache->MergesRunning(), 0);
        EXPECT_EQ(cache->MergePending(0), c.pendingAfter);
        EXPECT_EQ(delivered.size(), c.delivered ? 1u : 0u);
        if (c.clip) {
            EXPECT_EQ(FramesOf(clip), c.kind == 0 ? 5u : 11u);  // two seconds of three frames in front
        }
        Clear();
    }
}

// An alert clip is merged only when its camera asks for it; one that cannot be merged is logged.
TEST_F(PreAlarmCacheTest, AnAlertClipMergesWhenItsCameraAsks) {
    camera.m_nPreEventSeconds = 2;
    camera.m_bCacheForMotion = 1;
    cache->Start();
    Rotate();
    cache->FixWindow(RecordPurpose::Period, 0);
    cache->MergeAlertClip(RecordPurpose::Period, 0, (dir / "video" / "p.avi").string(), nullptr);
    EXPECT_EQ(cache->MergesRunning(), 0);
    EXPECT_TRUE(log.empty());
    cache->FixWindow(RecordPurpose::Motion, 0);
    cache->MergeAlertClip(RecordPurpose::Motion, 0, "", nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"Failed to merge the cached video into the file ."});
    Clear();
}

// The exit stops a merge that would outlast its bound: the clip stays as recorded, the merge's note
// and its cached seconds stay while every other segment goes, and the next start does the merge.
TEST_F(PreAlarmCacheTest, AMergeCutByTheExitIsDoneByTheNextStart) {
    struct Case {
        const char* name;
        bool held;  // the merge is held in a write longer than the stop's wait: left running
    };
    const std::vector<Case> cases = {
        {"a merge between its writes", false},
        {"a merge its disk holds in a write", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "Cache");
        fs::create_directories(dir / "Cache");
        camera.m_nPreEventSeconds = 3;
        camera.m_bCacheForButtons = 1;
        log.clear();
        GatedDisk::Gate gate;
        gate.open = !c.held;
        gate.delayMs = 20;  // a slow disk: the merge outlasts the exit's bound
        cache = Make();
        cache->SetMergeFileOpener(GatedDisk::Opener(gate));
        cache->Start();
        for (int i = 0; i < 4; ++i) Rotate();
        cache->FixWindow(RecordPurpose::Manual, 0);
        std::vector<std::string> kept;
        for (const CacheSegment& seg : cache->Segments(0))
            if (cache->Window(RecordPurpose::Manual, 0).Holds(seg.begun)) kept.push_back(seg.path);
        ASSERT_EQ(kept.size(), 3u);
        const std::string clip = (dir / "video" / (std::string(c.name) + ".avi")).string();
        WriteAvi(clip, 40);
        ASSERT_EQ(cache->StartMerge(RecordPurpose::Manual, 0, clip, cache->Window(RecordPurpose::Manual, 0),
                                    nullptr),
                  1);
        ASSERT_TRUE(WaitUntil([&] { return gate.entered > 0; }));

        EXPECT_TRUE(cache->Stop(BootClock::now()));
        EXPECT_EQ(cache->MergesRunning(), c.held ? 1 : 0);
        EXPECT_EQ(Count("The merge of the cached video into the file " + clip +
                        " did not end in time; the next start finishes it."),
                  1);
        EXPECT_EQ(cacheRecording[0], 0);
        EXPECT_FALSE(cache->MergePending(0));
        EXPECT_EQ(ListedFiles(), kept) << "only the cut merge's seconds";
        gate.open = true;
        cache.reset();  // joins a merge still held
        EXPECT_EQ(FramesOf(clip), 40u) << "the clip as recorded";
        EXPECT_TRUE(fs::exists(MergeNotePath(clip, (dir / "Cache").string())));
        EXPECT_FALSE(fs::exists(MergedTempPath(clip)));

        log.clear();
        cache = Make();
        cache->RemoveLeftovers((dir / "video").string());
        EXPECT_EQ(Count("The merge of the cached video into the file " + clip +
                        " that the last run cut short is finished."),
                  1);
        EXPECT_EQ(FramesOf(clip), 49u) << "three cached seconds of three frames in front";
        EXPECT_TRUE(FilesInCache().empty());
        EXPECT_FALSE(fs::exists(MergeNotePath(clip, (dir / "Cache").string())));
    }
}

}  // namespace
