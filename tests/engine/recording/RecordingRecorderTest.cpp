#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "engine/cache/ClipMerge.h"
#include "engine/capture/NoSignalMark.h"
#include "engine/recording/Recorder.h"
#include "engine/snapshot/Caption.h"
#include "platform/app/Clock.h"
#include "platform/media/AviReader.h"
#include "platform/media/CompressorTable.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoEncoder.h"
#include "tests/engine/GuiTestApp.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kW = 64, kH = 48;

// A frame whose every byte says where it is: blue the column, green the stored row, red `seed`.
Frame Pattern(int seed, int w = kW, int h = kH) {
    Frame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = f.StoredRow(y) + 3 * x;
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = uint8_t(seed);
        }
    return f;
}

// `f` as a camera turned by `viewType` records it.
Frame Turned(const Frame& f, int viewType) {
    const bool flip = viewType == 1 || viewType == 6, mirror = viewType == 2 || viewType == 6;
    Frame out(f.width, f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            std::copy_n(f.StoredRow(flip ? f.height - 1 - y : y) + 3 * (mirror ? f.width - 1 - x : x), 3,
                        out.StoredRow(y) + 3 * x);
    return out;
}

// A camera without a caption, so its frames are recorded as they are whether or not this program
// has made a GUI application (which captions need) by then.
RecordSource Live(int device, int viewType = 0) {
    RecordSource s;
    s.device = device;
    s.viewType = viewType;
    s.live = true;
    s.camera.m_bShowName = s.camera.m_bShowDate = s.camera.m_bShowTime = s.camera.m_bShowMessage = 0;
    return s;
}

class RecordingRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
        recorder.SetClock([this] { return now; });
        recorder.SetFrameReader([this](int device) -> std::shared_ptr<const Frame> {
            std::lock_guard lock(framesMutex);
            auto it = devices.find(device);
            return it != devices.end() ? it->second : nullptr;
        });
        recorder.SetFailureSink([this](int slot, RecordPurpose purpose, uint64_t id, bool created) {
            failures.push_back({slot, purpose, id, created});
        });
    }
    void TearDown() override { recorder.EndAll(); }

    // The capture's newest frame of `device`, as it shares it: never written again.
    std::shared_ptr<const Frame> SetDeviceFrame(int device, Frame f) {
        auto shared = std::make_shared<const Frame>(std::move(f));
        std::lock_guard lock(framesMutex);
        devices[device] = shared;
        return shared;
    }

    // Sets the writer of (purpose, slot) for uncompressed frames into `name`, and the slot's source.
    CAviVfwWriter& Configure(RecordPurpose purpose, int slot, const std::string& name, RecordSource source,
                             int fps = 10) {
        CAviVfwWriter& w = recorder.Writer(purpose, slot);
        w.SetFrameRate(fps);
        w.SetFrameSize(kW, kH);
        w.SetFileName((dir / name).string());
        w.SetCodec("Full Frames (Uncompressed)", MakeFourCC("DIB "));
        recorder.SetSource(slot, source);
        return w;
    }

    // Opens the writer of (purpose, slot) for uncompressed frames and begins recording into it.
    uint64_t Start(RecordPurpose purpose, int slot, const std::string& name, RecordSource source,
                   int fps = 10) {
        CAviVfwWriter& w = Configure(purpose, slot, name, source, fps);
        std::shared_future<int> opening;
        const uint64_t id = recorder.OpenAndBegin(purpose, slot, kW, kH, fps, &opening);
        EXPECT_EQ(opening.get(), 0) << w.GetStatus();
        return id;
    }

    // Ends (purpose, slot) on another thread: an End that waits for the gated disk fails the test
    // (the gate is opened) instead of hanging it.
    std::shared_ptr<const FileClose> EndWithoutWaiting(RecordPurpose purpose, int slot,
                                                       ScriptedDisk::Disk& gate) {
        auto ending = std::async(std::launch::async, [&] { return recorder.End(purpose, slot); });
        if (ending.wait_for(20s) != std::future_status::ready) {
            gate.closable = true;
            ADD_FAILURE() << "End waited for the file to be finished";
        }
        return ending.get();
    }

    // A cache segment of two frames of Pattern(1) in `slot`, ended on a gated disk whose gate holds
    // its close; null when the close never reaches the gate.
    std::shared_ptr<const FileClose> SegmentStillFinishing(int slot, const std::string& name,
                                                           ScriptedDisk::Disk& gate) {
        recorder.Writer(RecordPurpose::Cache, slot).SetFileOpener(ScriptedDisk::Opener(gate));
        SetDeviceFrame(0, Pattern(1));
        Start(RecordPurpose::Cache, slot, name, Live(0));
        StepAt(100ms);
        StepAt(200ms);
        gate.closable = false;
        auto close = EndWithoutWaiting(RecordPurpose::Cache, slot, gate);
        if (!WaitUntil([&] { return gate.closing == 1; })) return nullptr;
        return close;
    }

    void StepAt(std::chrono::milliseconds sinceStart) {
        now = FramePacer::Clock::time_point{} + 1h + sinceStart;
        recorder.RecordAllCameras();
    }

    std::vector<Frame> FramesIn(const std::string& name) {
        AviReader reader;
        std::string error;
        std::vector<Frame> frames;
        EXPECT_TRUE(reader.Open((dir / name).string(), &error)) << name << ": " << error;
        EXPECT_EQ(reader.Index().size(), reader.Chunks().size()) << name;
        for (const AviChunk& chunk : reader.Chunks()) {
            Frame f(kW, kH);
            EXPECT_TRUE(reader.ReadChunk(chunk, f.data));
            frames.push_back(std::move(f));
        }
        return frames;
    }

    struct Failure {
        int slot;
        RecordPurpose purpose;
        uint64_t id;
        bool created;
    };

    TempFolder temp{"kv-recorder"};
    fs::path dir;
    FramePacer::Clock::time_point now = FramePacer::Clock::time_point{} + 1h;
    std::mutex framesMutex;
    std::map<int, std::shared_ptr<const Frame>> devices;
    std::vector<Failure> failures;
    CRecorder recorder;
};

TEST_F(RecordingRecorder, EachSlotIsTurnedAsItsCameraIsSet) {
    const int viewTypes[] = {0, 1, 2, 6, 3};
    for (int slot = 0; slot < 5; ++slot) {
        SetDeviceFrame(slot, Pattern(slot));
        Start(RecordPurpose::Manual, slot, std::to_string(slot) + ".avi", Live(slot, viewTypes[slot]));
    }
    StepAt(0ms);
    recorder.EndAll();
    for (int slot = 0; slot < 5; ++slot) {
        const auto frames = FramesIn(std::to_string(slot) + ".avi");
        ASSERT_EQ(frames.size(), 1u) << "view type " << viewTypes[slot];
        EXPECT_EQ(frames[0].data, Turned(Pattern(slot), viewTypes[slot]).data)
            << "view type " << viewTypes[slot];
    }
}

