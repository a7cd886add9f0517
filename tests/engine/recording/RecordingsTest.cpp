#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/recording/CameraLines.h"
#include "engine/recording/OpeningWait.h"
#include "engine/recording/Recordings.h"
#include "platform/media/FourCC.h"
#include "tests/kit/FakeClock.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Closes the test finishes by hand, and the follow-ups the recorder would run after them.
struct Closes {
    std::vector<std::shared_ptr<FileClose>> closes;
    std::vector<std::pair<std::shared_ptr<const FileClose>, std::function<void(int)>>> followUps;

    CameraLines::AfterClose AfterClose() {
        return [this](std::shared_ptr<const FileClose> close, std::function<void(int)> then) {
            followUps.push_back({std::move(close), std::move(then)});
        };
    }
    // Finishes close `i` with `result`, then runs the follow-ups of every close finished, as the
    // recorder's RunClosed does.
    void Finish(size_t i, int result) {
        closes[i]->Finish(result);
        std::erase_if(followUps, [](auto& f) {
            if (!f.first->Done()) return false;
            f.second(f.first->Wait());
            return true;
        });
    }
};

// A camera's line that tells how a file ended waits for the file, and the camera's later lines
// wait behind it; another camera's lines do not.
TEST(CameraLines, ACamerasLinesKeepTheirOrderUntilTheFileTheyWaitForIsFinished) {
    const struct {
        const char* name;
        std::vector<std::pair<size_t, int>> finished;  // close, result, in the order they finish
        std::vector<std::string> logged;
    } cases[] = {
        {"nothing finished", {}, {"b: plain"}},
        {"the first file finished", {{0, 0}}, {"b: plain", "a: first 0", "a: plain"}},
        {"the later file finished first", {{1, 0}}, {"b: plain"}},
        {"both, the later first, the first failing",
         {{1, 0}, {0, -5}},
         {"b: plain", "a: first -5", "a: plain", "a: second 0"}},
    };
    for (const auto& c : cases) {
        Closes closes;
        closes.closes = {std::make_shared<FileClose>("first.avi"), std::make_shared<FileClose>("second.avi")};
        std::vector<std::string> log;
        CameraLines lines([&](const std::string& line) { log.push_back(line); }, closes.AfterClose());
        lines.Log("a", closes.closes[0], [](int r) { return "a: first " + std::to_string(r); });
        lines.Log("a", nullptr, [](int) { return std::string("a: plain"); });
        lines.Log("b", nullptr, [](int) { return std::string("b: plain"); });
        lines.Log("a", closes.closes[1], [](int r) { return "a: second " + std::to_string(r); });
        for (const auto& [close, result] : c.finished) closes.Finish(close, result);
        EXPECT_EQ(log, c.logged) << c.name;
        EXPECT_EQ(lines.Waiting("a"), 3 - (log.size() - 1)) << c.name;
        EXPECT_EQ(lines.Waiting("b"), 0u) << c.name;
    }
}

// The starts of one event-loop turn share one wait for their files: a disk that does not answer
// holds the window once a turn, not once a start; the next turn has its wait again.
TEST(OpeningWait, TheStartsOfATurnShareOneWaitForTheirFiles) {
    const struct {
        const char* name;
        std::chrono::milliseconds answersAfter;  // each opening's; -1: never
        int starts;
        int known;                         // starts whose result was known in time
        std::chrono::milliseconds waited;  // all together
    } cases[] = {
        {"a disk that answers at once", 0ms, 16, 16, 0ms},
        {"a slow disk", 300ms, 5, 3, 1000ms},
        {"a disk that never answers", -1ms, 16, 0, 1000ms},
    };
    for (const auto& c : cases) {
        BootClock::time_point now{};
        std::vector<std::function<void()>> nextTurn;
        // Each opening takes its time on the fake clock, as much of it as the wait allows.
        OpeningWait wait([&](std::function<void()> reset) { nextTurn.push_back(std::move(reset)); },
                         [&] { return now; },
                         [&](const std::shared_future<int>&, BootClock::duration limit) {
                             const bool answers = c.answersAfter >= 0ms && c.answersAfter <= limit;
                             now += answers ? BootClock::duration(c.answersAfter) : limit;
                             return answers;
                         });
        for (int turn = 0; turn < 2; ++turn) {
            const auto begun = now;
            int known = 0;
            for (int i = 0; i < c.starts; ++i) known += wait.Wait(std::shared_future<int>{}) ? 1 : 0;
            EXPECT_EQ(known, c.known) << c.name << ", turn " << turn;
            EXPECT_EQ(now - begun, c.waited) << c.name << ", turn " << turn;
            ASSERT_EQ(nextTurn.size(), 1u) << c.name << ": one reset a turn";
            std::exchange(nextTurn, {}).front()();
        }
    }
}

