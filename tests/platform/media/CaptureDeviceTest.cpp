/*
 * Runs capture devices on generated test patterns and checks what a caller sees of them: sizes,
 * pictures, state and reports. Frame numbers tie the calls together: WaitForFrameAfter(n) gives a
 * number above n once there is a newer picture, and LatestFrame or Latest hands over a picture
 * with its own number, which serves as the next n. A device that failed to open or was closed
 * gives 0. State reports arrive on the device's thread while the test polls from its own, so they
 * pass through the locked StateLog.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/CaptureDevice.h"
#include "tests/kit/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// Bound for anything that should happen within a few frame times; never reached when things work.
constexpr auto kPatience = 10s;

TEST(CaptureDevice, TestPatternDeliversMovingPicturesAtTheAskedSize) {
    // The size asked for, then the size expected; asking for 0 x 0 gets the pattern's own 320 x
    // 240.
    struct Case {
        int askW, askH, w, h;
    } cases[] = {{160, 120, 160, 120}, {0, 0, 320, 240}, {640, 480, 640, 480}};
    for (const Case& c : cases) {
        CaptureDevice device;
        CaptureOpenError error;
        ASSERT_TRUE(device.Open("Test Pattern 1", TestPatternPath(1), c.askW, c.askH, -1, &error))
            << error.text;
        EXPECT_EQ(device.State(), CaptureState::Running);
        EXPECT_EQ(device.Width(), c.w);
        EXPECT_EQ(device.Height(), c.h);

        Frame first, second;
        // Real frames are numbered above 0, so waiting after 0 means waiting for the first one.
        uint64_t n1 = device.WaitForFrameAfter(0, kPatience);
        ASSERT_GT(n1, 0u);
        // The number is taken again with the picture, as a newer frame may have come since the
        // wait ended. Waiting after the older number could return at once, and the two pictures
        // compared could be the same one.
        n1 = device.LatestFrame(first);
        uint64_t n2 = device.WaitForFrameAfter(n1, kPatience);
        ASSERT_GT(n2, n1);
        device.LatestFrame(second);
        EXPECT_EQ(first.width, c.w);
        EXPECT_EQ(first.height, c.h);
        EXPECT_EQ(first.SizeBytes(), second.SizeBytes());
        EXPECT_NE(first.data, second.data) << "the picture moves";
    }
}

TEST(CaptureDevice, SharedPicturesStayAsTheyWereWhileHeld) {
    // More pictures held at once than the device keeps for reuse, and more taken after them.
    CaptureDevice device;
    ASSERT_TRUE(device.Open("held", TestPatternPath(1), 160, 120, -1));
    struct Held {
        // Shared with the device, not copied; bytes keeps a copy of what it held when it was
        // taken.
        std::shared_ptr<const Frame> picture;
        std::vector<uint8_t> bytes;
    };
    std::vector<Held> held;
    uint64_t n = 0;
    for (int i = 0; i < 10; ++i) {
        n = device.WaitForFrameAfter(n, kPatience);
        ASSERT_GT(n, 0u);
        Held h;
        n = device.Latest(h.picture);
        ASSERT_TRUE(h.picture);
        // Copied straight away, so that a later change to the shared picture shows up as a
        // difference.
        h.bytes = h.picture->data;
        held.push_back(std::move(h));
    }
    // All ten pictures are still held here, so a device that wrote new frames into one of them
    // would be caught by the comparison below.
    for (int i = 0; i < 5; ++i) n = device.WaitForFrameAfter(n, kPatience);
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i].picture->data, held[i].bytes) << "picture " << i;
    EXPECT_NE(held.front().bytes, held.back().bytes) << "the picture moves";

    // Once let go, the device's frames are reused and stay whole.
    held.clear();
    for (int i = 0; i < 10; ++i) n = device.WaitForFrameAfter(n, kPatience);
    Frame copy;
    device.LatestFrame(copy);
    EXPECT_EQ(copy.width, 160);
    // Three bytes a pixel with no padding, 57600 in all.
    EXPECT_EQ(copy.SizeBytes(), 160u * 120u * 3u);
}

TEST(CaptureDevice, UnopenableDeviceLeavesNothingRunning) {
    CaptureDevice device;
    CaptureOpenError error;
    EXPECT_FALSE(device.Open("none", "/nonexistent/video3", 0, 0, -1, &error));
    EXPECT_FALSE(error.text.empty());
    EXPECT_EQ(error.step, CaptureOpenError::Step::Device);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.State(), CaptureState::Stopped);
    // Given a size of its own so the test can tell that a device without pictures returns 0 and
    // leaves the caller's frame alone.
    Frame f(4, 4);
    EXPECT_EQ(device.LatestFrame(f), 0u);
    EXPECT_EQ(f.width, 4);
}

TEST(CaptureDevice, ReopenAndCloseForgetThePreviousDevice) {
    CaptureDevice device;
    ASSERT_TRUE(device.Open("a", TestPatternPath(1), 160, 120, -1));
    ASSERT_GT(device.WaitForFrameAfter(0, kPatience), 0u);
    // Opened over the running device, without Close. The width of 320 further down proves that the
    // picture is not one left over from the first source.
    ASSERT_TRUE(device.Open("b", TestPatternPath(2), 320, 240, -1));
    ASSERT_GT(device.WaitForFrameAfter(0, kPatience), 0u);
    Frame f;
    device.LatestFrame(f);
    EXPECT_EQ(f.width, 320);

    device.Close();
    // Closing a closed device has to do nothing.
    device.Close();
    EXPECT_EQ(device.State(), CaptureState::Stopped);
    EXPECT_EQ(device.Width(), 0);
    EXPECT_EQ(device.LatestFrame(f), 0u);
}

// Records what a device reports from its thread.
struct StateLog {
    std::mutex mutex;
    std::vector<CaptureState> states;
    // Written on the device's thread and read by the test without the mutex, hence atomic.
    std::atomic<uint64_t> frameAtFailure{0};
    void Add(CaptureState s) {
        std::lock_guard lock(mutex);
        states.push_back(s);
    }
    // Returns a copy, so the caller can look through it after the lock is released while more
    // states are added.
    std::vector<CaptureState> Get() {
        std::lock_guard lock(mutex);
        return states;
    }
};

TEST(CaptureDevice, VanishingSourceIsReportedAndComesBack) {
    // A source that ends under the grabber after half a second, and a steady one beside it.
    CaptureSource vanishing = SourceForDevicePath(TestPatternPath(1), 160, 120, -1);
    // Adds an option to the pattern's source text, which makes it end by itself.
    vanishing.url += ":duration=0.5";
    CaptureDevice device, steady;
    StateLog log, steadyLog;
    device.SetStateCallback([&](CaptureState s) {
        if (s == CaptureState::Failed) {
            Frame kept;
            // The callback asks the device for its picture, so the device must not hold a lock
            // that LatestFrame needs while it reports. The number is stored before the state is
            // logged: once the test sees Failed in the log, the number is there as well.
            log.frameAtFailure = device.LatestFrame(kept);
        }
        log.Add(s);
    });
    steady.SetStateCallback([&](CaptureState s) { steadyLog.Add(s); });
    ASSERT_TRUE(device.Open("vanishing", vanishing));
    ASSERT_TRUE(steady.Open("steady", TestPatternPath(2), 160, 120, -1));

    ASSERT_TRUE(WaitUntil([&] { return !log.Get().empty(); })) << "the end was not reported";
    EXPECT_EQ(log.Get()[0], CaptureState::Failed);
    EXPECT_GT(log.frameAtFailure.load(), 0u) << "the last picture is kept";
    Frame f;
    // Noted now so that the check at the end can show the steady device went on delivering after
    // its neighbour failed.
    const uint64_t steadyAtFailure = steady.LatestFrame(f);

    // At least two, not exactly two: the reopened source can end again and add further reports
    // before the test looks.
    ASSERT_TRUE(WaitUntil([&] { return log.Get().size() >= 2; })) << "never reopened";
    EXPECT_EQ(log.Get()[1], CaptureState::Running);
    // Numbering goes on across the reopening, so a caller still waiting after an old number gets
    // the new pictures.
    EXPECT_GT(device.WaitForFrameAfter(log.frameAtFailure, kPatience), log.frameAtFailure.load());
    device.LatestFrame(f);
    EXPECT_EQ(f.width, 160);

    EXPECT_GT(steady.WaitForFrameAfter(steadyAtFailure, kPatience), steadyAtFailure);
    EXPECT_EQ(steady.State(), CaptureState::Running);
    // Empty although the device was opened and ran: a successful Open is not reported to the
    // callback, which is also why the other log begins with Failed.
    EXPECT_TRUE(steadyLog.Get().empty());
}

}  // namespace