TEST_F(RecordingRecorder, ACameraThatIsOffGoneOrOfAnotherSizeRepeatsTheLastGoodFrame) {
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "a.avi", Live(0));
    RecordSource off = Live(0);
    off.live = false;
    Start(RecordPurpose::Manual, 1, "never.avi", off);  // off from the start: black

    StepAt(0ms);
    SetDeviceFrame(0, Pattern(2));
    recorder.SetSource(0, off);
    StepAt(100ms);
    recorder.SetSource(0, Live(0));
    SetDeviceFrame(0, Pattern(3, kW / 2, kH / 2));
    StepAt(200ms);
    SetDeviceFrame(0, Pattern(4));
    StepAt(300ms);
    recorder.SetSource(0, Live(-1));
    StepAt(400ms);
    recorder.EndAll();

    // Each frame is taken when its period has passed: at 100, 200, 300 and 400 ms.
    const auto frames = FramesIn("a.avi");
    const int expected[] = {1, 1, 4, 4};
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].data, Pattern(expected[i]).data) << i;
    const auto black = FramesIn("never.avi");
    ASSERT_EQ(black.size(), 4u);
    EXPECT_EQ(black[3].data, Frame(kW, kH).data);
}

// While its camera sends nothing new the recording keeps its pace with the last picture marked as
// not of now, and takes the camera's pictures unmarked again when they come.
TEST_F(RecordingRecorder, ACameraWithoutSignalIsRecordedMarkedAtItsPace) {
    GuiApp();
    constexpr int64_t kSince = 1709622490;
    std::atomic<bool> lost{false};
    recorder.SetSignalReader([&](int device) -> std::optional<int64_t> {
        if (device == 0 && lost) return kSince;
        return std::nullopt;
    });
    SetDeviceFrame(0, Pattern(1));
    SetDeviceFrame(1, Pattern(5));
    // Cameras without a caption: the frames hold the picture and the mark alone.
    RecordSource turned = Live(0, 1), other = Live(1);
    for (RecordSource* s : {&turned, &other})
        s->camera.m_bShowName = s->camera.m_bShowDate = s->camera.m_bShowTime = 0;
    Start(RecordPurpose::Manual, 0, "a.avi", turned);
    Start(RecordPurpose::Manual, 1, "other.avi", other);
    StepAt(0ms);
    StepAt(100ms);
    lost = true;
    StepAt(200ms);
    StepAt(300ms);
    lost = false;
    SetDeviceFrame(0, Pattern(2));
    StepAt(400ms);
    recorder.EndAll();

    Frame marked = Turned(Pattern(1), 1);
    MarkNoSignal(marked, kSince);
    ASSERT_NE(marked.data, Turned(Pattern(1), 1).data);
    const auto frames = FramesIn("a.avi");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].data, Turned(Pattern(1), 1).data);
    EXPECT_EQ(frames[1].data, marked.data) << "marked upright, after the camera's turn";
    EXPECT_EQ(frames[2].data, marked.data);
    EXPECT_EQ(frames[3].data, Turned(Pattern(2), 1).data);
    for (const Frame& f : FramesIn("other.avi"))
        EXPECT_EQ(f.data, Pattern(5).data) << "another camera's signal";
}

TEST_F(RecordingRecorder, EveryBankOfASlotGetsTheFrameAndALateStepMakesUpTheTime) {
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "manual.avi", Live(0));
    Start(RecordPurpose::Motion, 0, "motion.avi", Live(0));
    StepAt(150ms);
    SetDeviceFrame(0, Pattern(2));
    StepAt(440ms);  // two steps were missed
    recorder.EndAll();
    for (const char* name : {"manual.avi", "motion.avi"}) {
        const auto frames = FramesIn(name);
        ASSERT_EQ(frames.size(), 4u) << name;
        EXPECT_EQ(frames[0].data, Pattern(1).data) << name;
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(frames[i].data, Pattern(2).data) << name << " " << i;
    }
    EXPECT_EQ(recorder.Counters().written, 8);
    EXPECT_EQ(recorder.Counters().repeated, 4);
    EXPECT_EQ(recorder.Counters().dropped, 0);
}

// The step only takes frames: with every encoder stalled it still returns, nothing is repeated for
// lateness, and once the encoders go on every file holds every frame taken, in order, none of them
// written over while its encoder waited (turned slots draw into frames of their own).
TEST_F(RecordingRecorder, StalledEncodersNeverHoldTheStep) {
    ScriptedDisk::Disk gate;
    auto viewType = [](int slot) { return slot % 2 == 0 ? 0 : 1; };
    for (int slot = 0; slot < kSlotCount; ++slot) {
        recorder.Writer(RecordPurpose::Manual, slot).SetFileOpener(ScriptedDisk::Opener(gate));
        SetDeviceFrame(slot, Pattern(0));
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
        Start(RecordPurpose::Manual, slot, std::to_string(slot) + ".avi", Live(slot, viewType(slot)));
    recorder.Flush();
    gate.open = false;

    auto steps = std::async(std::launch::async, [&] {
        for (int i = 1; i <= 10; ++i) {
            for (int slot = 0; slot < kSlotCount; ++slot) SetDeviceFrame(slot, Pattern(i));
            StepAt(std::chrono::milliseconds(100 * i));
        }
    });
    const bool stepped = steps.wait_for(20s) == std::future_status::ready;
    gate.open = true;
    steps.wait();
    ASSERT_TRUE(stepped) << "the step waited for the encoders";
    recorder.EndAll();
    EXPECT_EQ(recorder.Counters().repeated, 0);
    EXPECT_EQ(recorder.Counters().dropped, 0);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto frames = FramesIn(std::to_string(slot) + ".avi");
        ASSERT_EQ(frames.size(), 10u) << slot;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].data, Turned(Pattern(static_cast<int>(i) + 1), viewType(slot)).data)
                << slot << " " << i;
    }
}

// A compressor too slow for its camera: every new picture costs it `cost` (slept in the write of
// its chunk); a repeat of the picture before costs nothing. `fresh` counts the new pictures.
class SlowCompressor final : public WritableFile {
public:
    struct Cost {
        std::chrono::milliseconds cost{100};
        std::atomic<int> fresh{0};
    };
    SlowCompressor(std::unique_ptr<WritableFile> file, Cost& cost) : m_file(std::move(file)), m_cost(cost) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        if (pieces.size() == 3) {  // a frame chunk: header, picture, pad
            const auto* picture = static_cast<const char*>(pieces.begin()[1].data);
            std::string bytes(picture, pieces.begin()[1].size);
            if (bytes != m_last) {
                ++m_cost.fresh;
                std::this_thread::sleep_for(m_cost.cost);
                m_last = std::move(bytes);
            }
        }
        return m_file->WriteAt(offset, pieces);
    }
    bool Truncate(uint64_t size) override { return m_file->Truncate(size); }
    bool Close() override { return m_file->Close(); }

