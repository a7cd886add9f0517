/*
 * Records pictures through CAviFileWriter into AVI files in a test folder and lets ffprobe, an
 * independent reader, judge the codec, size, rate and frame count. A recording goes through
 * set-up, Open, AddFrame for each picture and Release, and a file is probed only once the writer
 * has closed it. The writer may change its own file name, at Open when the name is taken and at a
 * rollover when the file is full, so the tests ask FileName for the path in use. The naming rules
 * are also checked alone, on fixed strings and a fixed time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/media/Jpeg.h"
#include "tests/apps/ProgramRun.h"
#include "tests/kit/CivilTime.h"
#include "tests/kit/ReadFile.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ViewerTestDir.h"
#include "viewer/AviFileWriter.h"
#include "viewer/CameraFetcher.h"
#include "viewer/FileNames.h"
#include "viewer/GeneralData.h"

using kelview::CAviFileWriter;

namespace {
class ViewerRecordingTest : public ViewerTestDir {
protected:
    // With -count_frames ffprobe reads the whole stream, so nb_read_frames tells what can be read
    // back, not what a header claims. Errors are merged into the returned text and so show up in a
    // failing test's message. The path stands in single quotes for the shell and must not contain
    // one itself.
    std::string Probe(const std::string& file) {
        return RunCapture(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" +
            file + "' 2>&1");
    }
    // Only prepares the writer; the caller calls Open and checks its result. EnsureExtension has
    // to follow SetFileName because it works on the name already set: "1-cam" becomes "1-cam.avi".
    CAviFileWriter OpenWriter(const std::string& name, const std::string& codec, uint32_t handler) {
        CAviFileWriter w;
        w.SetCodec(codec, handler, kelview::CGeneralData::kCodeVids);
        w.SetRate(2);
        w.InitFrameFormat(320, 240);
        w.SetFileName((Dir() / name).string());
        w.EnsureExtension();
        return w;
    }
};

// Packs four characters with the first in the lowest byte, so "MSVC" gives 0x4356534D. The array
// size of 5 counts the terminator, so a literal of another length does not compile, and "DIB "
// needs its trailing space. Going through uint8_t first keeps a negative char from spreading its
// sign into the higher bytes.
constexpr uint32_t Code(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Pictures fetched from kelvane's server, of another size than the recording's, become frames of
// an AVI file that ffprobe reads back at 320 x 240.
TEST_F(ViewerRecordingTest, FetchedPicturesRecordAsAnAviFile) {
    HttpTestServer server;
    Frame picture(640, 360);
    // Each group of three bytes shares one value, and the cast wraps it: index 765 gives 255,
    // index 768 gives 0 again.
    for (size_t i = 0; i < picture.data.size(); ++i) picture.data[i] = static_cast<uint8_t>(i / 3);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(JpegEncoder().Encode(picture, 80, jpeg));
    server.WriteHome("camera1.jpg", std::string(jpeg.begin(), jpeg.end()));
    WebServerSettings s;
    s.availableCameras = s.monitoredCameras = 1;
    ASSERT_TRUE(server.Start(s));
    const std::string entry =
        "|http://127.0.0.1:" + std::to_string(server.Port()) + "/client?img=camera1.jpg";

    CAviFileWriter writer = OpenWriter("1-cam", "Microsoft Video 1", Code("MSVC"));
    ASSERT_EQ(writer.Open(), 0) << writer.StatusText();
    for (int i = 0; i < 3; ++i) {
        // The mutex, the condition variable and the result are declared before the fetcher, whose
        // callback refers to them, so they are destroyed after it. The lock further down is
        // declared later still and therefore lets go of the mutex before the fetcher is destroyed.
        std::mutex m;
        std::condition_variable cv;
        std::optional<kelview::FetchResult> got;
        kelview::CameraFetcher fetcher([&](kelview::FetchResult r) {
            std::lock_guard lock(m);
            got = std::move(r);
            cv.notify_all();
        });
        kelview::FetchResult job;
        job.camera = 0;
        job.record = true;
        ASSERT_TRUE(fetcher.Start(entry, job));
        std::unique_lock lock(m);
        // The predicate covers a callback that ran before this wait began, whose notification
        // would otherwise be missed. The time limit turns a missing answer into a failure instead
        // of a hang.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return got.has_value(); }));
        ASSERT_TRUE(got->ok);
        EXPECT_EQ(writer.AddFrame(got->picture), 0);
    }
    writer.Release();
    // AddFrame answers 0 for a picture taken, 1 when no file is open and -1 when a full file could
    // not be continued.
    EXPECT_EQ(writer.AddFrame(picture), 1);  // released: nothing written

    const std::string probe = Probe(writer.FileName());
    EXPECT_NE(probe.find("codec_name=msvideo1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=240"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;
}

// Release must leave a readable file even when no picture came: the stream still names its codec.
TEST_F(ViewerRecordingTest, StartThenStopGivesAFileWithoutFrames) {
    CAviFileWriter writer = OpenWriter("empty", "Microsoft Video 1", Code("MSVC"));
    ASSERT_EQ(writer.Open(), 0);
    writer.Release();
    const std::string probe = Probe(writer.FileName());
    EXPECT_NE(probe.find("codec_name=msvideo1"), std::string::npos) << probe;
    // ffprobe counts no frame in it (it says "N/A" for none).
    EXPECT_TRUE(probe.find("nb_read_frames=0") != std::string::npos ||
                probe.find("nb_read_frames=N/A") != std::string::npos)
        << probe;
}

// An unknown code is no failure: Open returns 0, and the change of compressor is told through
// Notice alone.
TEST_F(ViewerRecordingTest, UnknownCodeRecordsWithTheDefaultCompressorAndSaysSo) {
    CAviFileWriter writer = OpenWriter("other", "Nothing Here", Code("ZZZZ"));
    ASSERT_EQ(writer.Open(), 0);
    EXPECT_FALSE(writer.Notice().empty());
    EXPECT_EQ(writer.AddFrame(Frame(320, 240)), 0);
    writer.Release();
    EXPECT_NE(Probe(writer.FileName()).find("codec_name=msvideo1"), std::string::npos);
}

TEST_F(ViewerRecordingTest, UncreatableFileFailsTheOpen) {
    CAviFileWriter writer = OpenWriter("no-such-folder/1.avi", "Microsoft Video 1", Code("MSVC"));
    EXPECT_EQ(writer.Open(), -1);
    // The text is compared whole, including the missing space between the file name's full stop
    // and the second sentence.
    EXPECT_EQ(writer.StatusText(), "Failed to initialize. Check filename " + writer.FileName() +
                                       ".Failed to open the file because of disk errors.");
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.AddFrame(Frame(320, 240)), 1);
}

// A recording is a new file: a name taken already (the clock went back, two starts in one second)
// gives the first free numbered one, and the file there stays as it was.
TEST_F(ViewerRecordingTest, ATakenNameRecordsIntoTheNextFreeOne) {
    const std::filesystem::path older = Dir() / "1-20240305-070809.avi";
    { std::ofstream(older) << "an older recording"; }
    const struct {
        const char* written;
    } cases[] = {{"1-20240305-070809-1.avi"}, {"1-20240305-070809-2.avi"}};
    // The order of the cases matters, because the files pile up: the first pass finds only the
    // plain name taken and gets "-1", the second finds that one taken too and gets "-2".
    for (const auto& c : cases) {
        CAviFileWriter writer = OpenWriter("1-20240305-070809.avi", "Microsoft Video 1", Code("MSVC"));
        ASSERT_EQ(writer.Open(), 0) << writer.StatusText();
        EXPECT_EQ(writer.FileName(), (Dir() / c.written).string());
        EXPECT_EQ(writer.AddFrame(Frame(320, 240)), 0);
        writer.Release();
        EXPECT_NE(Probe(writer.FileName()).find("codec_name=msvideo1"), std::string::npos);
    }
    EXPECT_EQ(ReadText(older), "an older recording");
}

// The stream declares the rate the writer was given: a default writer's 10, the viewer's 1 to 5.
TEST_F(ViewerRecordingTest, TheStreamDeclaresTheWritersRate) {
    for (int rate : {10, 5, 1}) {
        CAviFileWriter writer;
        writer.SetCodec("Microsoft Video 1", Code("MSVC"), kelview::CGeneralData::kCodeVids);
        // For 10 the setter is left out, so that pass checks the default rate as it arrives in the
        // file.
        if (rate != 10) writer.SetRate(rate);
        writer.InitFrameFormat(320, 240);
        writer.SetFileName((Dir() / ("rate" + std::to_string(rate) + ".avi")).string());
        ASSERT_EQ(writer.Open(), 0) << writer.StatusText();
        EXPECT_EQ(writer.AddFrame(Frame(320, 240)), 0);
        writer.Release();
        const std::string probe = RunCapture(
            "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
            "-of default=nw=1 '" +
            writer.FileName() + "' 2>&1");
        // The "/1" closes the number, so a search for rate 1 cannot match "10/1".
        EXPECT_NE(probe.find("r_frame_rate=" + std::to_string(rate) + "/1"), std::string::npos) << probe;
    }
}

// Case does not matter for recognising the ending, and a name that has it keeps its own spelling.
TEST(AviFileWriter, ExtensionIsATestOfTheEnding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/david/1-20260101", "/home/david/1-20260101.avi"},  // "avi" inside the name is no extension
        {"clip.AVI", "clip.AVI"},
        {"clip.avi", "clip.avi"},
        {"clip.avix", "clip.avix.avi"},
    };
    for (const auto& [name, expected] : cases) {
        CAviFileWriter w;
        w.SetFileName(name);
        w.EnsureExtension();
        EXPECT_EQ(w.FileName(), expected);
    }
    EXPECT_EQ(CAviFileWriter().FileName(), "Untitled.avi");
    EXPECT_EQ(CAviFileWriter().Rate(), 10);
}

// What kelview tells on standard error as a full file hands over to the next: the next file is
// announced only once it holds the picture, and a name that would overwrite the full file ends the
// recording without a word more.
TEST_F(ViewerRecordingTest, AFullFileTellsWhereTheRecordingGoesOn) {
    const std::string first = (Dir() / "1-first.avi").string();
    const std::string next = (Dir() / "1-next.avi").string();
    const struct {
        const char* name;
        std::string nextName;
        uint64_t nextLimit;  // the size limit of the files opened at the rollover
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"the next file takes the picture",
         next,
         1'000'000,
         0,
         {"The video file " + first + " reached the size limit and was closed.",
          "The recording continues in the video file " + next + "."}},
        {"the next file refuses the picture",
         next,
         100'000,  // the headers fit, the picture does not
         -1,
         {"The video file " + first + " reached the size limit and was closed.",
          "Failed to continue the recording in the video file " + next + "."}},
        {"the namer gives the full file's name",
         first,
         1'000'000,
         -1,
         {"The video file " + first + " reached the size limit and was closed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files of the previous case must go, or Open would find the name taken and record
        // into a numbered one. Removing a file that does not exist is no error.
        std::filesystem::remove(first);
        std::filesystem::remove(next);
        CAviFileWriter writer = OpenWriter("1-first", "Full Frames (Uncompressed)", Code("DIB "));
        writer.SetSizeLimitForTest(1'000'000);  // four raw frames of 230 400 bytes fit
        writer.SetRolloverNamer([&] { return c.nextName; });
        ASSERT_EQ(writer.Open(), 0);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(writer.AddFrame(Frame(320, 240)), 0) << i;
        // Changed only after the four frames are in, since a limit of 100 000 could not hold even
        // one of them.
        writer.SetSizeLimitForTest(c.nextLimit);
        // The capture spans just the fifth AddFrame, so what Open or Release may print is not
        // counted.
        testing::internal::CaptureStderr();
        const int result = writer.AddFrame(Frame(320, 240));
        const std::string said = testing::internal::GetCapturedStderr();
        writer.Release();
        EXPECT_EQ(result, c.result);
        std::vector<std::string> lines;
        std::istringstream in(said);
        // Only lines starting with the nine characters "kelview: " are compared, without that
        // prefix; other output on standard error is ignored.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("kelview: ", 0) == 0) lines.push_back(line.substr(9));
        EXPECT_EQ(lines, c.lines) << said;
        // However the rollover ends, the full file keeps its four frames, even when the namer
        // offers that file's own name.
        EXPECT_NE(Probe(first).find("nb_read_frames=4"), std::string::npos) << Probe(first);
    }
}

// The camera index counts from 0 and the name from 1, so index 2 gives "3-". In the prefixed style
// the number follows the prefix in a video name but precedes it in a snapshot name. An empty
// format acts like the first style.
TEST(ViewerFileNames, ByStyle) {
    const std::tm t = CivilTime(2026, 3, 4, 5, 6, 7);
    struct Case {
        std::string format, video, snapshot;
    };
    const std::vector<Case> cases = {
        {"YYMMDD-HHMMSS", "v/3-20260304-050607.avi", "s/3-20260304-050607.jpg"},
        {"Lookwright-YYMMDD-HHMMSS", "v/Lookwright-3-20260304-050607.avi",
         "s/3-Lookwright-20260304-050607.jpg"},
        {"MMDD-HHMMSS", "v/3-0304-050607.avi", "s/3-0304-050607.jpg"},
        {"", "v/3-20260304-050607.avi", "s/3-20260304-050607.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kelview::MakeVideoFileName(2, "v", c.format, t), c.video);
        EXPECT_EQ(kelview::MakeSnapshotFileName(2, "s", c.format, t), c.snapshot);
    }
    // An empty folder adds no leading slash.
    EXPECT_EQ(kelview::MakeSnapshotFileName(0, "", "", t), "1-20260304-050607.jpg");
}
}  // namespace

// A recording that reaches the size limit closes its file and goes on in the next one; both play.
TEST_F(ViewerRecordingTest, FullFileContinuesInANewOne) {
    CAviFileWriter writer = OpenWriter("1-first", "Full Frames (Uncompressed)", Code("DIB "));
    writer.SetSizeLimitForTest(1'000'000);  // four raw frames of 230 400 bytes fit
    int named = 0;
    // The names carry no extension, yet the file is expected as "1-next1.avi", so the writer must
    // complete a rollover name itself.
    writer.SetRolloverNamer([&] { return (Dir() / ("1-next" + std::to_string(++named))).string(); });
    ASSERT_EQ(writer.Open(), 0);
    // Kept now, because FileName tells the next file's name after the rollover.
    const std::string first = writer.FileName();
    // Four frames take 921 600 bytes and a fifth would make 1 152 000, over the limit. The fifth
    // picture opens the second file and is stored there, so 4 + 2 accounts for all six.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(writer.AddFrame(Frame(320, 240)), 0) << i;
    const std::string second = writer.FileName();
    EXPECT_EQ(second, (Dir() / "1-next1.avi").string());
    writer.Release();
    EXPECT_NE(Probe(first).find("nb_read_frames=4"), std::string::npos) << Probe(first);
    EXPECT_NE(Probe(second).find("nb_read_frames=2"), std::string::npos) << Probe(second);

    // Without a new name the recording ends rather than overwrite the full file.
    CAviFileWriter alone = OpenWriter("2-only", "Full Frames (Uncompressed)", Code("DIB "));
    alone.SetSizeLimitForTest(1'000'000);
    ASSERT_EQ(alone.Open(), 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(alone.AddFrame(Frame(320, 240)), 0);
    // With no namer set, the refused picture also closes the file, which is why it can be probed
    // without a Release.
    EXPECT_EQ(alone.AddFrame(Frame(320, 240)), -1);
    EXPECT_FALSE(alone.IsOpen());
    EXPECT_NE(Probe(alone.FileName()).find("nb_read_frames=4"), std::string::npos);
}