// A camera whose captions are off, so its frames are written as they are without a GUI application.
CCameraData PlainCamera() {
    CCameraData camera;
    camera.m_bShowName = camera.m_bShowDate = camera.m_bShowTime = camera.m_bShowMessage = 0;
    camera.m_strCodecName = "Full Frames (Uncompressed)";
    camera.m_fccHandler = static_cast<int32_t>(MakeFourCC("DIB "));
    return camera;
}

constexpr int kW = 64, kH = 48;

class RecordingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        naming = {"YYMMDD-HHMMSS", dir.string(), dir.string()};
        recorder.SetClock([this] { return step; });
        recorder.SetFrameReader([this](int) { return frame; });
        Recordings::Host host;
        host.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        host.post = [this](std::function<void()> call) {
            std::lock_guard lock(postMutex);
            posted.push_back(std::move(call));
        };
        host.freeKB = [](const std::string&) { return int64_t{1} << 30; };
        host.writerFailed = [this](bool started, const CAviVfwWriter&, bool box) {
            failures.push_back({started, box});
        };
        host.waits = [](const CAviVfwWriter&) {};
        host.ended = [this](int slot, RecordPurpose purpose, const std::string&, bool) {
            ended.push_back({slot, purpose});
        };
        host.cameraName = [](int slot) { return "cam" + std::to_string(slot + 1); };
        host.refreshView = [this] { ++refreshed; };
        recordings.SetHost(std::move(host));
        for (RecordPurpose p : kRecordPurposes) recordings.SetFlags(p, flags[static_cast<size_t>(p)].data());
        recordings.SetMergePending(mergePending.data());
    }
    void TearDown() override { recorder.EndAll(); }

    // Runs what was posted to the UI thread so far.
    void RunPosted() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(postMutex);
            calls.swap(posted);
        }
        for (auto& call : calls) call();
    }

    int Open(RecordPurpose purpose, int slot, const std::string& name) {
        Recordings::Start start;
        start.fileName = name;
        start.width = kW;
        start.height = kH;
        start.source.device = 0;
        start.source.live = true;
        start.source.camera = PlainCamera();
        start.naming = naming;
        return recordings.Open(purpose, slot, PlainCamera(), start);
    }

    TempFolder temp{"kv-recordings"};
    fs::path dir;
    VideoNaming naming;
    FramePacer::Clock::time_point step = FramePacer::Clock::time_point{} + 1h;
    std::shared_ptr<const Frame> frame = std::make_shared<const Frame>(kW, kH);
    CRecorder recorder;
    Recordings recordings{recorder};
    std::mutex logMutex, postMutex;
    std::vector<std::string> log;
    std::vector<std::function<void()>> posted;
    std::vector<std::pair<bool, bool>> failures;  // started, box
    std::vector<std::pair<int, RecordPurpose>> ended;
    int refreshed = 0;
    std::array<std::array<int, kSlotCount>, kRecordPurposeCount> flags{};
    std::array<int, kSlotCount> mergePending{};
};