private:
    std::unique_ptr<WritableFile> m_file;
    Cost& m_cost;
    std::string m_last;
};

// An encoder that falls behind gives up pictures instead of piling them up, the picture before
// stands in for each so the file keeps its length, the log tells how many, and a stop waits for
// no pile of pictures still to compress.
TEST_F(RecordingRecorder, ASlowEncoderGivesUpPicturesAndDoesNotHoldTheStop) {
    SlowCompressor::Cost cost;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener([&](const std::string& path, std::string* error) {
        auto file = OpenWritableFile(path, error);
        return file ? std::make_unique<SlowCompressor>(std::move(file), cost) : nullptr;
    });
    std::mutex noticesMutex;
    std::vector<std::string> notices;
    recorder.Writer(RecordPurpose::Manual, 0).SetNoticeSink([&](const std::string& line) {
        std::lock_guard lock(noticesMutex);
        notices.push_back(line);
    });
    SetDeviceFrame(0, Pattern(0));
    Start(RecordPurpose::Manual, 0, "slow.avi", Live(0));
    constexpr int kSteps = 80;
    for (int i = 1; i <= kSteps; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
        std::this_thread::sleep_for(25ms);  // the camera's pictures come four times as fast as they compress
    }
    const int freshBeforeStop = cost.fresh;
    const auto close = recorder.End(RecordPurpose::Manual, 0);
    ASSERT_EQ(close->Wait(), 0);
    // Half a second of compressing, the picture under way and the final one at most.
    EXPECT_LE(cost.fresh - freshBeforeStop, 10) << "the stop waited for a pile of pictures";
    EXPECT_GT(recorder.Counters().dropped, 0);
    const auto frames = FramesIn("slow.avi");
    EXPECT_GE(frames.size(), size_t(kSteps)) << "pictures given up were left out of the file's time";
    std::lock_guard lock(noticesMutex);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("could not keep up: " + std::to_string(recorder.Counters().dropped) +
                              " pictures were given up and the previous picture stands in for each."),
              std::string::npos)
        << notices[0];
}

// Encoders that are all held while every camera keeps sending new pictures: what waits for them
// stays within the bound, however many recordings fall behind, and the pictures given up are
// counted, told in the log and stood in for, so each file keeps its length.
TEST_F(RecordingRecorder, HeldEncodersHoldNoMoreThanTheBoundOfPicturesAllTogether) {
    constexpr int kSlots = 8, kSteps = 60;
    constexpr int64_t kPictureBytes = int64_t{kW} * kH * 3;
    constexpr int64_t kLimit = 40 * kPictureBytes;  // five a camera: less than any one may hold
    recorder.SetWaitingLimit(kLimit);
    ScriptedDisk::Disk gate;
    std::mutex noticesMutex;
    std::vector<std::string> notices;
    for (int slot = 0; slot < kSlots; ++slot) {
        recorder.Writer(RecordPurpose::Manual, slot).SetFileOpener(ScriptedDisk::Opener(gate));
        recorder.Writer(RecordPurpose::Manual, slot).SetNoticeSink([&](const std::string& line) {
            std::lock_guard lock(noticesMutex);
            notices.push_back(line);
        });
        SetDeviceFrame(slot, Pattern(0));
        Start(RecordPurpose::Manual, slot, std::to_string(slot) + ".avi", Live(slot));
    }
    recorder.Flush();
    gate.open = false;

    // Every picture the cameras sent, to count those still held by anyone.
    std::vector<std::weak_ptr<const Frame>> sent;
    size_t mostHeld = 0;
    for (int i = 1; i <= kSteps; ++i) {
        for (int slot = 0; slot < kSlots; ++slot) sent.push_back(SetDeviceFrame(slot, Pattern(i)));
        StepAt(std::chrono::milliseconds(100 * i));
        const auto held = std::count_if(sent.begin(), sent.end(), [](const auto& f) { return !f.expired(); });
        mostHeld = std::max(mostHeld, static_cast<size_t>(held));
    }
    // The bound, one picture on its way for each recording, the cameras' newest ones.
    EXPECT_LE(static_cast<int64_t>(mostHeld) * kPictureBytes, kLimit + 2 * kSlots * kPictureBytes)
        << mostHeld << " pictures were held at once";
    gate.open = true;
    recorder.EndAll();

    const int64_t givenUp = recorder.Counters().dropped;
    EXPECT_GT(givenUp, 0);
    int64_t told = 0;
    {
        std::lock_guard lock(noticesMutex);
        for (const std::string& line : notices) {
            const auto at = line.find("could not keep up: ");
            ASSERT_NE(at, std::string::npos) << line;
            told += std::stoll(line.substr(at + 19));
        }
    }
    EXPECT_EQ(told, givenUp) << "every picture given up is told";
    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(FramesIn(std::to_string(slot) + ".avi").size(), size_t(kSteps)) << slot;
}

// A camera that captions its pictures with its name alone: the same caption whatever the clock says.
RecordSource Named(int device, const std::string& name) {
    RecordSource s = Live(device);
    s.camera.m_strName = name;
    s.camera.m_bShowName = 1;
    return s;
}

// A picture recorded as captured reaches the encoder as the capture's own frame, not a copy, with
// or without a caption: the encoder lays the caption over it as it reads it, and the file holds the
// picture with the caption drawn.
TEST_F(RecordingRecorder, TheEncodersShareTheCapturedFrame) {
    GuiApp();
    const struct {
        const char* file;
        RecordSource source;
    } cameras[] = {{"plain.avi", Live(0)}, {"captioned.avi", Named(1, "Gate")}};
    ScriptedDisk::Disk gates[std::size(cameras)];
    for (int slot = 0; slot < int(std::size(cameras)); ++slot) {
        const auto& camera = cameras[slot];
        SCOPED_TRACE(camera.file);
        ScriptedDisk::Disk& gate = gates[slot];
        recorder.Writer(RecordPurpose::Manual, slot).SetFileOpener(ScriptedDisk::Opener(gate));
        const auto captured = SetDeviceFrame(slot, Pattern(1));
        Start(RecordPurpose::Manual, slot, camera.file, camera.source);
        recorder.Flush();
        gate.open = false;
        // Past the end of the recording's first frame period, which begins half a period after a step.
        StepAt(std::chrono::milliseconds(100 + 200 * slot));
        const bool writing = WaitUntil([&] { return gate.waiting > 0; });
        // Ours, the device's newest, the step's last good frame and the one the encoder is writing.
        EXPECT_GE(captured.use_count(), 4) << "the step handed the encoder a copy";
        gate.open = true;
        ASSERT_TRUE(writing);
        EXPECT_EQ(recorder.End(RecordPurpose::Manual, slot)->Wait(), 0);
        Frame drawn = Pattern(1);
        DrawCaption(drawn, camera.source.camera, 0);
        EXPECT_EQ(drawn.data == Pattern(1).data, slot == 0)
            << "the caption shows on the captioned camera alone";
        const auto frames = FramesIn(camera.file);
        ASSERT_FALSE(frames.empty());
        for (const Frame& f : frames) EXPECT_EQ(f.data, drawn.data);
    }
}

