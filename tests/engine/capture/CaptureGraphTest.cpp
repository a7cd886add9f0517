/*
 * Drives CCaptureGraph with two generated test cameras through start, grab, stop and failed
 * set-up, and DeviceFrames as the holder of the latest and previous pictures taken from it. A
 * started graph may not have a picture yet, so the tests poll against a deadline instead of
 * expecting the first grab to succeed. Buffers must have the graph's size before a grab fills
 * them. Failures are read from stderr, where the message boxes are written, and the last tests
 * check the error texts without any camera.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "engine/capture/CaptureGraph.h"
#include "engine/capture/DeviceFrames.h"
#include "platform/app/Clock.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/FrameGray.h"
#include "tests/kit/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Two test cameras present; message boxes answered on stderr.
class CaptureGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two cameras make testpattern:1 and testpattern:2 present and leave testpattern:3 as the
        // nearest absent one.
        setenv("KELVANE_TEST_CAMERAS", "2", 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    }
    void TearDown() override {
        unsetenv("KELVANE_TEST_CAMERAS");
        unsetenv("KELVANE_AUTO_ANSWER");
    }
    // Grabs until `accept` takes the frame; false after a generous bound.
    static bool GrabUntil(CCaptureGraph& graph, Frame& f, const std::function<bool()>& accept) {
        auto deadline = BootClock::now() + 10s;
        while (BootClock::now() < deadline) {
            // accept runs only after a successful copy, so it may look at the frame just filled. A
            // refused picture is overwritten by the next grab.
            if (graph.GrabFrame(f, 0) == 1 && accept()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

TEST_F(CaptureGraphTest, StartedTestCameraDeliversChangingFrames) {
    CCaptureGraph graph;
    // The size is known before Start, so a caller can make its buffers first.
    EXPECT_EQ(graph.Width(), 320);
    EXPECT_EQ(graph.Height(), 240);
    ASSERT_EQ(graph.Start(TestPatternPath(2)), 1);
    EXPECT_TRUE(graph.IsRunning());
    EXPECT_EQ(graph.DevicePath(), TestPatternPath(2));

    Frame first(graph.Width(), graph.Height());
    ASSERT_TRUE(GrabUntil(graph, first, [] { return true; }));
    Frame second(graph.Width(), graph.Height());
    // Grabs may return the same picture again, so only one that differs from the first ends the
    // wait.
    ASSERT_TRUE(GrabUntil(graph, second, [&] { return second.data != first.data; }))
        << "the picture never moved";

    graph.Stop();
    EXPECT_FALSE(graph.IsRunning());
    // A stopped graph gives nothing, even though it had delivered pictures and the buffer has the
    // right size.
    EXPECT_EQ(graph.GrabFrame(second, 0), 0);
    EXPECT_EQ(graph.Width(), 320);  // the recorded size stays

    // Stopped devices start again, and a start on a running one restarts it.
    ASSERT_EQ(graph.Start(TestPatternPath(1)), 1);
    ASSERT_EQ(graph.Start(TestPatternPath(1)), 1);
    EXPECT_TRUE(GrabUntil(graph, second, [] { return true; }));
}

// The capture's frames bring their grays; a grab that copies a picture's colours into a buffer
// leaves it no grays of the picture it held before.
TEST_F(CaptureGraphTest, CapturedFramesBringTheirGraysAndAGrabLeavesNoneStale) {
    CCaptureGraph graph;
    ASSERT_EQ(graph.Start(TestPatternPath(1)), 1);
    std::shared_ptr<const Frame> latest;
    const auto deadline = BootClock::now() + 10s;
    while (graph.LatestPicture(latest) != 1 && BootClock::now() < deadline) std::this_thread::sleep_for(20ms);
    // The pointer is still null if the deadline passed, so this must come before it is
    // dereferenced.
    ASSERT_TRUE(latest);
    EXPECT_TRUE(latest->HasGrays());

    Frame f(graph.Width(), graph.Height());
    // Without grays made beforehand, the check that none are left after the grab would pass even
    // if the grab never dropped them.
    MakeFrameGrays(f);  // the grays of a black picture
    // A new Frame is black, so this waits for a picture that has really replaced the contents the
    // grays were made from.
    ASSERT_TRUE(GrabUntil(graph, f, [&] { return f.data != Frame(f.width, f.height).data; }));
    EXPECT_FALSE(f.HasGrays());
}

TEST_F(CaptureGraphTest, GrabCopiesOnlyIntoABufferOfTheCaptureSize) {
    CCaptureGraph graph;
    ASSERT_EQ(graph.Start(TestPatternPath(1)), 1);
    Frame good(graph.Width(), graph.Height());
    // Once a picture is known to be there, a 0 below can only come from the buffer's shape, not
    // from a camera that is still starting.
    ASSERT_TRUE(GrabUntil(graph, good, [] { return true; }));

    // The turned shape holds 240 * 3 * 320 = 230400 bytes, the same as 320 * 3 * 240, so a check
    // of the byte count alone would let it through. The padded one has the right width and height
    // but a stride of 964 instead of 960.
    struct Case {
        const char* what;
        int w, h, stride;
    } cases[] = {
        {"smaller", 160, 120, 160 * 3},
        {"larger", 640, 480, 640 * 3},
        {"same bytes, other shape", 240, 320, 240 * 3},
        {"padded rows", 320, 240, 320 * 3 + 4},
        {"empty", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Frame f;
        f.width = c.w;
        f.height = c.h;
        f.stride = c.stride;
        // The fill makes a partial copy show as well as a full one.
        f.data.assign(static_cast<size_t>(c.stride) * c.h, 0x5A);
        const Frame before = f;
        EXPECT_EQ(graph.GrabFrame(f, 0), 0) << c.what;
        EXPECT_EQ(f.width, before.width) << c.what;
        EXPECT_EQ(f.stride, before.stride) << c.what;
        EXPECT_EQ(f.data, before.data) << c.what;
    }
}

TEST_F(CaptureGraphTest, DeviceFramesTakeTheCapturePictureOfTheAllocatedSizeOnly) {
    CCaptureGraph graph;
    ASSERT_EQ(graph.Start(TestPatternPath(1)), 1);
    DeviceFrames frames;
    EXPECT_FALSE(frames.Grab(graph, 0)) << "nothing allocated";

    // DeviceFrames is grabbed once below without polling, so the graph must already hold a
    // picture.
    Frame arrived(graph.Width(), graph.Height());
    ASSERT_TRUE(GrabUntil(graph, arrived, [] { return true; })) << "the camera's first picture";
    frames.Allocate(graph.Width(), graph.Height());
    const std::vector<uint8_t> black(static_cast<size_t>(graph.Width()) * graph.Height() * 3, 0);
    ASSERT_TRUE(frames.Grab(graph, 0));
    // Copied, because the next grab moves this picture on to the previous frame.
    const Frame first = frames.Latest();
    EXPECT_EQ(frames.Previous().data, black) << "the allocated frame before the first grab";
    EXPECT_NE(first.data, black);

    // The next grab moves the latest to the previous, whether or not the camera moved since.
    ASSERT_TRUE(frames.Grab(graph, 0));
    EXPECT_EQ(frames.Previous().data, first.data);
    // Hands both frames to the callback in one call, the latest first.
    frames.WithFrames([&](const Frame& latest, const Frame& previous) {
        EXPECT_EQ(latest.width, graph.Width());
        EXPECT_EQ(previous.height, graph.Height());
    });

    // Frames allocated for another size keep what they hold.
    frames.Allocate(160, 120);
    EXPECT_FALSE(frames.Grab(graph, 0));
    EXPECT_EQ(frames.Width(), 160);
    // Allocating again gives black frames of the new size, 160 * 120 * 3 = 57600 zero bytes, and
    // the refused grab leaves them so.
    EXPECT_EQ(frames.Latest().data, std::vector<uint8_t>(160 * 120 * 3, 0));

    frames.Free();
    EXPECT_FALSE(frames.Grab(graph, 0));
    // After Free, Latest still returns a frame, an empty one, while LatestShared returns null, so
    // users of the shared one must check it.
    EXPECT_TRUE(frames.Latest().Empty());
    EXPECT_EQ(frames.LatestShared(), nullptr);
}

// A camera that stops sending keeps its last picture, which is no longer of now after two
// seconds: since when is the time it came. Sending again makes it current at once.
TEST_F(CaptureGraphTest, APictureNotRenewedForTwoSecondsSaysSinceWhen) {
    const TempFolder folder("kv-pause");
    const std::filesystem::path pause = folder.Path();
    // Names the folder where a file called pause-2 holds back test camera 2; it is set before the
    // graph starts.
    setenv("KELVANE_TEST_CAMERAS_PAUSE", pause.c_str(), 1);
    CCaptureGraph graph;
    ASSERT_EQ(graph.Start(TestPatternPath(2)), 1);
    DeviceFrames frames;
    EXPECT_FALSE(frames.NoSignalSince()) << "nothing to mark before the buffers exist";
    frames.Allocate(graph.Width(), graph.Height());
    auto grabUntil = [&](const std::function<bool()>& done) {
        const auto deadline = BootClock::now() + 20s;
        while (BootClock::now() < deadline) {
            // The result is ignored, as done judges the state of the frames after each attempt.
            frames.Grab(graph, 0);
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    // Still the black allocated frame, so the wait below ends with the camera's first picture.
    Frame last = frames.Latest();
    ASSERT_TRUE(grabUntil([&] { return frames.Latest().data != last.data; }));
    EXPECT_FALSE(frames.NoSignalSince()) << "a picture that just came is of now";

    const int64_t before = NowSeconds();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // polling starts.
    std::ofstream(pause / "pause-2").put('\n');
    ASSERT_TRUE(grabUntil([&] { return frames.NoSignalSince().has_value(); }));
    const int64_t since = *frames.NoSignalSince();
    // Times are whole seconds and the last picture may come just before the pause: one at 99.9 is
    // recorded as 99 while before reads 100.
    EXPECT_GE(since, before - 1);
    EXPECT_LE(since, NowSeconds() - 1) << "the last picture came at least a second ago";
    last = frames.Latest();
    std::this_thread::sleep_for(200ms);
    frames.Grab(graph, 0);
    EXPECT_EQ(frames.Latest().data, last.data) << "the paused camera sent a picture";
    // The time belongs to the picture, so grabbing again without a new one must not move it
    // forward.
    EXPECT_EQ(frames.NoSignalSince(), since);

    std::filesystem::remove(pause / "pause-2");
    ASSERT_TRUE(grabUntil([&] { return !frames.NoSignalSince(); }));
    EXPECT_NE(frames.Latest().data, last.data);
    unsetenv("KELVANE_TEST_CAMERAS_PAUSE");
}

TEST_F(CaptureGraphTest, AbsentDeviceIsNotStartedAndNotAnnounced) {
    // Only an exact path counts as present: one number past the two cameras, an empty path and a
    // trailing space are all refused.
    const char* paths[] = {"/dev/video-none", "", "testpattern:3", "testpattern:1 "};
    for (const char* path : paths) {
        CCaptureGraph graph;
        testing::internal::CaptureStderr();
        EXPECT_EQ(graph.Start(path), 0) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("messagebox"), std::string::npos) << path;
        EXPECT_FALSE(graph.IsRunning());
        // The buffer has the capture size, so the 0 comes from the graph not running.
        Frame f(320, 240);
        EXPECT_EQ(graph.GrabFrame(f, 0), 0);
    }
}

// A present device that cannot be set up says which step failed, in a warning box with the
// default title, and stays stopped.
TEST_F(CaptureGraphTest, EachFailingSetUpStepOfAPresentDeviceHasItsOwnText) {
    struct Case {
        const char* what;
        const char* format;
        const char* url;
        const char* text;
    } cases[] = {
        {"cannot be opened", "lavfi", "nosuchsource=1",
         "Cannot find any camera device. Or the camera may be in use by other software."},
        {"not a capture device", "video4linux2", "/dev/null",
         "Cannot find any camera device. Or the camera may be in use by other software."},
        {"no reader of its kind", "nosuchformat", "x",
         "Initialize the Direct Show failed when creating the graph builder."},
        {"no video", "lavfi", "anullsrc",
         "Initialize the Direct Show failed when inserting the video capture device to the direct show "
         "filter "
         "graph."},
        {"pictures that cannot be converted", "lavfi", "color=size=32x24:rate=10,format=bgr4",
         "Initialize the Direct Show failed when setting the media type of the snapshot grabber"},
    };
    for (const Case& c : cases) {
        CCaptureGraph graph;
        CaptureSource source;
        source.format = c.format;
        source.url = c.url;
        source.nonBlocking = true;
        // Replaces what the graph opens, while Start still gets the path of a present camera. The
        // failure therefore comes from the set-up step and is announced, unlike the silent refusal
        // of an absent device.
        graph.UseSource(source);
        testing::internal::CaptureStderr();
        EXPECT_EQ(graph.Start(TestPatternPath(1)), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        // The closing newline pins the end of the text, so a longer message that merely begins the
        // same way does not pass.
        EXPECT_NE(said.find(std::string("messagebox: [warning: ok] Error: ") + c.text + "\n"),
                  std::string::npos)
            << c.what << ": " << said;
        EXPECT_FALSE(graph.IsRunning()) << c.what;
    }
}

// Each step says something of its own, never the general failure.
TEST(CaptureGraphText, EverySetUpStepHasATextOfItsOwn) {
    using Step = CaptureOpenError::Step;
    // Step::None is left out because it stands for no particular step and gets the general text,
    // as checked at the end.
    const Step steps[] = {Step::InputKind,   Step::Context,       Step::Device,
                          Step::VideoStream, Step::Decoder,       Step::DecoderSetup,
                          Step::DecoderOpen, Step::PictureFormat, Step::Buffers};
    const std::string general = CCaptureGraph::ErrorText(CCaptureGraph::kSetupFailedText);
    std::set<std::string> texts;
    for (Step step : steps) {
        const std::string text = CCaptureGraph::ErrorText(CCaptureGraph::SetupErrorText(step));
        EXPECT_NE(text, general) << static_cast<int>(step);
        texts.insert(text);
    }
    // The set drops duplicates, so nine entries for nine steps prove that no two share a text.
    EXPECT_EQ(texts.size(), std::size(steps));
    EXPECT_EQ(CCaptureGraph::ErrorText(CCaptureGraph::SetupErrorText(Step::None)), general);
}

TEST(CaptureGraphText, ErrorTextFallsBackToTheGeneralFailure) {
    // Texts are compared in full, so a change of spacing or punctuation fails here too.
    EXPECT_EQ(CCaptureGraph::ErrorText(67),
              "Cannot find any camera device. Or the camera may be in use by other software.");
    EXPECT_EQ(CCaptureGraph::ErrorText(68),
              "Initialize the Direct Show failed when creating the filter graph manager.");
    EXPECT_EQ(CCaptureGraph::ErrorText(78),
              "Initialize the Direct Show failed.Please ensure that your DirectX is 8.1 or later.");
}

}  // namespace
