/*
 * Records synthetic moving pictures through CAviVfwWriter into a fresh folder and then judges the
 * files from outside. PatternFrame makes the pictures, Configure prepares a writer, and the
 * finished file is read back by AviReader for its headers, index and chunks and by ffprobe and
 * ffmpeg for what a player would see. The failure tests put a ScriptedDisk beneath the writer and
 * a clock that moves only when the test adds to it, so a minute of waiting takes no real time.
 * Anything a test hands over by reference, such as the disk, the time or the list of log lines,
 * has to outlive the writer. Settings go in before Open, and a file is read for its final content
 * only after it has been closed or reported finished.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "engine/recording/AviVfwWriter.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "engine/recording/UnfinishedFiles.h"
#include "platform/app/Clock.h"
#include "platform/media/AviReader.h"
#include "platform/media/CompressorTable.h"
#include "platform/media/FourCC.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// The default picture: a row is 320 * 3 = 960 bytes and a frame 960 * 240 = 230400. MeanAbsDiff
// and the raw size limits below are built on these values, so a test that uses another size has to
// do its own comparison.
constexpr int kW = 320, kH = 240;
constexpr size_t kFrameBytes = size_t(kW) * kH * 3;

// Frame `i` of a moving pattern, rows bottom first: green falls from top to bottom (so a picture
// upside down cannot pass), blue runs across and drifts, a red square moves.
std::vector<uint8_t> PatternFrame(int i, int w = kW, int h = kH) {
    // Rows are packed with no padding between them. At 322 pixels a row is 966 bytes, which is not
    // a multiple of four, and every reader of these frames here steps by w * 3 as well.
    std::vector<uint8_t> f(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f.data() + size_t(h - 1 - y) * w * 3;  // y counts from the top
        for (int x = 0; x < w; ++x) {
            // A 64 x 64 square that moves 6 pixels to the right per frame. In frame 0 it covers x
            // 20 to 83, in frame 29 x 194 to 257, so at the default width it stays whole inside
            // the picture for all thirty frames of the codec test.
            const bool square = x >= 20 + 6 * i && x < 84 + 6 * i && y >= 40 && y < 104;
            // The product is taken before the division, so the ramp keeps its precision in
            // integers: at width 320 it climbs from 0 to 319 * 255 / 320 = 254 and then wraps to
            // 0. The whole ramp shifts by 4 pixels per frame, which makes neighbouring frames
            // differ over their full area and not only at the square.
            row[3 * x] = uint8_t((x + 4 * i) % w * 255 / w);
            // Green depends on the row alone: 0 on the top row, 239 * 255 / 240 = 253 on the
            // bottom one. This is the channel that gives an upside-down picture away.
            row[3 * x + 1] = uint8_t(y * 255 / h);
            row[3 * x + 2] = square ? 220 : 30;
        }
    }
    return f;
}

// Runs a command, returns what it printed (standard error folded in).
std::string RunCommand(const std::string& command) {
    std::string out;
    // The command goes through the shell, which is why callers put file names in single quotes.
    // The exit status is not passed on. A caller learns of a failure from the text, and the
    // shell's own message for a program it cannot find arrives the same way because standard error
    // is folded in.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// Asks ffprobe for the first video stream and turns its key=value lines into a map. With
// -count_frames ffprobe reads through the stream and counts, so nb_read_frames is what can be read
// from the file and not what its header claims. Lines without an equals sign, such as most error
// messages, are joined under "error".
std::map<std::string, std::string> Probe(const fs::path& file) {
    const std::string out = RunCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "'");
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < out.size()) {
        // A last line without a newline ends at the end of the text. Setting the position to end +
        // 1 then moves past the size and stops the loop.
        const size_t end = out.find('\n', at) == std::string::npos ? out.size() : out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        // Splits at the first equals sign, so "r_frame_rate=10/1" gives the key r_frame_rate and
        // the value 10/1.
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        else if (!line.empty())
            values["error"] += line;
        at = end + 1;
    }
    return values;
}

// Decodes every frame with ffmpeg into 24-bit rows, top row first.
std::vector<std::vector<uint8_t>> DecodeAll(const fs::path& file, const fs::path& raw,
                                            size_t frameBytes = kFrameBytes) {
    // The -y lets a loop reuse one raw file name, since ffmpeg would otherwise not overwrite the
    // previous result. The bgr24 format gives the same blue, green, red byte order as
    // PatternFrame, so bytes can be compared by position; only the row order differs.
    const std::string out = RunCommand("ffmpeg -v error -y -i '" + file.string() +
                                       "' -f rawvideo -pix_fmt bgr24 '" + raw.string() + "'");
    // With -v error ffmpeg prints nothing on success, so any text here is a decoding complaint.
    // The check does not end the test, and the frames that did come out are still returned.
    EXPECT_EQ(out, "");
    std::vector<uint8_t> all = ReadBytes(raw);
    std::vector<std::vector<uint8_t>> frames;
    // Cuts the raw stream into frames of equal size. A remainder shorter than a frame is dropped,
    // so a truncated result shows up as too few frames, which callers check before they index into
    // the list.
    for (size_t at = 0; at + frameBytes <= all.size(); at += frameBytes)
        frames.emplace_back(all.begin() + long(at), all.begin() + long(at + frameBytes));
    return frames;
}

// Mean difference between our bottom-up frame and a decoded top-down one; `flip` compares with
// our frame upside down instead.
double MeanAbsDiff(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& decoded, bool flip = false) {
    // Sums the difference of every byte over all three channels and divides by the 230400 bytes of
    // a frame, giving 0 for identical pictures and at most 255. Both frames must be of the default
    // size.
    double sum = 0;
    const size_t row = size_t(kW) * 3;
    for (int y = 0; y < kH; ++y) {
        // Row y of the decoded picture counts from the top and ours are stored from the bottom, so
        // y = 0 pairs with our row 239. With flip it pairs with our row 0, which is the bottom of
        // the picture.
        const uint8_t* a = ours.data() + size_t(flip ? y : kH - 1 - y) * row;
        const uint8_t* b = decoded.data() + size_t(y) * row;
        for (size_t x = 0; x < row; ++x) sum += std::abs(int(a[x]) - int(b[x]));
    }
    return sum / double(kFrameBytes);
}

// The shared ground of the writer tests: a folder for the files, the usual settings and a record
// of the log lines. The sink that Configure installs appends to notices without a lock. Tests in
// which a file can be finished without a further call on the writer therefore replace it with one
// that writes to a list of their own under a mutex.
class AviVfwWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = temp.Path();
        fs::create_directories(dir);
    }

    // A writer set up the way a recording starts one.
    void Configure(CAviVfwWriter& w, const fs::path& file, const std::string& codec, uint32_t handler,
                   int fps = 10, int mode = CAviVfwWriter::kModeVfw) {
        // Only settings are made here and Open is left to the test, so that a test can still
        // change the size, the limit, the opener or the sink after this call. The sink captures
        // the fixture, which outlives the writers because they are local to the test bodies.
        w.SetMode(mode);
        w.SetFrameRate(fps);
        w.SetFrameSize(kW, kH);
        w.SetFileName(file.string());
        w.SetCodec(codec, handler);
        w.SetNoticeSink([this](const std::string& line) { notices.push_back(line); });
    }
    // A writer of uncompressed frames into sub/first.avi on `disk`, going on in sub/second.avi after
    // a write error, its retries paced by `now`.
    void ConfigureResuming(CAviVfwWriter& w, const fs::path& sub, ScriptedDisk::Disk& disk,
                           BootClock::time_point& now) {
        // Both disk and now are captured by reference in the calls below, so a test declares them
        // before its writer. The writer then sees each change the test makes to them at its next
        // call.
        Configure(w, sub / "first.avi", "Full Frames (Uncompressed)", 0);
        w.SetFileOpener(ScriptedDisk::Opener(disk));
        w.SetResumeAfterWriteError(true);
        // The writer takes its time from the test's variable. Its pauses between retries and its
        // 60 second limit pass only as the test moves now forward.
        w.SetClock([&now] { return now; });
        // The folder is captured by value because the namer is called long after this function has
        // returned. It gives the same name each time, which is enough for one continuation per
        // recording.
        w.SetRolloverNamer([sub] { return (sub / "second.avi").string(); });
    }
    // Counts lines, not occurrences: a line that holds the text twice still counts once. The tests
    // compare the result with exact numbers, so a message repeated on every frame fails them as
    // surely as a missing one.
    size_t NoticesContaining(const std::string& text) const {
        return size_t(std::count_if(notices.begin(), notices.end(),
                                    [&](const std::string& n) { return n.find(text) != std::string::npos; }));
    }

    TempFolder temp{"kv-avivfw"};
    fs::path dir;
    // Log lines in the order they arrived, from every writer set up by Configure in this test.
    // Tests that loop over cases clear it first, or the counts of one case would spill into the
    // next.
    std::vector<std::string> notices;
};

// One compressor to try and what its file must look like. The stream's handler is not listed
// because it is compared with the table's own row, and it can differ from the tag: Microsoft Video
// 1 is opened with the handler MSVC, while the format code in its file reads CRAM.
struct CodecCase {
    const char* row;
    const char* codecName;  // as ffprobe names the decoder
    const char* tag;        // as ffprobe shows the stream format's code
    double maxError;        // mean difference per byte of a decoded frame
};

// GoogleTest finds this overload by the type's namespace and prints the compressor's name in
// failure messages. Without it the parameter would appear as a dump of its bytes.
void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.row;
}

// Adds the parameter to the existing fixture, so the codec runs share its folder, Configure and
// notices with the plain tests.
class AviVfwWriterCodecTest : public AviVfwWriterTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(AviVfwWriterCodecTest, ThirtyFramesPlayBackWithTheRightTagSizeCountAndRate) {
    const CodecCase& c = GetParam();
    const CompressorInfo* row = FindCompressorByName(c.row);
    // An assertion and not an expectation, because the row is dereferenced right after.
    ASSERT_NE(row, nullptr);
    const fs::path file = dir / "1-20240305-070809.avi";
    CAviVfwWriter writer;
    Configure(writer, file, row->name, row->handler);
    ASSERT_EQ(writer.Open(), 0) << writer.GetStatus();
    EXPECT_EQ(writer.GetStatus(), "Ok");
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 30; ++i) {
        sent.push_back(PatternFrame(i));
        ASSERT_EQ(writer.WriteFrame(sent.back().data()), 0) << i;
    }
    ASSERT_EQ(writer.Close(), 0);
    // The message after the check is evaluated only if the check fails, so front() is never called
    // on an empty list. No log line also means that no compressor in the list fell back to another
    // one, since a fallback is logged.
    EXPECT_TRUE(notices.empty()) << notices.front();

    // Not const, because the lookups below use operator[], which inserts an empty string for an
    // absent key. That is what lets the comparison of "error" with an empty text pass when ffprobe
    // reported nothing.
    auto probe = Probe(file);
    EXPECT_EQ(probe["error"], "");
    EXPECT_EQ(probe["codec_name"], c.codecName);
    EXPECT_EQ(probe["codec_tag_string"], c.tag);
    EXPECT_EQ(probe["width"], "320");
    EXPECT_EQ(probe["height"], "240");
    EXPECT_EQ(probe["r_frame_rate"], "10/1");
    EXPECT_EQ(probe["nb_read_frames"], "30");
    // Decodes the whole file and throws the pictures away. It catches damage in frames that the
    // comparison below does not look at.
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + file.string() + "' -f null -"), "");

    AviReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(file.string(), &error)) << error;
    EXPECT_EQ(reader.StreamHeader().handler, row->handler);
    EXPECT_EQ(reader.MainHeader().totalFrames, 30u);
    // The flags must equal 0x10 exactly, the key frame mark in an AVI index, so a player can start
    // at any frame without decoding the ones before it.
    for (const auto& e : reader.Index()) EXPECT_EQ(e.flags, 0x10u) << "every frame is a key frame";

    const auto decoded = DecodeAll(file, dir / "decoded.raw");
    ASSERT_EQ(decoded.size(), 30u);
    // The first, a middle and the last frame. Because the pattern moves, a frame out of order or a
    // repeated one would raise the difference, which a still picture would hide.
    for (int i : {0, 17, 29}) {
        EXPECT_LE(MeanAbsDiff(sent[size_t(i)], decoded[size_t(i)]), c.maxError) << "frame " << i;
        // Turned upside down, the green ramp differs by 127.5 on average, and spread over three
        // channels that is about 42. A limit of 30 lies below that and far above the largest
        // permitted coding error of 6.
        EXPECT_GT(MeanAbsDiff(sent[size_t(i)], decoded[size_t(i)], true), 30.0)
            << "frame " << i << " upside down";
    }
}

// The limits follow the kind of coding: 0.0 for the two that must return every byte unchanged, a
// few levels for the lossy ones. Uncompressed frames carry a format code of four zero bytes, which
// ffprobe shows as [0][0][0][0].
INSTANTIATE_TEST_SUITE_P(EveryCompressor, AviVfwWriterCodecTest,
                         ::testing::Values(CodecCase{"Microsoft Video 1", "msvideo1", "CRAM", 6.0},
                                           CodecCase{"Cinepak Codec by Radius", "cinepak", "cvid", 6.0},
                                           CodecCase{"Motion JPEG", "mjpeg", "MJPG", 2.5},
                                           CodecCase{"MPEG-4 Video", "mpeg4", "FMP4", 4.0},
                                           CodecCase{"Xvid MPEG-4 Codec", "mpeg4", "XVID", 4.0},
                                           CodecCase{"Windows Media Video 8", "wmv2", "WMV2", 4.0},
                                           CodecCase{"Huffyuv", "huffyuv", "HFYU", 0.0},
                                           CodecCase{"Full Frames (Uncompressed)", "rawvideo", "[0][0][0][0]",
                                                     0.0}),
                         [](const auto& info) {
                             // GoogleTest needs a unique name made of letters, digits and
                             // underscores for each parameter. The decoder's name alone would
                             // clash, since mpeg4 occurs twice, so the tag is added.
                             std::string name = info.param.codecName;
                             name += std::string("_") + info.param.tag;
                             // Keeps letters and digits only, which turns "rawvideo_[0][0][0][0]"
                             // into rawvideo0000 and "mpeg4_XVID" into mpeg4XVID.
                             std::string clean;
                             for (char ch : name)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) clean += ch;
                             return clean;
                         });

// The rate has to be stored as a whole number of frames over a scale of 1. Nine frames per second
// shows why: a frame lasts 111111.1 microseconds, so a rate worked out from the rounded frame time
// would no longer be exactly 9/1.
TEST_F(AviVfwWriterTest, StreamRateIsTheFrameRateWithScaleOne) {
    for (int fps : {1, 9, 10}) {
        const fs::path file = dir / ("rate" + std::to_string(fps) + ".avi");
        CAviVfwWriter writer;
        Configure(writer, file, "Motion JPEG", MakeFourCC("MJPG"), fps);
        ASSERT_EQ(writer.Open(), 0);
        const auto frame = PatternFrame(0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
        ASSERT_EQ(writer.Close(), 0);
        AviReader reader;
        ASSERT_TRUE(reader.Open(file.string()));
        EXPECT_EQ(reader.StreamHeader().rate, uint32_t(fps));
        EXPECT_EQ(reader.StreamHeader().scale, 1u);
        // Integer division, so the expected frame times are 1000000, 111111 and 100000
        // microseconds for 1, 9 and 10 frames per second.
        EXPECT_EQ(reader.MainHeader().microSecPerFrame, uint32_t(1000000 / fps));
        EXPECT_EQ(Probe(file)["r_frame_rate"], std::to_string(fps) + "/1");
    }
}

TEST_F(AviVfwWriterTest, WritingToAClosedWriterFailsAndWritesNothing) {
    const fs::path file = dir / "closed.avi";
    CAviVfwWriter writer;
    Configure(writer, file, "Microsoft Video 1", MakeFourCC("MSVC"));
    const auto frame = PatternFrame(0);
    // The writer has its name and codec but was never opened. The write must report -1 and must
    // not create the file as a side effect, while closing such a writer counts as success.
    EXPECT_EQ(writer.WriteFrame(frame.data()), -1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(writer.Close(), 0);

    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
    ASSERT_EQ(writer.Close(), 0);
    // Size and time are noted after the first close. The later write and the second close must
    // leave both as they are, so a closed file is not even touched.
    const auto size = fs::file_size(file);
    const auto time = fs::last_write_time(file);
    EXPECT_EQ(writer.WriteFrame(frame.data()), -1);
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(fs::last_write_time(file), time);
}

TEST_F(AviVfwWriterTest, OpeningAnOpenWriterFinishesTheFirstFile) {
    CAviVfwWriter writer;
    Configure(writer, dir / "first.avi", "Microsoft Video 1", MakeFourCC("MSVC"));
    ASSERT_EQ(writer.Open(), 0);
    const auto frame = PatternFrame(0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
    // The new name is set while the first file is still open. It applies from the next Open, and
    // the four frames already written stay in first.avi.
    writer.SetFileName((dir / "second.avi").string());
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
    ASSERT_EQ(writer.Close(), 0);
    // There was no Close between the two Opens. That first.avi can be read with an index of four
    // entries shows that the second Open finished it, headers and index included.
    AviReader first, second;
    ASSERT_TRUE(first.Open((dir / "first.avi").string()));
    EXPECT_EQ(first.Index().size(), 4u);
    ASSERT_TRUE(second.Open((dir / "second.avi").string()));
    EXPECT_EQ(second.Index().size(), 1u);
}

// Each case names a compressor that has no encoder here, once in the DMO mode and twice in the VFW
// mode. The recording must still succeed, with MSVC as the handler in the file and one log line
// that names the codec asked for.
TEST_F(AviVfwWriterTest, CodecsWithoutAnEncoderRecordWithMicrosoftVideo1AndSaySoOnce) {
    const struct {
        const char* name;
        uint32_t handler;
        int mode;
    } cases[] = {
        {"WMVideo9 Encoder DMO (test)", MakeFourCC("WMV3"), CAviVfwWriter::kModeDmo},
        {"Microsoft Windows Media Video 9 (test)", MakeFourCC("WMV3"), CAviVfwWriter::kModeVfw},
        {"Indeo Video 5 (test)", MakeFourCC("IV50"), CAviVfwWriter::kModeVfw},
    };
    const auto frame = PatternFrame(0);
    for (const auto& c : cases) {
        notices.clear();
        // Each run has a writer of its own and the notices are counted over both. What has already
        // been reported must therefore be remembered beyond the life of one writer.
        for (int run = 0; run < 2; ++run) {
            // A file of its own each time: a writer never opens one that is there.
            const fs::path file =
                dir / ("fallback" + std::to_string(&c - cases) + "-" + std::to_string(run) + ".avi");
            CAviVfwWriter writer;
            Configure(writer, file, c.name, c.handler, 10, c.mode);
            ASSERT_EQ(writer.Open(), 0) << c.name;
            ASSERT_EQ(writer.WriteFrame(frame.data()), 0) << c.name;
            ASSERT_EQ(writer.Close(), 0) << c.name;
            AviReader reader;
            ASSERT_TRUE(reader.Open(file.string())) << c.name;
            EXPECT_EQ(reader.StreamHeader().handler, MakeFourCC("MSVC")) << c.name;
            EXPECT_EQ(Probe(file)["codec_name"], "msvideo1") << c.name;
        }
        // Two checks on the same lines: there is just one in total, and that one contains the
        // codec's name.
        EXPECT_EQ(notices.size(), 1u) << c.name << ": the fallback is logged once";
        EXPECT_EQ(NoticesContaining(c.name), 1u) << c.name;
    }
}

// Microsoft Video 1 codes whole 4x4 blocks from the picture's top left corner: a size that is not a
// multiple of 4 records, and players show everything but the last columns and rows.
TEST_F(AviVfwWriterTest, AMicrosoftVideo1RecordingOfAnOddSizePlaysBack) {
    // Both sides are 2 more than a multiple of 4: 322 = 80 * 4 + 2 and 242 = 60 * 4 + 2. The whole
    // blocks cover 320 x 240, and that is the area compared below.
    constexpr int w = 322, h = 242;
    const fs::path file = dir / "odd.avi";
    CAviVfwWriter writer;
    Configure(writer, file, "Microsoft Video 1", MakeFourCC("MSVC"));
    writer.SetFrameSize(w, h);
    ASSERT_EQ(writer.Open(), 0) << writer.GetStatus();
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 5; ++i) {
        sent.push_back(PatternFrame(i, w, h));
        ASSERT_EQ(writer.WriteFrame(sent.back().data()), 0) << i;
    }
    ASSERT_EQ(writer.Close(), 0);

    auto probe = Probe(file);
    EXPECT_EQ(probe["error"], "");
    EXPECT_EQ(probe["codec_name"], "msvideo1");
    EXPECT_EQ(probe["codec_tag_string"], "CRAM");
    EXPECT_EQ(probe["width"], "322");
    EXPECT_EQ(probe["height"], "242");
    EXPECT_EQ(probe["nb_read_frames"], "5");
    // Frames are cut at the full 322 * 242 * 3 = 233772 bytes, since ffmpeg puts out the declared
    // size and not the coded one. Cutting at the coded size would shift every row after the first.
    const auto decoded = DecodeAll(file, dir / "decoded.raw", size_t(w) * h * 3);
    ASSERT_EQ(decoded.size(), 5u);
    for (size_t i = 0; i < decoded.size(); ++i) {
        // Mean difference over the coded 320 x 240, rows compared top down.
        double sum = 0;
        // Counting from the top leaves out the last two rows of the picture, which are the first
        // two in our bottom-up memory. The row step stays w * 3 = 966 bytes even though only the
        // first 960 are compared.
        for (int y = 0; y < 240; ++y) {
            const uint8_t* a = sent[i].data() + size_t(h - 1 - y) * w * 3;
            const uint8_t* b = decoded[i].data() + size_t(y) * w * 3;
            for (int x = 0; x < 320 * 3; ++x) sum += std::abs(int(a[x]) - int(b[x]));
        }
        EXPECT_LE(sum / (320.0 * 240 * 3), 6.0) << "frame " << i;
    }
}

// The markers of one Motion JPEG frame in order, up to the start of its scan, and its frame
// header's content.
struct JpegLayout {
    std::vector<uint8_t> markers;
    std::vector<uint8_t> frameHeader;
};
// Walks the marker segments after the start-of-image bytes FF D8. Data that does not start that
// way yields an empty layout, which the caller treats as no picture. The walk also ends at the
// first byte that is not FF where a marker should be.
JpegLayout LayoutOf(const std::vector<uint8_t>& jpeg) {
    JpegLayout layout;
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return layout;
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const uint8_t marker = jpeg[at + 1];
        // The length is stored high byte first and counts its own two bytes but not the marker.
        // The next segment therefore begins at 2 + length from this one.
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        layout.markers.push_back(marker);
        // The scan marker is recorded and ends the walk, because compressed data follows it and
        // not another segment. A length that points beyond the data ends it too, before anything
        // is copied from there.
        if (marker == 0xDA || at + 2 + length > jpeg.size()) break;
        // Copies what follows the length field. A frame header with three components has a length
        // of 17, so bytes at + 4 up to at + 19 are taken, which makes 15.
        if (marker == 0xC0)
            layout.frameHeader.assign(jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    return layout;
}

// Every Motion JPEG frame is a whole baseline picture with its own Huffman tables and 4:2:0
// colour (what AVI players take), at sizes that fill no whole 16 x 16 block too.
TEST_F(AviVfwWriterTest, MotionJpegRecordingsOfEverySizePlayBack) {
    // The middle size leaves 2 pixels over on both sides, 322 = 20 * 16 + 2 and 242 = 15 * 16 + 2,
    // so the last blocks are only partly filled. The other two divide evenly by 16.
    const struct { int w, h; } sizes[] = {{320, 240}, {322, 242}, {1280, 720}};
    for (const auto& size : sizes) {
        const std::string label = std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(label);
        const fs::path file = dir / (label + ".avi");
        CAviVfwWriter writer;
        Configure(writer, file, "Motion JPEG", MakeFourCC("MJPG"));
        writer.SetFrameSize(size.w, size.h);
        ASSERT_EQ(writer.Open(), 0) << writer.GetStatus();
        std::vector<std::vector<uint8_t>> sent;
        for (int i = 0; i < 4; ++i) {
            sent.push_back(PatternFrame(i, size.w, size.h));
            ASSERT_EQ(writer.WriteFrame(sent.back().data()), 0) << i;
        }
        ASSERT_EQ(writer.Close(), 0);

        auto probe = Probe(file);
        EXPECT_EQ(probe["error"], "");
        EXPECT_EQ(probe["codec_name"], "mjpeg");
        EXPECT_EQ(probe["codec_tag_string"], "MJPG");
        EXPECT_EQ(probe["width"], std::to_string(size.w));
        EXPECT_EQ(probe["height"], std::to_string(size.h));
        EXPECT_EQ(probe["nb_read_frames"], "4");
        // The comparison is written out here because MeanAbsDiff knows only the default size. At
        // 1280 x 720 a row is 3840 bytes and a frame 2764800.
        const size_t row = size_t(size.w) * 3;
        const auto decoded = DecodeAll(file, dir / "decoded.raw", row * size.h);
        ASSERT_EQ(decoded.size(), 4u);
        for (size_t i = 0; i < decoded.size(); ++i) {
            double sum = 0;
            for (int y = 0; y < size.h; ++y) {
                const uint8_t* a = sent[i].data() + size_t(size.h - 1 - y) * row;
                const uint8_t* b = decoded[i].data() + size_t(y) * row;
                for (size_t x = 0; x < row; ++x) sum += std::abs(int(a[x]) - int(b[x]));
            }
            EXPECT_LE(sum / double(row * size.h), 2.5) << "frame " << i;
        }

        AviReader reader;
        ASSERT_TRUE(reader.Open(file.string()));
        for (const AviChunk& chunk : reader.Chunks()) {
            std::vector<uint8_t> jpeg;
            ASSERT_TRUE(reader.ReadChunk(chunk, jpeg));
            const JpegLayout layout = LayoutOf(jpeg);
            const auto& markers = layout.markers;
            // Has to stop the test, since back() on an empty list is undefined. Past this point
            // the data is also known to be long enough for the look at its last two bytes.
            ASSERT_FALSE(markers.empty()) << "no picture";
            EXPECT_EQ(markers.back(), 0xDA);
            EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1) << "one baseline frame header";
            // Motion JPEG is often stored without Huffman tables, and the decoder is then expected
            // to supply the standard ones. Demanding a table segment in every frame makes each
            // chunk decodable as an ordinary JPEG picture.
            EXPECT_GE(std::count(markers.begin(), markers.end(), 0xC4), 1) << "Huffman tables of its own";
            // The chunk has to end with the end-of-image marker FF D9 itself, with no padding
            // counted as part of the picture.
            EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
            EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
            // 8 bits, the picture's size, three components: luma sampled 2 x 2, both chroma 1 x 1.
            const auto& h = layout.frameHeader;
            // Six bytes for the precision, height, width and number of components, then three
            // bytes for each of the three components: 6 + 9 = 15.
            ASSERT_EQ(h.size(), 15u);
            // Height comes before width, each with its high byte first. For 1280 x 720 the six
            // bytes are 8, 2, 208, 5, 0, 3, because 720 = 2 * 256 + 208 and 1280 = 5 * 256.
            EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.begin() + 6),
                      (std::vector<uint8_t>{8, uint8_t(size.h >> 8), uint8_t(size.h), uint8_t(size.w >> 8),
                                            uint8_t(size.w), 3}));
            // Each component is its number, its sampling and its table, starting at offset 6, so
            // the sampling bytes sit at 7, 10 and 13. In 0x22 the two halves are the horizontal
            // and vertical factors.
            EXPECT_EQ((std::vector<uint8_t>{h[7], h[10], h[13]}), (std::vector<uint8_t>{0x22, 0x11, 0x11}));
        }
    }
}

TEST_F(AviVfwWriterTest, FailedOpensLeaveTheWriterClosed) {
    const struct {
        const char* name;
        fs::path file;
        const char* codec;
        uint32_t handler;
        int width, height;
        int code;
        const char* status;
    } cases[] = {
        {"missing folder", dir / "missing" / "a.avi", "Microsoft Video 1", MakeFourCC("MSVC"), kW, kH,
         CAviVfwWriter::kErrFileOpen, "Failed to initialize.A disk error,failed to open the file."},
        {"empty file name", fs::path(), "Microsoft Video 1", MakeFourCC("MSVC"), kW, kH,
         CAviVfwWriter::kErrFileOpen, "Failed to initialize.A disk error,failed to open the file."},
        {"size the compressor refuses", dir / "b.avi", "Microsoft Video 1", MakeFourCC("MSVC"), 3, 3,
         CAviVfwWriter::kErrUnsupported,
         "Failed to create AVI Compressed Stream.Failed to make the compression stream. The compression type "
         "is not "
         "supported."},
        {"no size", dir / "c.avi", "Motion JPEG", MakeFourCC("MJPG"), 0, 0, CAviVfwWriter::kErrUnsupported,
         "Failed to create AVI Compressed Stream.Failed to make the compression stream. The compression type "
         "is not "
         "supported."},
    };
    for (const auto& c : cases) {
        CAviVfwWriter writer;
        Configure(writer, c.file, c.codec, c.handler);
        writer.SetFrameSize(c.width, c.height);
        // Opened twice on purpose: a failed Open must not leave a state in which the next one
        // seems to work. The status text is read after the second attempt and must still give the
        // original cause.
        EXPECT_EQ(writer.Open(), c.code) << c.name;
        EXPECT_LT(writer.Open(), 0) << c.name;
        EXPECT_EQ(writer.GetStatus(), c.status) << c.name;
        EXPECT_FALSE(writer.IsOpen()) << c.name;
        const auto frame = PatternFrame(0);
        EXPECT_EQ(writer.WriteFrame(frame.data()), -1) << c.name;
        EXPECT_EQ(writer.Close(), 0) << c.name;
        // The case without a name has no path to look for. For the others the check matters most
        // where the compressor refused the size, because the folder exists there and an empty file
        // could have been left behind.
        if (!c.file.empty()) {
            EXPECT_FALSE(fs::exists(c.file)) << c.name;
        }
    }
}

// A recording is a new file: whatever is at its name already (an older recording of a repeated
// second, a link to elsewhere) fails the open and stays as it was.
TEST_F(AviVfwWriterTest, AnOpenNeverReplacesWhatIsAtTheName) {
    const fs::path elsewhere = dir / "elsewhere.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before the writer tries the name.
    std::ofstream(elsewhere) << "keep me";
    const fs::path older = dir / "1-20240305-070809.avi";
    std::ofstream(older) << "an older recording";
    const fs::path link = dir / "2-20240305-070809.avi";
    // The link points to a file that exists, so an open that followed it would write into
    // elsewhere.txt. The link's own name has to count as taken.
    fs::create_symlink(elsewhere, link);
    for (const fs::path& taken : {older, link}) {
        CAviVfwWriter writer;
        Configure(writer, taken, "Motion JPEG", MakeFourCC("MJPG"));
        EXPECT_EQ(writer.Open(), CAviVfwWriter::kErrFileOpen) << taken;
        EXPECT_FALSE(writer.IsOpen()) << taken;
    }
    auto text = [](const fs::path& path) { return ReadText(path); };
    EXPECT_EQ(text(older), "an older recording");
    EXPECT_EQ(text(elsewhere), "keep me");
}

// Uncompressed frames have a known size, so the limit can be set for exactly three per file.
constexpr uint64_t kRawChunk = 8 + kFrameBytes;
// The first chunk starts after 4096 bytes. Then come three chunks of 230408 bytes, an index header
// of 8 and 16 bytes per indexed frame: 4096 + 691224 + 8 + 48 = 695376. The limit includes the
// index, so a fourth frame cannot go in and three still leave room to finish the file.
constexpr uint64_t kThreeRawFrames = 4096 + 3 * kRawChunk + 8 + 3 * 16;

TEST_F(AviVfwWriterTest, ARecordingAtTheSizeLimitContinuesInANewFile) {
    CAviVfwWriter writer;
    Configure(writer, dir / "part0.avi", "Full Frames (Uncompressed)", 0);
    writer.SetSizeLimit(kThreeRawFrames);
    int next = 0;
    // The counter rises only when the writer asks for a name. It stands at 3 after ten frames, and
    // the check for part4.avi shows that no further file was begun ahead of need.
    writer.SetRolloverNamer([&] { return (dir / ("part" + std::to_string(++next) + ".avi")).string(); });
    ASSERT_EQ(writer.Open(), 0);
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 10; ++i) {
        sent.push_back(PatternFrame(i));
        ASSERT_EQ(writer.WriteFrame(sent.back().data()), 0) << i;
    }
    EXPECT_EQ(writer.GetFileName(), (dir / "part3.avi").string());
    ASSERT_EQ(writer.Close(), 0);

    // Ten frames at three per file. The switch comes with the frame that no longer fits, so frames
    // 3, 6 and 9, counted from 0, open the new files.
    const size_t expected[] = {3, 3, 3, 1};
    size_t frame = 0;
    for (int part = 0; part < 4; ++part) {
        const fs::path file = dir / ("part" + std::to_string(part) + ".avi");
        SCOPED_TRACE(file.string());
        EXPECT_LE(fs::file_size(file), kThreeRawFrames);
        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(file.string(), &error)) << error;
        ASSERT_EQ(reader.Chunks().size(), expected[part]);
        EXPECT_EQ(Probe(file)["nb_read_frames"], std::to_string(expected[part]));
        // The frames continue in order across the files.
        for (const AviChunk& chunk : reader.Chunks()) {
            // Uncompressed chunks hold the frames byte for byte, so they are compared directly.
            // The frame counter runs on across the files: the first chunk of part2.avi has to be
            // frame 6.
            std::vector<uint8_t> data;
            ASSERT_TRUE(reader.ReadChunk(chunk, data));
            EXPECT_EQ(data, sent[frame]) << "frame " << frame;
            ++frame;
        }
    }
    EXPECT_EQ(frame, 10u);
    EXPECT_FALSE(fs::exists(dir / "part4.avi"));
    // Both sides of each switch are logged.
    EXPECT_EQ(NoticesContaining("reached the size limit"), 3u);
    EXPECT_EQ(NoticesContaining("continues in the video file"), 3u);
    // The first file appears only in a line about its end and the last only in a line about its
    // start. One line each means that a switch does not name both files in the same line.
    EXPECT_EQ(NoticesContaining("part0.avi"), 1u);
    EXPECT_EQ(NoticesContaining("part3.avi"), 1u);
}

// A file closed at the size limit whose close the system refuses is logged as a failure, never as
// closed; the recording still goes on in the next file.
TEST_F(AviVfwWriterTest, AFailedCloseAtTheSizeLimitIsLogged) {
    CAviVfwWriter writer;
    Configure(writer, dir / "part0.avi", "Full Frames (Uncompressed)", 0);
    ScriptedDisk::Disk disk;
    writer.SetFileOpener(ScriptedDisk::NewFileOpener(disk));
    writer.SetSizeLimit(kThreeRawFrames);
    int next = 0;
    writer.SetRolloverNamer([&] { return (dir / ("part" + std::to_string(++next) + ".avi")).string(); });
    ASSERT_EQ(writer.Open(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.WriteFrame(PatternFrame(i).data()), 0) << i;
    // The failure is switched on just for the fourth write, the one that has to close part0.avi to
    // make room. It is switched off again before the final Close, which must succeed.
    disk.closeFails = true;
    // The write still returns 0, because its frame went into part1.avi. The trouble with the old
    // file reaches the user through the log and not through this result.
    ASSERT_EQ(writer.WriteFrame(PatternFrame(3).data()), 0);
    disk.closeFails = false;
    EXPECT_EQ(writer.GetFileName(), (dir / "part1.avi").string());
    EXPECT_EQ(NoticesContaining("was closed"), 0u);
    EXPECT_EQ(NoticesContaining("Failed to finish the video file " + (dir / "part0.avi").string() + ": "),
              1u);
    EXPECT_EQ(NoticesContaining("continues in the video file"), 1u);
    ASSERT_EQ(writer.Close(), 0);
}

TEST_F(AviVfwWriterTest, WithoutANamerAFullFileEndsTheRecording) {
    const fs::path file = dir / "only.avi";
    CAviVfwWriter writer;
    Configure(writer, file, "Full Frames (Uncompressed)", 0);
    writer.SetSizeLimit(kThreeRawFrames);
    ASSERT_EQ(writer.Open(), 0);
    const auto frame = PatternFrame(0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
    // The fourth frame does not fit and there is no name to go on with. The file is finished with
    // its three frames, the call fails, and from then on the writer answers -1 like any closed
    // one.
    EXPECT_LT(writer.WriteFrame(frame.data()), 0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.WriteFrame(frame.data()), -1);
    AviReader reader;
    ASSERT_TRUE(reader.Open(file.string()));
    EXPECT_EQ(reader.Index().size(), 3u);
}

TEST_F(AviVfwWriterTest, ARecordingNeverContinuesOverItsOwnFile) {
    const fs::path file = dir / "1-20240305-070809.avi";
    CAviVfwWriter writer;
    Configure(writer, file, "Full Frames (Uncompressed)", 0);
    writer.SetSizeLimit(kThreeRawFrames);
    writer.SetRolloverNamer([&] { return file.string(); });  // the same second, the same name
    ASSERT_EQ(writer.Open(), 0);
    const auto frame = PatternFrame(0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
    // The continuation would have to open the name that was just closed, and an existing file is
    // never opened. The recording ends here, and the reader below confirms that the three frames
    // were not overwritten.
    EXPECT_LT(writer.WriteFrame(frame.data()), 0);
    EXPECT_FALSE(writer.IsOpen());
    AviReader reader;
    ASSERT_TRUE(reader.Open(file.string()));
    EXPECT_EQ(reader.Index().size(), 3u);
}

TEST_F(AviVfwWriterTest, AFullDiskClosesTheFileWithEveryFrameWrittenBefore) {
    const struct {
        const char* name;
        uint64_t capacity;
        size_t accepted;  // frames WriteFrame reports written
        // The first case needs 8 bytes for an empty index and has 13. The second needs 8 + 2 * 16
        // = 40 and has 140, still far less than a third frame. The last has 10 of the 40, so no
        // index can be written.
        bool indexed;     // the finished file has its index
    } cases[] = {
        {"room for the headers only", 4096 + 8 + 5, 0, true},
        {"room for two frames and their index", 4096 + 2 * kRawChunk + 8 + 2 * 16 + 100, 2, true},
        // The index of two frames does not fit: the frames play without it.
        {"room for two frames but not their index", 4096 + 2 * kRawChunk + 10, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const fs::path file = dir / "full.avi";
        CAviVfwWriter writer;
        Configure(writer, file, "Full Frames (Uncompressed)", 0);
        ScriptedDisk::Disk disk;
        disk.capacity = c.capacity;
        writer.SetFileOpener(ScriptedDisk::Opener(disk));
        ASSERT_EQ(writer.Open(), 0);
        size_t accepted = 0;
        int rc = 0;
        // The result is assigned within the condition, so the loop ends at the first failure with
        // its code in rc, and accepted counts only the frames that were reported as written.
        for (int i = 0; i < 10 && (rc = writer.WriteFrame(PatternFrame(i).data())) == 0; ++i) ++accepted;
        EXPECT_EQ(rc, CAviVfwWriter::kErrFileWrite);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.WriteFrame(PatternFrame(0).data()), -1);
        EXPECT_EQ(NoticesContaining("full.avi"), 1u);
        EXPECT_EQ(NoticesContaining("The file was closed with the " + std::to_string(c.accepted) +
                                    " frames written before. The recording stops."),
                  1u);

        AviReader reader;
        std::string error;
        // AviReader refuses a file without an index, so its answer shows whether the index made it
        // to the disk. ffprobe reads the frames without one, which is why the check further down
        // also covers the last case.
        EXPECT_EQ(reader.Open(file.string(), &error), c.indexed) << error;
        if (c.indexed) {
            EXPECT_EQ(reader.Chunks().size(), c.accepted);
            EXPECT_EQ(reader.Index().size(), c.accepted);
            EXPECT_EQ(reader.MainHeader().totalFrames, c.accepted);
        }
        if (c.accepted > 0) {
            EXPECT_EQ(Probe(file)["nb_read_frames"], std::to_string(c.accepted));
            EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + file.string() + "' -f null -"), "");
        }
    }
}

// A disk that fails for a while (a USB disk or a network share that drops out) costs the frames
// that come meanwhile, never those written before: the file that failed keeps them and is finished
// once the disk answers, and the recording goes on in a new file. A disk that never comes back
// stops the recording, and the log says why.
TEST_F(AviVfwWriterTest, ARecordingGoesOnInANewFileOnceTheDiskAnswersAgain) {
    const struct {
        const char* name;
        bool diskComesBack;
    } cases[] = {{"the disk comes back", true}, {"the disk never comes back", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const fs::path sub = dir / (c.diskComesBack ? "back" : "gone");
        fs::create_directories(sub);
        ScriptedDisk::Disk disk;
        auto now = BootClock::time_point{} + std::chrono::hours(1);
        CAviVfwWriter writer;
        ConfigureResuming(writer, sub, disk, now);
        ASSERT_EQ(writer.Open(), 0);
        const auto frame = PatternFrame(1);
        for (int i = 0; i < 25; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0) << i;

        disk.Fail(EIO);
        // Thirty frames 100 ms apart, well short of the 60 seconds after which the writer gives
        // up. Each one is reported as lost and not as an error, so the caller knows to keep
        // sending.
        for (int i = 0; i < 30; ++i) {  // three seconds of failing writes
            EXPECT_EQ(writer.WriteFrame(frame.data()), CAviVfwWriter::kFrameLost) << i;
            now += std::chrono::milliseconds(100);
        }
        EXPECT_TRUE(writer.IsOpen()) << "the recording goes on";
        // Thirty writes failed and only one line was logged. The line has to give the system's
        // reason and the number of frames that are kept.
        EXPECT_EQ(
            NoticesContaining("Failed to write the video file " + (sub / "first.avi").string() +
                              ": cannot write to " + (sub / "first.avi").string() +
                              ": Input/output error. The file holds the 25 frames written before; it is "
                              "finished once the disk answers. The recording goes on in a new file once "
                              "the disk can be written."),
            1u);
        if (c.diskComesBack) {
            disk.Mend();
            // One call does all the work: it finishes first.avi, opens second.avi and writes this
            // frame there. With the four after it the new file has five, and the thirty in between
            // are counted as lost in the log.
            ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
            for (int i = 0; i < 4; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0);
            EXPECT_EQ(writer.GetFileName(), (sub / "second.avi").string());
            EXPECT_EQ(NoticesContaining("The video file " + (sub / "first.avi").string() +
                                        " was finished with its 25 frames."),
                      1u);
            EXPECT_EQ(NoticesContaining("The recording continues in the video file " +
                                        (sub / "second.avi").string() +
                                        "; 30 frames were lost while the disk could not be written."),
                      1u);
            ASSERT_EQ(writer.Close(), 0);
            AviReader reader;
            ASSERT_TRUE(reader.Open((sub / "first.avi").string()));
            EXPECT_EQ(reader.Index().size(), 25u);
            EXPECT_EQ(Probe(sub / "first.avi")["nb_read_frames"], "25");
            EXPECT_EQ(Probe(sub / "second.avi")["nb_read_frames"], "5");
        } else {
            int rc = CAviVfwWriter::kFrameLost;
            // Up to 1000 steps of 100 ms, or 100 seconds, so the 60 second limit is passed well
            // before the loop runs out. The loop stops at the first answer other than a lost
            // frame.
            for (int i = 0; i < 1000 && rc == CAviVfwWriter::kFrameLost; ++i) {
                now += std::chrono::milliseconds(100);
                rc = writer.WriteFrame(frame.data());
            }
            EXPECT_EQ(rc, CAviVfwWriter::kErrFileWrite);
            EXPECT_FALSE(writer.IsOpen());
            EXPECT_EQ(NoticesContaining("could not be written for 60 seconds: the recording stops"), 1u);
            EXPECT_FALSE(fs::exists(sub / "second.avi"));
            // Cut off, the file that failed still plays the frames its headers last counted.
            EXPECT_EQ(Probe(sub / "first.avi")["nb_read_frames"], "25");
        }
    }
}

// A disk filled by something else comes back only when something frees it: the recording waits
// for room above the minimum, checked every few seconds, and goes on in a new file; the file that
// filled keeps its frames and is finished once the disk takes its headers. A disk never freed
// stops the recording, and the writer says the disk was the cause.
TEST_F(AviVfwWriterTest, AFullDiskRecordingGoesOnInANewFileOnceTheDiskHasRoomAgain) {
    const struct {
        const char* name;
        bool freed;
    } cases[] = {{"the disk is freed", true}, {"the disk stays full", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const fs::path sub = dir / (c.freed ? "freed" : "full");
        fs::create_directories(sub);
        ScriptedDisk::Disk disk;
        // Kept apart from the disk itself, so that the test can have a disk that takes writes
        // again while the free space is still under the minimum.
        bool room = false;  // above the free-space minimum
        int roomChecks = 0;
        auto now = BootClock::time_point{} + std::chrono::hours(1);
        CAviVfwWriter writer;
        ConfigureResuming(writer, sub, disk, now);
        writer.SetRoomCheck([&](int64_t) {
            ++roomChecks;
            return room;
        });
        ASSERT_EQ(writer.Open(), 0);
        const auto frame = PatternFrame(1);
        // Moves the clock before each frame, so the number of calls is also the time passed: ten
        // calls make one second.
        auto write = [&] {
            now += std::chrono::milliseconds(100);
            return writer.WriteFrame(frame.data());
        };
        for (int i = 0; i < 3; ++i) ASSERT_EQ(write(), 0) << i;

        disk.Fail(ENOSPC);  // every write, the headers' included
        // A hundred frames are ten seconds. Two to four checks in that time mean one every few
        // seconds, where a check per frame would give about a hundred.
        for (int i = 0; i < 100; ++i) ASSERT_EQ(write(), CAviVfwWriter::kFrameLost) << i;
        EXPECT_EQ(
            NoticesContaining("No space left on device. The file holds the 3 frames written before; it is "
                              "finished once the disk answers. The recording goes on in a new file once "
                              "the disk has room again."),
            1u);
        EXPECT_GE(roomChecks, 2) << "checked every few seconds";
        EXPECT_LE(roomChecks, 4) << "checked every few seconds, not every frame";
        // Written again but still below the minimum: the file that filled is finished, and no new
        // one is begun yet.
        disk.Mend();
        // Four more seconds in which the disk works but the room check still says no. That is long
        // enough for the old file to be finished, and it must not be enough to start a new one.
        for (int i = 0; i < 40; ++i) ASSERT_EQ(write(), CAviVfwWriter::kFrameLost) << i;
        EXPECT_EQ(NoticesContaining("The video file " + (sub / "first.avi").string() +
                                    " was finished with its 3 frames."),
                  1u);
        EXPECT_FALSE(fs::exists(sub / "second.avi"));
        EXPECT_EQ(Probe(sub / "first.avi")["nb_read_frames"], "3");

        if (c.freed) {
            room = true;
            int rc = CAviVfwWriter::kFrameLost;
            int waited = 0;
            while (rc == CAviVfwWriter::kFrameLost && waited++ < 100) rc = write();
            ASSERT_EQ(rc, 0);
            // At 100 ms a call, 31 calls are 3.1 seconds: the longest the writer may take to
            // notice the freed space. The call that succeeds is counted in waited too.
            EXPECT_LE(waited, 31) << "room is checked every few seconds";
            for (int i = 0; i < 4; ++i) ASSERT_EQ(write(), 0);
            EXPECT_EQ(writer.GetFileName(), (sub / "second.avi").string());
            EXPECT_EQ(NoticesContaining("The recording continues in the video file " +
                                        (sub / "second.avi").string()),
                      1u);
            ASSERT_EQ(writer.Close(), 0);
            EXPECT_EQ(Probe(sub / "second.avi")["nb_read_frames"], "5");
        } else {
            int rc = CAviVfwWriter::kFrameLost;
            for (int i = 0; i < 1000 && rc == CAviVfwWriter::kFrameLost; ++i) rc = write();
            EXPECT_EQ(rc, CAviVfwWriter::kErrFileWrite);
            EXPECT_FALSE(writer.IsOpen());
            // By now the disk accepts writes again and only the room is lacking. The writer must
            // still give the full disk as the reason the recording ended.
            EXPECT_EQ(writer.DiskError(), ENOSPC);
            EXPECT_EQ(NoticesContaining("could not be written for 60 seconds: the recording stops"), 1u);
            EXPECT_FALSE(fs::exists(sub / "second.avi"));
        }
    }
}

// A disk that fills takes no more bytes but still lets a file's headers be written over (a real
// file system): the file that filled plays its frames without an index while the recording waits,
// and gets its index once the disk has room, whether the recording goes on or ended meanwhile.
TEST_F(AviVfwWriterTest, AFileThatFilledTheDiskGetsItsIndexOnceTheDiskHasRoom) {
    const struct {
        const char* name;
        bool endedWhileFull;
    } cases[] = {{"the recording goes on", false}, {"the recording ended while the disk was full", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sub = dir / (c.endedWhileFull ? "ended" : "goes-on");
        fs::create_directories(sub);
        // The mutex and the lines are declared before the keeper and the writer, so they are
        // destroyed after them and the sink can still be called while those are being torn down.
        std::mutex linesMutex;
        std::vector<std::string> lines;
        auto keeper = std::make_shared<UnfinishedFiles>();
        ScriptedDisk::Disk disk;
        std::atomic<bool> room{false};
        auto now = BootClock::time_point{} + std::chrono::hours(1);
        CAviVfwWriter writer;
        ConfigureResuming(writer, sub, disk, now);
        writer.SetNoticeSink([&](const std::string& line) {
            std::lock_guard lock(linesMutex);
            lines.push_back(line);
        });
        writer.SetUnfinishedFiles(keeper);
        writer.SetRoomCheck([&](int64_t) { return room.load(); });
        ASSERT_EQ(writer.Open(), 0);
        const auto frame = PatternFrame(1);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0) << i;

        const fs::path first = sub / "first.avi";
        disk.capacity = fs::file_size(first);  // nothing more, but what the file holds may be written over
        ASSERT_EQ(writer.WriteFrame(frame.data()), CAviVfwWriter::kFrameLost);
        EXPECT_EQ(Probe(first)["nb_read_frames"], "5") << "its frames play while it waits for its index";
        AviReader waiting;
        // The reader's refusal proves that the index is really absent at this point. Without this
        // check the success further down could come from a file that had been complete all along.
        EXPECT_FALSE(waiting.Open(first.string())) << "finished without its index";

        disk.capacity = UINT64_MAX;
        room = true;
        if (c.endedWhileFull) {
            // Close still reports the write error, even though the disk has room by now. The
            // missing index is written through the keeper, which lists the file's name until it is
            // done, so the test waits for that list to become empty.
            EXPECT_EQ(writer.Close(), CAviVfwWriter::kErrFileWrite);
            ASSERT_TRUE(WaitUntil([&] { return keeper->Names().empty(); }));
        } else {
            int rc = CAviVfwWriter::kFrameLost;
            for (int i = 0; i < 100 && rc == CAviVfwWriter::kFrameLost; ++i) {
                now += std::chrono::milliseconds(100);
                rc = writer.WriteFrame(frame.data());
            }
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(writer.GetFileName(), (sub / "second.avi").string());
            ASSERT_EQ(writer.Close(), 0);
        }
        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(first.string(), &error)) << error;
        EXPECT_EQ(reader.Index().size(), 5u);
        EXPECT_EQ(reader.MainHeader().totalFrames, 5u);
        // The lock is held for the count because the sink may be called from a thread other than
        // the test's.
        std::lock_guard lock(linesMutex);
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "The video file " + first.string() + " was finished with its 5 frames."),
                  1);
    }
}

// A small disk shared with another program that frees a little of it all the time (a cache
// rotating its segments): the recording fills it, then waits until some seconds of it fit before
// it goes on, so its files are whole seconds long, each finished with its index, and the log has
// a few lines a file, not lines every few seconds.
TEST_F(AviVfwWriterTest, ARecordingOnADiskThatFillsAndFreesGoesOnOnlyWithRoomForSomeSecondsOfIt) {
    // A frame is 160 * 120 * 3 = 57600 bytes, so the recording needs about 576000 bytes a second
    // while only 102400 are freed. It is certain to fill the disk again after every pause.
    constexpr int w = 160, h = 120;
    constexpr uint64_t kFreedPerSecond = 100 * 1024;
    // The disk's room the other program leaves the recording at first.
    ScriptedDisk::Disk disk;
    disk.capacity = 8ull << 20;
    // The other program holds 56 MiB at first. At 100 KiB a second that lasts for more than 570
    // seconds, so it keeps freeing space throughout the 300 seconds of the test.
    uint64_t others = (64ull << 20) - disk.capacity;
    auto now = BootClock::time_point{} + std::chrono::hours(1);
    int named = 0;
    CAviVfwWriter writer;
    Configure(writer, dir / "rec-0.avi", "Full Frames (Uncompressed)", 0);
    writer.SetFrameSize(w, h);
    writer.SetFileOpener(ScriptedDisk::NewFileOpener(disk));
    writer.SetResumeAfterWriteError(true);
    writer.SetClock([&now] { return now; });
    writer.SetRolloverNamer([&] { return (dir / ("rec-" + std::to_string(++named) + ".avi")).string(); });
    writer.SetRoomCheck([&](int64_t bytesPerSecond) {
        // The free space is capacity less use, with use capped at the capacity. Without the cap
        // the unsigned subtraction would wrap to a huge number once use exceeded capacity, and a
        // full disk would look empty.
        const uint64_t capacity = disk.capacity, used = disk.Used();
        return DiskSpaceGuard::HasRoom(int64_t(capacity - std::min(capacity, used)) / 1024, 0,
                                       bytesPerSecond);
    });
    ASSERT_EQ(writer.Open(), 0);
    const auto frame = PatternFrame(1, w, h);
    int lost = 0;
    for (int i = 0; i < 3000; ++i) {  // five minutes
        now += std::chrono::milliseconds(100);
        // Every tenth frame is one second of the test's clock, and min keeps the other program's
        // share from dropping below zero.
        if (i % 10 == 0) {
            const uint64_t freed = std::min(others, kFreedPerSecond);
            others -= freed;
            disk.capacity += freed;
        }
        const int rc = writer.WriteFrame(frame.data());
        // A write error would mean that the writer had given up. The space for 50 frames, about
        // 2.88 million bytes, takes some 28 seconds to be freed, which is inside the 60 seconds it
        // waits.
        ASSERT_TRUE(rc == 0 || rc == CAviVfwWriter::kFrameLost) << rc;
        lost += rc == CAviVfwWriter::kFrameLost;
    }
    [[maybe_unused]] const int closed = writer.Close();  // the disk may still be short of room
    EXPECT_GT(lost, 0) << "the disk never filled";

    std::vector<fs::path> files;
    // Goes through every name handed out and keeps those that exist, since a name may have been
    // asked for without a file coming of it.
    for (int n = 0; n <= named; ++n)
        if (fs::exists(dir / ("rec-" + std::to_string(n) + ".avi")))
            files.push_back(dir / ("rec-" + std::to_string(n) + ".avi"));
    ASSERT_GE(files.size(), 2u) << "the recording never went on";
    EXPECT_LE(files.size(), 8u);
    for (const fs::path& file : files) {
        AviReader reader;
        std::string error;
        if (!reader.Open(file.string(), &error)) {
            EXPECT_EQ(file, files.back())
                << "only the file the recording ended in waits for its index: " << error;
            continue;
        }
        // Fifty frames at ten a second are five seconds. A writer that resumed as soon as a single
        // frame fitted would leave many files far shorter than this.
        EXPECT_GE(reader.Index().size(), 50u) << file << ": a file of fewer than five seconds";
    }
    EXPECT_LE(NoticesContaining("Failed to write the video file "), files.size());
    EXPECT_LE(NoticesContaining("The recording continues in the video file "), files.size());
}

// A file whose index and headers the disk refuses too is finished once the disk answers, even
// when its recording cannot wait for it: it stops at once (no resume), ends meanwhile, or gives
// up on the disk. The log's word that it is finished once the disk answers comes true.
TEST_F(AviVfwWriterTest, AFileWhoseHeadersTheDiskRefusedIsFinishedOnceTheDiskAnswers) {
    // The three ways a recording can be over while its file is still incomplete: no resuming at
    // all, a Close during the wait, or the 60 second limit running out.
    enum class End { StopsAtOnce, EndedWhileWaiting, GivesUp };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"the recording stops at once", End::StopsAtOnce},
                 {"the recording ends while waiting", End::EndedWhileWaiting},
                 {"the recording gives up on the disk", End::GivesUp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sub = dir / std::to_string(static_cast<int>(c.end));
        fs::create_directories(sub);
        std::mutex linesMutex;
        std::vector<std::string> lines;
        auto keeper = std::make_shared<UnfinishedFiles>();
        ScriptedDisk::Disk disk;
        auto now = BootClock::time_point{} + std::chrono::hours(1);
        CAviVfwWriter writer;
        ConfigureResuming(writer, sub, disk, now);
        writer.SetNoticeSink([&](const std::string& line) {
            std::lock_guard lock(linesMutex);
            lines.push_back(line);
        });
        writer.SetUnfinishedFiles(keeper);
        // Overrides what ConfigureResuming has just set, so it has to come after that call.
        // Without resuming, the first failed write ends the recording.
        writer.SetResumeAfterWriteError(c.end != End::StopsAtOnce);
        ASSERT_EQ(writer.Open(), 0);
        const auto frame = PatternFrame(1);
        for (int i = 0; i < 25; ++i) ASSERT_EQ(writer.WriteFrame(frame.data()), 0) << i;

        // Here every write fails, including those over bytes the file already has. Unlike with a
        // disk that is merely full, the headers cannot be brought up to date either.
        disk.Fail(ENOSPC);
        const int rc = writer.WriteFrame(frame.data());
        if (c.end == End::StopsAtOnce) {
            EXPECT_EQ(rc, CAviVfwWriter::kErrFileWrite);
        } else if (c.end == End::EndedWhileWaiting) {
            EXPECT_EQ(rc, CAviVfwWriter::kFrameLost);
            EXPECT_EQ(writer.Close(), CAviVfwWriter::kErrFileWrite);
        } else {
            int last = rc;
            for (int i = 0; i < 1000 && last == CAviVfwWriter::kFrameLost; ++i) {
                now += std::chrono::milliseconds(100);
                last = writer.WriteFrame(frame.data());
            }
            EXPECT_EQ(last, CAviVfwWriter::kErrFileWrite);
        }
        EXPECT_FALSE(writer.IsOpen());
        // Whichever way the recording ended, the writer is closed and has handed its one
        // incomplete file to the keeper.
        EXPECT_EQ(keeper->Names(), std::vector<std::string>{(sub / "first.avi").string()});
        AviReader stale;
        EXPECT_FALSE(stale.Open((sub / "first.avi").string())) << "finished while the disk was full";

        // The disk is mended only after the writer is done, and the test makes no further call on
        // it. Whatever completes the file from here on comes from the keeper.
        disk.Mend();
        ASSERT_TRUE(WaitUntil([&] { return keeper->Names().empty(); }));
        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open((sub / "first.avi").string(), &error)) << error;
        EXPECT_EQ(reader.Index().size(), 25u);
        EXPECT_EQ(reader.MainHeader().totalFrames, 25u);
        std::lock_guard lock(linesMutex);
        EXPECT_EQ(std::count(
                      lines.begin(), lines.end(),
                      "The video file " + (sub / "first.avi").string() + " was finished with its 25 frames."),
                  1);
        // The log must not speak of headers left as last written, because in all three cases the
        // file does get its index and its full count.
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("headers as last written") != l.npos; }),
            0);
    }
}

TEST_F(AviVfwWriterTest, CloseWhileAnotherThreadWritesKeepsTheFileWhole) {
    const fs::path file = dir / "race.avi";
    CAviVfwWriter writer;
    Configure(writer, file, "Motion JPEG", MakeFourCC("MJPG"));
    ASSERT_EQ(writer.Open(), 0);
    std::atomic<int> written{0};
    // Writes as fast as it can until a write returns something other than 0, which happens once
    // Close has taken effect. The main thread waits for five frames first, so that Close lands in
    // the middle of the work.
    std::thread recorder([&] {
        const auto frame = PatternFrame(0);
        while (writer.WriteFrame(frame.data()) == 0) ++written;
    });
    while (written < 5) std::this_thread::yield();
    EXPECT_EQ(writer.Close(), 0);
    recorder.join();
    AviReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(file.string(), &error)) << error;
    // A frame caught by the Close must either be in the file and reported as written, or neither.
    // Then the two counts agree exactly. The join above makes written final before it is read.
    EXPECT_EQ(reader.Index().size(), size_t(written.load())) << "every frame reported written is in the file";
}

}  // namespace

namespace {

// The UI thread asks a recording for its file's name while the disk holds one of its writes.
TEST_F(AviVfwWriterTest, TheFileNameIsToldWhileTheDiskHoldsAWrite) {
    const auto frame = PatternFrame(0);
    ScriptedDisk::Disk disk;
    CAviVfwWriter writer;
    writer.SetFileOpener(ScriptedDisk::Opener(disk));
    const fs::path file = dir / "held.avi";
    Configure(writer, file, "Motion JPEG", MakeFourCC("MJPG"));
    ASSERT_EQ(writer.Open(), 0);
    // Closed only after Open, so that the headers get through and the next write is the one that
    // is held.
    disk.open = false;
    auto write = std::async(std::launch::async, [&] { return writer.WriteFrame(frame.data()); });
    ASSERT_TRUE(WaitUntil([&] { return disk.waiting > 0; }));
    auto name = std::async(std::launch::async, [&] { return writer.GetFileName(); });
    const bool told =
        WaitUntil([&] { return name.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // The gate is opened before the result is checked. Both calls run through std::async, whose
    // futures wait for their thread on destruction, so the held write must be released for the
    // test to end.
    disk.open = true;
    EXPECT_TRUE(told) << "the name waited for the disk";
    EXPECT_EQ(name.get(), file.string());
    EXPECT_EQ(write.get(), 0);
}

TEST_F(AviVfwWriterTest, ARepeatedFrameReusesItsCompressedBytes) {
    const auto a = PatternFrame(1), b = PatternFrame(2);
    {
        SCOPED_TRACE("repeats of a compressed frame");
        const fs::path file = dir / "repeat.avi";
        CAviVfwWriter writer;
        Configure(writer, file, "Motion JPEG", MakeFourCC("MJPG"));
        ASSERT_EQ(writer.Open(), 0);
        ASSERT_EQ(writer.WriteFrame(a.data()), 0);
        ASSERT_EQ(writer.RepeatFrame(a.data()), 0);
        ASSERT_EQ(writer.RepeatFrame(a.data()), 0);
        // A different picture after the repeats. Its chunk has to differ from the first one, which
        // rules out a writer that goes on handing out the old bytes.
        ASSERT_EQ(writer.WriteFrame(b.data()), 0);
        ASSERT_EQ(writer.Close(), 0);
        AviReader reader;
        ASSERT_TRUE(reader.Open(file.string()));
        ASSERT_EQ(reader.Chunks().size(), 4u);
        std::vector<uint8_t> chunks[4];
        for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(reader.ReadChunk(reader.Chunks()[i], chunks[i]));
        EXPECT_EQ(chunks[1], chunks[0]);
        EXPECT_EQ(chunks[2], chunks[0]);
        EXPECT_NE(chunks[3], chunks[0]);
        EXPECT_EQ(Probe(file)["nb_read_frames"], "4");
    }
    {
        SCOPED_TRACE("a repeat before any frame, and one past the size limit");
        CAviVfwWriter writer;
        Configure(writer, dir / "part0.avi", "Full Frames (Uncompressed)", 0);
        writer.SetSizeLimit(kThreeRawFrames);
        writer.SetRolloverNamer([&] { return (dir / "part1.avi").string(); });
        ASSERT_EQ(writer.Open(), 0);
        // There are no earlier bytes to reuse yet, so the frame passed in has to be written in
        // full. With the three that follow it makes four, one more than the limit allows, and the
        // last one must arrive complete in part1.avi.
        ASSERT_EQ(writer.RepeatFrame(a.data()), 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.RepeatFrame(a.data()), 0) << i;
        ASSERT_EQ(writer.Close(), 0);
        for (const char* name : {"part0.avi", "part1.avi"}) {
            AviReader reader;
            ASSERT_TRUE(reader.Open((dir / name).string())) << name;
            // Comparing with a std::string compares the text. Two character pointers would be
            // compared by address.
            EXPECT_EQ(reader.Chunks().size(), name == std::string("part0.avi") ? 3u : 1u) << name;
            for (const AviChunk& chunk : reader.Chunks()) {
                std::vector<uint8_t> data;
                ASSERT_TRUE(reader.ReadChunk(chunk, data));
                EXPECT_EQ(data, a) << name;
            }
        }
    }
}

// Writers of different files compress and write at the same time: one held up by its disk holds
// up no other, and every file has the bytes it would have had written alone, its frames in order.
TEST_F(AviVfwWriterTest, WritersOfDifferentFilesWriteAtTheSameTimeAndEachFileIsAsIfWrittenAlone) {
    constexpr int kFrames = 12, kWriters = 4;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back(PatternFrame(i));
    struct Codec {
        const char* name;
        const char* handler;
        uint32_t fcc;
    } codecs[] = {{"Motion JPEG", "MJPG", MakeFourCC("MJPG")},
                  {"Microsoft Video 1", "MSVC", MakeFourCC("MSVC")}};
    for (const Codec& codec : codecs) {
        SCOPED_TRACE(codec.name);
        // Sends all the frames and closes the file, so a true result means that the file is
        // complete and can be compared. It stops at the first write that fails.
        auto writeAll = [&](CAviVfwWriter& w) {
            for (const auto& f : frames)
                if (w.WriteFrame(f.data()) != 0) return false;
            return w.Close() == 0;
        };
        // The yardstick: the same frames written with no other writer at work. Comparing whole
        // files byte by byte requires that nothing in them depends on the name or the time of
        // recording.
        const fs::path alone = dir / (std::string(codec.handler) + "-alone.avi");
        {
            CAviVfwWriter w;
            Configure(w, alone, codec.name, codec.fcc);
            ASSERT_EQ(w.Open(), 0);
            ASSERT_TRUE(writeAll(w));
        }

        std::vector<std::unique_ptr<CAviVfwWriter>> writers;
        std::vector<std::future<bool>> writes;
        for (int n = 0; n < kWriters; ++n) {
            writers.push_back(std::make_unique<CAviVfwWriter>());
            Configure(*writers.back(), dir / (std::string(codec.handler) + std::to_string(n) + ".avi"),
                      codec.name, codec.fcc);
            ASSERT_EQ(writers.back()->Open(), 0);
        }
        // Only this writer goes through the gate; the four others use the real disk. The gate is
        // shut after Open, and the loop below waits until a write is really stuck before the
        // others begin.
        ScriptedDisk::Disk gate;
        CAviVfwWriter held;
        held.SetFileOpener(ScriptedDisk::Opener(gate));
        Configure(held, dir / (std::string(codec.handler) + "-held.avi"), codec.name, codec.fcc);
        ASSERT_EQ(held.Open(), 0);
        gate.open = false;
        auto heldWrites = std::async(std::launch::async, [&] { return writeAll(held); });
        while (gate.waiting == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (auto& w : writers)
            writes.push_back(std::async(std::launch::async, [&, p = w.get()] { return writeAll(*p); }));
        bool allDone = true;
        const auto deadline = BootClock::now() + std::chrono::seconds(30);
        // All four share one deadline, so the wait is 30 seconds in total and not for each. The
        // result is collected without leaving the loop, because the gate still has to be opened
        // below.
        for (auto& done : writes) allDone &= done.wait_until(deadline) == std::future_status::ready;
        // Read before the gate opens. It shows that the held writer was still stuck when the
        // others had finished, without which their success would prove nothing.
        const bool stillHeld = gate.waiting > 0;
        gate.open = true;
        EXPECT_TRUE(heldWrites.get());
        ASSERT_TRUE(allDone) << "a writer waited for another file's disk";
        EXPECT_TRUE(stillHeld);
        for (auto& done : writes) EXPECT_TRUE(done.get());

        auto bytesOf = [](const fs::path& file) { return ReadBytes(file); };
        const auto expected = bytesOf(alone);
        // Makes sure the yardstick is a real recording of more than 23040 bytes. Two empty results
        // would otherwise count as equal.
        ASSERT_GT(expected.size(), kFrameBytes / 10);
        EXPECT_EQ(bytesOf(dir / (std::string(codec.handler) + "-held.avi")), expected);
        for (int n = 0; n < kWriters; ++n)
            EXPECT_EQ(bytesOf(dir / (std::string(codec.handler) + std::to_string(n) + ".avi")), expected)
                << n;
    }
}

}  // namespace