// Each compressor's captioned file holds, byte for byte, the packets that compressor makes of the
// same pictures with the caption drawn on a copy of each.
TEST_F(RecordingRecorder, CaptionedFilesHoldThePacketsOfThePicturesDrawnOnACopy) {
    GuiApp();
    const auto compressors = Compressors();
    ASSERT_LE(compressors.size(), size_t{kSlotCount});
    constexpr int kPictures = 4;
    for (size_t c = 0; c < compressors.size(); ++c) {
        const int slot = static_cast<int>(c);
        CAviVfwWriter& w = Configure(RecordPurpose::Manual, slot, std::to_string(slot) + ".avi",
                                     Named(slot, std::string("Camera ") + compressors[c].name));
        w.SetCodec(compressors[c].name, compressors[c].handler);
        std::shared_future<int> opening;
        recorder.OpenAndBegin(RecordPurpose::Manual, slot, kW, kH, 10, &opening);
        ASSERT_EQ(opening.get(), 0) << compressors[c].name << ": " << w.GetStatus();
    }
    for (int i = 1; i <= kPictures; ++i) {
        for (size_t c = 0; c < compressors.size(); ++c)
            SetDeviceFrame(static_cast<int>(c), Pattern(i + 10 * int(c)));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    recorder.EndAll();

    for (size_t c = 0; c < compressors.size(); ++c) {
        SCOPED_TRACE(compressors[c].name);
        const RecordSource source = Named(static_cast<int>(c), std::string("Camera ") + compressors[c].name);
        VideoEncoder encoder;
        ASSERT_EQ(encoder.Open(compressors[c], kW, kH, 10), VideoEncoder::Status::Ok);
        std::vector<std::vector<uint8_t>> expected;
        const auto sink = [&](const uint8_t* data, size_t size, bool) {
            expected.emplace_back(data, data + size);
        };
        for (int i = 1; i <= kPictures; ++i) {
            Frame drawn = Pattern(i + 10 * int(c));
            DrawCaption(drawn, source.camera, 0);
            ASSERT_TRUE(encoder.Encode(drawn.data.data(), sink));
        }
        ASSERT_TRUE(encoder.Flush(sink));
        AviReader reader;
        ASSERT_TRUE(reader.Open((dir / (std::to_string(c) + ".avi")).string()));
        std::vector<std::vector<uint8_t>> recorded;
        for (const AviChunk& chunk : reader.Chunks()) {
            recorded.emplace_back();
            EXPECT_TRUE(reader.ReadChunk(chunk, recorded.back()));
        }
        EXPECT_EQ(recorded, expected);
    }
}

// The files of one camera with the same compressor and size (a clip and the cache) take each
// picture compressed once, byte for byte the same; a file of another compressor beside them
// compresses its own.
TEST_F(RecordingRecorder, FilesOfOneCameraWithTheSameCompressorShareEachCompressedPicture) {
    const struct {
        RecordPurpose purpose;
        const char* name;
        const char* codec;
        uint32_t code;
    } files[] = {
        {RecordPurpose::Motion, "clip.avi", "Motion JPEG", MakeFourCC("MJPG")},
        {RecordPurpose::Cache, "cache.avi", "Motion JPEG", MakeFourCC("MJPG")},
        {RecordPurpose::Manual, "manual.avi", "Microsoft Video 1", MakeFourCC("MSVC")},
    };
    SetDeviceFrame(0, Pattern(0));
    for (const auto& f : files) {
        CAviVfwWriter& w = Configure(f.purpose, 0, f.name, Live(0));
        w.SetCodec(f.codec, f.code);
        std::shared_future<int> opening;
        recorder.OpenAndBegin(f.purpose, 0, kW, kH, 10, &opening);
        ASSERT_EQ(opening.get(), 0) << f.name << ": " << w.GetStatus();
    }
    const int64_t before = VideoEncoder::FramesEncoded();
    for (int i = 1; i <= 5; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    recorder.Flush();
    EXPECT_EQ(VideoEncoder::FramesEncoded() - before, 10)
        << "five pictures, each compressed once for the Motion JPEG files and once for the other";
    recorder.EndAll();

    auto chunks = [&](const char* name) {
        AviReader reader;
        std::vector<std::vector<uint8_t>> all;
        EXPECT_TRUE(reader.Open((dir / name).string())) << name;
        for (const AviChunk& chunk : reader.Chunks()) {
            all.emplace_back();
            EXPECT_TRUE(reader.ReadChunk(chunk, all.back()));
        }
        return all;
    };
    const auto clip = chunks("clip.avi"), cache = chunks("cache.avi"), manual = chunks("manual.avi");
    ASSERT_EQ(clip.size(), 5u);
    EXPECT_EQ(cache, clip);
    ASSERT_EQ(manual.size(), 5u);
    EXPECT_NE(manual[0], clip[0]);
    for (size_t i = 1; i < clip.size(); ++i) EXPECT_NE(clip[i], clip[i - 1]) << "picture " << i;
}

// Ending one recording waits for its own frames, never for a stalled writer beside it on the
// same slot or on a slot that once shared its encode thread.
TEST_F(RecordingRecorder, EndingARecordingWaitsForItsOwnFramesAlone) {
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "slow.avi", Live(0));
    Start(RecordPurpose::Motion, 0, "beside.avi", Live(0));
    for (int slot : {2, 8}) Start(RecordPurpose::Cache, slot, std::to_string(slot) + ".avi", Live(0));
    recorder.Flush();
    gate.open = false;
    for (int i = 1; i <= 5; ++i) StepAt(std::chrono::milliseconds(100 * i));
    while (gate.waiting == 0) std::this_thread::sleep_for(1ms);

    auto ends = std::async(std::launch::async, [&] {
        return std::vector<int>{recorder.End(RecordPurpose::Motion, 0)->Wait(),
                                recorder.End(RecordPurpose::Cache, 2)->Wait(),
                                recorder.End(RecordPurpose::Cache, 8)->Wait()};
    });
    const bool ended = ends.wait_for(20s) == std::future_status::ready;
    const bool stillStalled = gate.waiting > 0;
    gate.open = true;
    ASSERT_TRUE(ended) << "End waited for another recording's writer";
    EXPECT_TRUE(stillStalled);
    EXPECT_EQ(ends.get(), (std::vector<int>{0, 0, 0}));
    for (const char* name : {"beside.avi", "2.avi", "8.avi"}) EXPECT_EQ(FramesIn(name).size(), 5u) << name;
    recorder.EndAll();
    EXPECT_EQ(FramesIn("slow.avi").size(), 5u);
}

TEST_F(RecordingRecorder, AWriterThatCannotWriteIsReportedOnceAndItsFileStaysReadable) {
    constexpr uint64_t kChunk = 8 + uint64_t(kW) * kH * 3;
    ScriptedDisk::Disk disk;
    disk.capacity = 4096 + 3 * kChunk + 8 + 3 * 16 + 100;  // the headers, three frames and their index
    recorder.Writer(RecordPurpose::Motion, 3).SetFileOpener(ScriptedDisk::Opener(disk));
    SetDeviceFrame(0, Pattern(1));
    const uint64_t id = Start(RecordPurpose::Motion, 3, "full.avi", Live(0));
    Start(RecordPurpose::Manual, 3, "other.avi", Live(0));
    for (int i = 0; i < 8; ++i) StepAt(std::chrono::milliseconds(100 * i));
    recorder.Flush();

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].slot, 3);
    EXPECT_EQ(failures[0].purpose, RecordPurpose::Motion);
    EXPECT_EQ(failures[0].id, id);
    EXPECT_FALSE(recorder.Writer(RecordPurpose::Motion, 3).IsOpen());
    EXPECT_EQ(recorder.Current(RecordPurpose::Motion, 3), id) << "it ends when the owner ends it";
    EXPECT_EQ(FramesIn("full.avi").size(), 3u);

    EXPECT_LT(recorder.End(RecordPurpose::Motion, 3)->Wait(), 0) << "a file cut short closed as whole";
    EXPECT_EQ(recorder.Current(RecordPurpose::Motion, 3), 0u);
    recorder.EndAll();
    EXPECT_EQ(FramesIn("other.avi").size(), 7u) << "the other bank of the slot goes on";
}