// A name repeats when two recordings start in one second or the clock goes back: a file on disk
// holds its name, and so does a file still being finished that is no longer on disk (a cache
// segment deleted as it ends).
TEST_F(RecordingsTest, ARecordingsNameIsTheFirstNotHeldByAFileOrARecording) {
    FakeClock clock(1'700'000'000);
    const std::string first = MakeVideoFileName(2, "video", 1'700'000'000, naming);
    const std::string next = first.substr(0, first.size() - 4) + "-1.avi";
    ScriptedDisk::Disk gate;
    std::shared_ptr<const FileClose> held;
    const struct {
        const char* name;
        std::function<void()> hold;
        std::string expected;
    } cases[] = {
        {"nothing holds it", [] {}, first},
        {"a file on disk", [&] { std::ofstream(first) << "x"; }, next},
        {"a file still being finished",
         [&] {
             fs::remove(first);
             recorder.Writer(RecordPurpose::Manual, 2).SetFileOpener(ScriptedDisk::Opener(gate));
             ASSERT_EQ(Open(RecordPurpose::Manual, 2, first), 1);
             gate.closable = false;
             held = recorder.End(RecordPurpose::Manual, 2);
             ASSERT_TRUE(WaitUntil([&] { return gate.closing == 1; }));
             fs::remove(first);
         },
         next},
    };
    for (const auto& c : cases) {
        c.hold();
        EXPECT_EQ(recordings.MakeName(2, RecordPurpose::Manual, naming), c.expected) << c.name;
        EXPECT_EQ(recorder.Writer(RecordPurpose::Manual, 2).GetNameTime(), 1'700'000'000) << c.name;
    }
    gate.closable = true;
    if (held) held->Wait();  // the close goes through the gate, which must outlive it
}

// A recording whose file is full goes on in the next free name of its own second, and its files
// are listed in the order they were written.
TEST_F(RecordingsTest, ARecordingGoesOnInItsLaterFilesAndListsThemAll) {
    FakeClock clock(1'700'000'000);
    const std::string first = recordings.MakeName(0, RecordPurpose::Motion, naming);
    const std::string stem = first.substr(0, first.size() - 4);
    std::ofstream(stem + "-1.avi") << "someone else's";
    // Room for a few frames a file.
    recorder.Writer(RecordPurpose::Motion, 0).SetSizeLimit(4 * kW * kH * 3 + 8192);
    ASSERT_EQ(Open(RecordPurpose::Motion, 0, first), 1);
    for (int i = 1; i <= 12; ++i) {
        step += 100ms;
        recorder.RecordAllCameras();
    }
    recorder.End(RecordPurpose::Motion, 0)->Wait();
    const auto files = recordings.Files(RecordPurpose::Motion, 0);
    ASSERT_TRUE(files);
    const auto written = files->Written();
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], first);
    EXPECT_EQ(written[1], stem + "-2.avi") << "the taken name was skipped";
    EXPECT_EQ(written[2], stem + "-3.avi");
    EXPECT_EQ(recordings.Files(RecordPurpose::Manual, 0), nullptr);
}

// A start whose file cannot be made is told and ends at once; a writer that fails later ends its
// recording, clears its flags and tells who runs it, but a cache segment leaves the cache on, and
// a recording that ended meanwhile is only told.
TEST_F(RecordingsTest, AFailedRecordingEndsAndIsToldAsItsPurposeWants) {
    EXPECT_EQ(Open(RecordPurpose::Manual, 0, (dir / "missing" / "a.avi").string()), 0);
    EXPECT_EQ(recorder.Current(RecordPurpose::Manual, 0), 0u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], std::make_pair(false, true));
    WaitUntil([&] {
        RunPosted();
        return failures.size() == 2;
    });  // its failure report comes later
    failures.clear();

    const struct {
        const char* name;
        RecordPurpose purpose;
        bool endedFirst;
        bool box;
        int flagAfter, pendingAfter;
        std::vector<std::string> logged;
        size_t endedTold;
    } cases[] = {
        {"a manual recording",
         RecordPurpose::Manual,
         false,
         true,
         0,
         0,
         {"Stop video recording of the camera - cam2 failed."},
         0},
        {"an alert clip", RecordPurpose::Motion, false, true, 0, 0, {}, 1},
        {"a cache segment", RecordPurpose::Cache, false, false, 1, 1, {}, 1},
        {"one that ended meanwhile", RecordPurpose::Manual, true, false, 1, 1, {}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Open(c.purpose, 1, (dir / (std::string(c.name) + ".avi")).string()), 1) << c.name;
        const uint64_t id = recorder.Current(c.purpose, 1);
        flags[static_cast<size_t>(c.purpose)][1] = 1;
        mergePending[1] = 1;
        if (c.endedFirst) recorder.End(c.purpose, 1);
        log.clear();
        failures.clear();
        ended.clear();
        recordings.Failed(1, c.purpose, id, true);
        ASSERT_EQ(failures.size(), 1u) << c.name;
        EXPECT_EQ(failures[0].second, c.box) << c.name;
        EXPECT_EQ(recorder.Current(c.purpose, 1), 0u) << c.name;
        EXPECT_EQ(flags[static_cast<size_t>(c.purpose)][1], c.flagAfter) << c.name;
        EXPECT_EQ(mergePending[1], c.pendingAfter) << c.name;
        EXPECT_EQ(log, c.logged) << c.name;
        EXPECT_EQ(ended.size(), c.endedTold) << c.name;
    }
}

}  // namespace