TEST_F(RecordingRecorder, EndAndRestartWhileTheRecordingThreadStepsKeepEveryFrameWhole) {
    recorder.SetClock([] { return FramePacer::Clock::now(); });
    SetDeviceFrame(0, Pattern(1));
    std::atomic<bool> stop{false};
    std::thread steps([&] {
        while (!stop) recorder.RecordAllCameras();
    });
    auto writtenAtLeast = [&](int64_t n) {
        while (recorder.Counters().written < n) std::this_thread::sleep_for(1ms);
    };
    Start(RecordPurpose::Manual, 0, "first.avi", Live(0), 1000);
    writtenAtLeast(20);
    EXPECT_EQ(recorder.End(RecordPurpose::Manual, 0)->Wait(), 0);
    const RecordCounters first = recorder.Counters();
    Start(RecordPurpose::Manual, 0, "second.avi", Live(0), 1000);
    writtenAtLeast(first.written + 20);
    EXPECT_EQ(recorder.End(RecordPurpose::Manual, 0)->Wait(), 0);
    stop = true;
    steps.join();
    const RecordCounters both = recorder.Counters();
    // Every frame written is in its file; on a loaded machine a picture given up is there too, as
    // the one before it written again.
    const int64_t inFirst = int64_t(FramesIn("first.avi").size());
    const int64_t inSecond = int64_t(FramesIn("second.avi").size());
    EXPECT_GE(inFirst, first.written);
    EXPECT_LE(inFirst, first.written + first.dropped);
    EXPECT_GE(inSecond, both.written - first.written);
    EXPECT_LE(inSecond, both.written - first.written + both.dropped - first.dropped);
    EXPECT_TRUE(failures.empty());
}

// End hands the finishing of the file to the recording's lane and returns; the slot records its
// next file meanwhile, and the first file is whole once its close has run.
TEST_F(RecordingRecorder, EndLeavesTheFileToFinishAndTheSlotRecordsOnAtOnce) {
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    Start(RecordPurpose::Manual, 0, "first.avi", Live(0));
    for (int i = 1; i <= 3; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    gate.closable = false;
    const auto first = EndWithoutWaiting(RecordPurpose::Manual, 0, gate);
    ASSERT_TRUE(WaitUntil([&] { return gate.closing == 1; }));
    EXPECT_FALSE(first->Done());
    EXPECT_EQ(first->File(), (dir / "first.avi").string());

    // Begun on a step, its periods lie half a period after the steps: the step at 400 ms is the
    // first one after its first period began, the one at 500 ms the first after it ended.
    Start(RecordPurpose::Manual, 0, "second.avi", Live(0));
    const int64_t written = recorder.Counters().written;
    for (int i = 4; i <= 7; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    EXPECT_TRUE(WaitUntil([&] { return recorder.Counters().written == written + 3; }))
        << "the next recording waited for the first file";
    EXPECT_FALSE(first->Done());
    gate.closable = true;
    EXPECT_EQ(first->Wait(), 0);
    recorder.EndAll();
    const std::pair<const char*, std::vector<int>> files[] = {{"first.avi", {1, 2, 3}},
                                                              {"second.avi", {5, 6, 7, 7}}};
    for (const auto& [name, patterns] : files) {
        const auto frames = FramesIn(name);
        ASSERT_EQ(frames.size(), patterns.size()) << name;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].data, Pattern(patterns[i]).data) << name << " " << i;
    }
}

// The files held are those written into and those still being finished, asked from any thread: a
// backup leaves them alone, and takes a file as soon as its close is done.
TEST_F(RecordingRecorder, HeldFilesAreThoseWrittenIntoOrBeingFinished) {
    const auto held = [&] {
        auto files = std::async(std::launch::async, [&] { return recorder.HeldFiles(); }).get();
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::string first = (dir / "first.avi").string(), second = (dir / "second.avi").string();
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    EXPECT_EQ(held(), std::vector<std::string>{});
    Start(RecordPurpose::Manual, 0, "first.avi", Live(0));
    EXPECT_EQ(held(), std::vector<std::string>{first});
    gate.closable = false;
    const auto ending = EndWithoutWaiting(RecordPurpose::Manual, 0, gate);
    ASSERT_TRUE(WaitUntil([&] { return gate.closing == 1; }));
    Start(RecordPurpose::Manual, 0, "second.avi", Live(0));
    EXPECT_EQ(held(), (std::vector<std::string>{first, second}));
    gate.closable = true;
    EXPECT_EQ(ending->Wait(), 0);
    EXPECT_EQ(held(), std::vector<std::string>{second});
    recorder.EndAll();
    EXPECT_EQ(held(), std::vector<std::string>{});
}

// A file named again while its last recording is still being finished is opened only after: the
// new recording must not write into the old file's blocks. The start does not wait for it.
TEST_F(RecordingRecorder, ANameStillBeingFinishedIsReopenedAfterItsClose) {
    ScriptedDisk::Disk gate;
    const auto first = SegmentStillFinishing(1, "same.avi", gate);
    ASSERT_TRUE(first);
    std::shared_future<int> opening;
    auto reopened = std::async(std::launch::async, [&] {
        return recorder.OpenAndBegin(RecordPurpose::Cache, 1, kW, kH, 10, &opening);
    });
    const bool returned = reopened.wait_for(20s) == std::future_status::ready;
    if (!returned) gate.closable = true;
    ASSERT_TRUE(returned) << "the start waited for the old file to be finished";
    EXPECT_NE(opening.wait_for(100ms), std::future_status::ready) << "opened a file still being finished";
    EXPECT_FALSE(first->Done());
    SetDeviceFrame(0, Pattern(2));
    StepAt(300ms);
    gate.closable = true;
    EXPECT_NE(reopened.get(), 0u);
    EXPECT_EQ(opening.get(), 0);
    EXPECT_TRUE(first->Done());
    recorder.EndAll();
    const auto frames = FramesIn("same.avi");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, Pattern(2).data);
}

// What waits for a close runs on the UI thread's next RunClosed after it, with the close's result:
// a file that could not be finished is reported, not lost.
TEST_F(RecordingRecorder, FollowUpsRunAfterTheCloseWithItsResult) {
    struct Case {
        bool closeFails;
        bool negative;
    };
    const Case cases[] = {{false, false}, {true, true}};
    std::atomic<int> told{0};
    recorder.SetClosedSink([&] { ++told; });
    int slot = 4;
    for (const Case& c : cases) {
        ScriptedDisk::Disk gate;
        gate.closeFails = c.closeFails;
        recorder.Writer(RecordPurpose::Motion, slot).SetFileOpener(ScriptedDisk::Opener(gate));
        SetDeviceFrame(0, Pattern(1));
        Start(RecordPurpose::Motion, slot, std::to_string(slot) + ".avi", Live(0));
        StepAt(100ms);
        gate.closable = false;
        const int toldBefore = told;
        const auto close = EndWithoutWaiting(RecordPurpose::Motion, slot, gate);
        std::vector<int> results;
        recorder.AfterClose(close, [&](int result) { results.push_back(result); });
        recorder.RunClosed();
        EXPECT_TRUE(results.empty()) << "ran before the file was finished";
        gate.closable = true;
        ASSERT_TRUE(WaitUntil([&] { return told > toldBefore; }));
        recorder.RunClosed();
        ASSERT_EQ(results.size(), 1u) << c.closeFails;
        EXPECT_EQ(results[0] < 0, c.negative) << results[0];
        recorder.RunClosed();
        EXPECT_EQ(results.size(), 1u) << "ran twice";
        ++slot;
    }
    recorder.SetClosedSink({});
}

// Exit finishes the files still finishing as well as those still recording.
TEST_F(RecordingRecorder, ExitFinishesEveryFileStillBeingFinished) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destructor" : "EndAll");
        const fs::path sub = dir / (destroy ? "destroyed" : "ended");
        fs::create_directories(sub);
        ScriptedDisk::Disk gate;
        now = FramePacer::Clock::time_point{} + 1h;
        auto local = std::make_unique<CRecorder>();
        // Whatever fails, the closes go on before the recorder goes.
        struct Release {
            ScriptedDisk::Disk& gate;
            ~Release() { gate.closable = true; }
        } release{gate};
        local->SetClock([this] { return now; });
        local->SetFrameReader([](int) { return std::make_shared<const Frame>(Pattern(7)); });
        for (int slot = 0; slot < 3; ++slot) {
            CAviVfwWriter& w = local->Writer(RecordPurpose::Manual, slot);
            w.SetFrameSize(kW, kH);
            w.SetFileName((sub / (std::to_string(slot) + ".avi")).string());
            w.SetCodec("Full Frames (Uncompressed)", MakeFourCC("DIB "));
            w.SetFileOpener(ScriptedDisk::Opener(gate));
            local->SetSource(slot, Live(0));
            std::shared_future<int> opening;
            local->OpenAndBegin(RecordPurpose::Manual, slot, kW, kH, 10, &opening);
            ASSERT_EQ(opening.get(), 0);
        }
        for (int i = 1; i <= 3; ++i) {
            now = FramePacer::Clock::time_point{} + 1h + std::chrono::milliseconds(100 * i);
            local->RecordAllCameras();
        }
        gate.closable = false;
        for (int slot = 0; slot < 2; ++slot) {
            auto ending =
                std::async(std::launch::async, [&] { return local->End(RecordPurpose::Manual, slot); });
            const bool returned = ending.wait_for(20s) == std::future_status::ready;
            if (!returned) gate.closable = true;
            ASSERT_TRUE(returned) << "End waited for the file to be finished";
        }
        ASSERT_TRUE(WaitUntil([&] { return gate.closing == 2; }));
        auto exit = std::async(std::launch::async, [&] {
            if (destroy)
                local.reset();
            else
                local->EndAll();
        });
        EXPECT_NE(exit.wait_for(100ms), std::future_status::ready) << "exit left files unfinished";
        gate.closable = true;
        exit.get();
        for (int slot = 0; slot < 3; ++slot) {
            AviReader reader;
            std::string error;
            const std::string file = (sub / (std::to_string(slot) + ".avi")).string();
            ASSERT_TRUE(reader.Open(file, &error)) << file << ": " << error;
            EXPECT_EQ(reader.Index().size(), 3u) << file;
            EXPECT_EQ(reader.MainHeader().totalFrames, 3u) << file;
        }
    }
}

// Leaving gives up on a file the disk does not finish by the deadline, and says which; it waits
// no longer for it the next time, and nothing more goes into it should the disk answer later, so
// the log's word on it stays true.
TEST_F(RecordingRecorder, LeavingAbandonsAFileTheDiskDoesNotFinishByTheDeadline) {
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "held.avi", Live(0));
    Start(RecordPurpose::Manual, 1, "whole.avi", Live(0));
    StepAt(100ms);
    recorder.Flush();
    gate.open = false;  // the disk stops answering in the middle of a frame
    StepAt(200ms);
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
    const auto held = EndWithoutWaiting(RecordPurpose::Manual, 0, gate);
    const auto whole = recorder.End(RecordPurpose::Manual, 1);
    ASSERT_EQ(whole->Wait(), 0);
    std::vector<int> told;
    recorder.AfterClose(whole, [&](int result) { told.push_back(result); });
    const auto size = fs::file_size(dir / "held.avi");

    const auto stop = recorder.FinishEnded(50ms, BootClock::now() + 20s);
    EXPECT_EQ(stop.abandoned, std::vector<std::string>{(dir / "held.avi").string()});
    EXPECT_TRUE(stop.finished.empty()) << "whole.avi was finished before";
    EXPECT_EQ(told, std::vector<int>{0}) << "what waited for the finished file ran";
    const auto again = recorder.FinishEnded(20s, BootClock::now() + 20s);
    EXPECT_TRUE(again.abandoned.empty() && again.finished.empty()) << "waited again for a file given up on";
    gate.open = true;
    EXPECT_LT(held->Wait(), 0) << "an abandoned file told as finished";
    // The frame under way when the disk stopped lands; no index, no final headers follow it.
    EXPECT_EQ(fs::file_size(dir / "held.avi"), size + 8 + uint64_t(kW) * kH * 3);
    AviReader reader;
    EXPECT_FALSE(reader.Open((dir / "held.avi").string()));
}

// Leaving waits for a file whose disk is slow but still writes, however long the file takes, up
// to the bound of the whole exit; a disk that writes nothing for the stall time is given up on
// (above). Each case has a second of frames waiting for a disk that writes one in 150 ms.
TEST_F(RecordingRecorder, LeavingFinishesAFileWhoseSlowDiskStillWrites) {
    const struct {
        const char* name;
        std::chrono::milliseconds bound;
        bool finished;
    } cases[] = {{"within the exit's bound", 60s, true}, {"past the exit's bound", 500ms, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.finished ? "whole" : "cut") + ".avi";
        ScriptedDisk::Disk disk;
        recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(disk));
        SetDeviceFrame(0, Pattern(1));
        Start(RecordPurpose::Manual, 0, name, Live(0));
        const auto begun = now;
        const auto step = [&](int i) {
            now = begun + std::chrono::milliseconds(100 * i);
            recorder.RecordAllCameras();
        };
        step(1);
        recorder.Flush();
        disk.writeDelay = std::chrono::milliseconds(150);
        for (int i = 2; i <= 12; ++i) {
            SetDeviceFrame(0, Pattern(i));
            step(i);
        }
        recorder.End(RecordPurpose::Manual, 0);
        // The stall allowed is a few frames' time: the file takes twice that in all.
        const auto stop = recorder.FinishEnded(1s, BootClock::now() + c.bound);
        const std::string file = (dir / name).string();
        disk.writeDelay = std::chrono::milliseconds(0);
        recorder.Flush();
        if (c.finished) {
            EXPECT_EQ(stop.finished, std::vector<std::string>{file});
            EXPECT_TRUE(stop.abandoned.empty());
            EXPECT_EQ(FramesIn(name).size(), 12u);
        } else {
            EXPECT_EQ(stop.abandoned, std::vector<std::string>{file});
        }
    }
}

// At an ordinary exit an encoder that keeps up gives up no picture: the last one the stop took
// is written as itself, and nothing "could not keep up". The disk takes 10 ms a frame, a tenth of
// the time it has, so the stop's last picture is still waiting when leaving begins.
TEST_F(RecordingRecorder, LeavingGivesUpNoPictureOfAnEncoderThatKeepsUp) {
    ScriptedDisk::Disk disk;
    std::mutex noticesMutex;
    std::vector<std::string> notices;
    constexpr int kCameras = 4;
    for (int slot = 0; slot < kCameras; ++slot) {
        recorder.Writer(RecordPurpose::Manual, slot).SetFileOpener(ScriptedDisk::Opener(disk));
        recorder.Writer(RecordPurpose::Manual, slot).SetNoticeSink([&](const std::string& line) {
            std::lock_guard lock(noticesMutex);
            notices.push_back(line);
        });
        SetDeviceFrame(slot, Pattern(slot));
        Start(RecordPurpose::Manual, slot, std::to_string(slot) + ".avi", Live(slot));
    }
    disk.writeDelay = std::chrono::milliseconds(10);
    for (int i = 1; i <= 3; ++i) {
        for (int slot = 0; slot < kCameras; ++slot) SetDeviceFrame(slot, Pattern(10 * i + slot));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    for (int slot = 0; slot < kCameras; ++slot) SetDeviceFrame(slot, Pattern(100 + slot));
    now += 60ms;  // the stop comes between steps: it takes one more frame
    for (int slot = 0; slot < kCameras; ++slot) recorder.End(RecordPurpose::Manual, slot);
    const auto stop = recorder.FinishEnded(20s, BootClock::now() + 60s);
    EXPECT_EQ(stop.finished.size(), size_t(kCameras));
    EXPECT_EQ(recorder.Counters().dropped, 0);
    for (int slot = 0; slot < kCameras; ++slot) {
        const auto frames = FramesIn(std::to_string(slot) + ".avi");
        ASSERT_EQ(frames.size(), 4u) << slot;
        EXPECT_EQ(frames.back().data, Pattern(100 + slot).data) << "the stop's picture was given up";
    }
    std::lock_guard lock(noticesMutex);
    for (const std::string& line : notices)
        EXPECT_EQ(line.find("could not keep up"), std::string::npos) << line;
}

// Pictures given up while the encoder is behind take their own place in the file: after every
// picture queued before them, each a repeat of the one just before, never ahead of earlier ones.
TEST_F(RecordingRecorder, GivenUpPicturesKeepTheirPlaceInTheFile) {
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Manual, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "behind.avi", Live(0));
    StepAt(100ms);
    recorder.Flush();
    gate.open = false;
    // Frame 2 waits at the disk; 3..51 queue behind it, up to the most a recording may have
    // waiting; 52..56 are given up; 57 comes once the disk answers again.
    for (int i = 2; i <= 56; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
        if (i == 2) {
            ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
        }
    }
    EXPECT_EQ(recorder.Counters().dropped, 5);
    gate.open = true;
    recorder.Flush();
    SetDeviceFrame(0, Pattern(57));
    StepAt(5700ms);
    recorder.EndAll();
    const auto frames = FramesIn("behind.avi");
    ASSERT_EQ(frames.size(), 57u);
    for (int i = 1; i <= 51; ++i) EXPECT_EQ(frames[size_t(i - 1)].data, Pattern(i).data) << "frame " << i;
    for (int i = 52; i <= 56; ++i) EXPECT_EQ(frames[size_t(i - 1)].data, Pattern(51).data) << "frame " << i;
    EXPECT_EQ(frames[56].data, Pattern(57).data);
}

// A stop of the steps long enough to lose pictures (the process held, the machine asleep) is told
// once a slot, however many recordings it has, with the time the files lack; a stop the steps
// make up for with repeated pictures is not.
TEST_F(RecordingRecorder, AStopOfTheStepsIsToldOnceASlotWithWhatTheFilesLack) {
    std::vector<std::pair<int, std::chrono::milliseconds>> gaps;
    recorder.SetGapSink([&](int slot, std::chrono::milliseconds gap) { gaps.emplace_back(slot, gap); });
    SetDeviceFrame(0, Pattern(1));
    Start(RecordPurpose::Manual, 0, "m0.avi", Live(0));
    Start(RecordPurpose::Cache, 0, "c0.avi", Live(0));
    Start(RecordPurpose::Manual, 1, "m1.avi", Live(0));
    const struct {
        std::chrono::milliseconds held;
        std::chrono::milliseconds told;  // 0: nothing
    } cases[] = {{3s, 0ms}, {30s, 25s}, {12s, 7s}};
    auto at = 0ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.count());
        gaps.clear();
        for (int k = 0; k < 10; ++k) StepAt(at += 100ms);
        StepAt(at += c.held);
        for (int k = 0; k < 10; ++k) StepAt(at += 100ms);  // the steps catch up: nothing more
        if (c.told == 0ms) {
            EXPECT_TRUE(gaps.empty());
            continue;
        }
        using Gap = std::pair<int, std::chrono::milliseconds>;
        EXPECT_EQ(gaps, (std::vector<Gap>{{0, c.told}, {1, c.told}}));
    }
    recorder.SetGapSink({});
}

// A merge whose cached second is still being finished waits for it, and merges the same bytes as
// once everything is finished.
TEST_F(RecordingRecorder, AMergeWaitsForASegmentStillBeingFinished) {
    ScriptedDisk::Disk gate;
    ASSERT_TRUE(SegmentStillFinishing(0, "segment.avi", gate));
    SetDeviceFrame(0, Pattern(2));
    Start(RecordPurpose::Manual, 0, "clip.avi", Live(0));
    StepAt(300ms);
    StepAt(400ms);
    const auto clipClose = recorder.End(RecordPurpose::Manual, 0);
    ASSERT_EQ(clipClose->Wait(), 0);
    fs::copy_file(dir / "clip.avi", dir / "again.avi");

    auto job = [&](const char* clip) {
        ClipMergeJob j;
        j.clipFile = (dir / clip).string();
        j.segmentFiles = {(dir / "segment.avi").string()};
        j.indexFile = (dir / "H.idx").string();
        return j;
    };
    ClipMergeJob waiting = job("clip.avi");
    waiting.clipFinished = [clipClose] { return clipClose->Wait(); };
    waiting.segmentFinished = [this](const std::string& path) { recorder.WaitClosed(path); };
    const std::stop_token stop;
    auto merge = std::async(std::launch::async, [&] { return MergeCachedClip(waiting, stop, {}); });
    EXPECT_NE(merge.wait_for(100ms), std::future_status::ready) << "merged a segment still being finished";
    gate.closable = true;
    EXPECT_EQ(merge.get(), MergeOutcome::Merged);
    EXPECT_EQ(MergeCachedClip(job("again.avi"), stop, {}), MergeOutcome::Merged);
    EXPECT_EQ(FramesIn("clip.avi").size(), 4u);
    EXPECT_EQ(ReadBytes(dir / "clip.avi"), ReadBytes(dir / "again.avi"));
}

}  // namespace

namespace {

// OpenAndBegin creates the file on the recording's lane: it returns while the disk holds the
// creation, and the frames the steps take meanwhile land in the file after it, in order.
TEST_F(RecordingRecorder, OpenAndBeginReturnsWhileTheDiskHoldsTheFilesCreation) {
    ScriptedDisk::Disk gate;
    recorder.Writer(RecordPurpose::Cache, 0).SetFileOpener(ScriptedDisk::Opener(gate));
    Configure(RecordPurpose::Cache, 0, "held.avi", Live(0));
    gate.open = false;
    auto begun = std::async(std::launch::async,
                            [&] { return recorder.OpenAndBegin(RecordPurpose::Cache, 0, kW, kH, 10); });
    const bool returned = begun.wait_for(20s) == std::future_status::ready;
    const bool held = WaitUntil([&] { return gate.waiting == 1; });
    if (!returned) gate.open = true;
    ASSERT_TRUE(returned) << "OpenAndBegin waited for the disk";
    ASSERT_TRUE(held) << "the file was not created on the lane";
    EXPECT_NE(begun.get(), 0u);
    for (int i = 1; i <= 3; ++i) {
        SetDeviceFrame(0, Pattern(i));
        StepAt(std::chrono::milliseconds(100 * i));
    }
    gate.open = true;
    EXPECT_EQ(recorder.End(RecordPurpose::Cache, 0)->Wait(), 0);
    const auto frames = FramesIn("held.avi");
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].data, Pattern(static_cast<int>(i) + 1).data) << i;
    EXPECT_TRUE(failures.empty());
}

// A file OpenAndBegin cannot create is reported once as never created; its recording writes
// nothing, and its close says the file was never there.
TEST_F(RecordingRecorder, AFileThatCannotBeCreatedIsReportedAsNeverCreated) {
    recorder.Writer(RecordPurpose::Cache, 1)
        .SetFileOpener([](const std::string&, std::string* error) -> std::unique_ptr<WritableFile> {
            if (error) *error = "No space left on device";
            return nullptr;
        });
    Configure(RecordPurpose::Cache, 1, "never.avi", Live(0));
    SetDeviceFrame(0, Pattern(1));
    const uint64_t id = recorder.OpenAndBegin(RecordPurpose::Cache, 1, kW, kH, 10);
    StepAt(100ms);
    StepAt(200ms);
    recorder.Flush();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].slot, 1);
    EXPECT_EQ(failures[0].purpose, RecordPurpose::Cache);
    EXPECT_EQ(failures[0].id, id);
    EXPECT_FALSE(failures[0].created);
    const auto close = recorder.End(RecordPurpose::Cache, 1);
    EXPECT_LT(close->Wait(), 0);
    EXPECT_FALSE(close->Created());
    EXPECT_FALSE(fs::exists(dir / "never.avi"));
    EXPECT_EQ(recorder.Counters().written, 0);
}

// A recording begun while steps run, at any point between two of them (a cache rotation comes
// right after one), takes exactly one frame a step however the steps jitter around their time.
TEST_F(RecordingRecorder, ARecordingBegunBetweenStepsTakesOneFrameAJitteredStep) {
    SetDeviceFrame(0, Pattern(1));
    StepAt(0ms);  // the steps run before any recording
    const std::chrono::milliseconds begunAt[] = {0ms, 2ms, 50ms, 98ms};
    for (int slot = 0; slot < 4; ++slot) {
        now = FramePacer::Clock::time_point{} + 1h + begunAt[slot];
        Start(RecordPurpose::Cache, slot, std::to_string(slot) + ".avi", Live(0));
    }
    const int jitter[] = {-3, 3, -4, 2, 0, 4, -2, -1, 3, -3};
    for (int k = 1; k <= 20; ++k) StepAt(std::chrono::milliseconds(100 * k + jitter[k % 10]));
    recorder.Flush();
    EXPECT_EQ(recorder.Counters().repeated, 0);
    EXPECT_EQ(recorder.Counters().dropped, 0);
    // The first step falls in each recording's first period; every later one takes its frame.
    EXPECT_EQ(recorder.Counters().written, 4 * 19);
    // Ended just before a step: the period that step would have taken and the one just begun are
    // the end's, not a late step's.
    now = FramePacer::Clock::time_point{} + 1h + 2101ms;
    recorder.EndAll();
    EXPECT_EQ(recorder.Counters().written, 4 * 21);
    EXPECT_EQ(recorder.Counters().repeated, 0);
}

}  // namespace
