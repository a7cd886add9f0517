#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/media/WritableFile.h"
#include "tests/apps/ProgramRun.h"
#include "tests/kit/WaitUntil.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ViewerTestDir.h"
#include "viewer/AviFileWriter.h"
#include "viewer/SlotRecorder.h"

using kelview::CAviFileWriter;
using kelview::SlotRecorder;

namespace {
// A disk that holds every write until it is let go, as a stalled USB disk or network share does.
struct HeldDisk {
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    int held = 0;  // writes waiting now
    int done = 0;  // writes gone through

    void LetGo() {
        std::lock_guard lock(mutex);
        letGo = true;
        changed.notify_all();
    }
    int Held() {
        std::lock_guard lock(mutex);
        return held;
    }
    int Done() {
        std::lock_guard lock(mutex);
        return done;
    }
};

class HeldFile final : public WritableFile {
public:
    HeldFile(std::unique_ptr<WritableFile> file, HeldDisk& disk) : m_file(std::move(file)), m_disk(disk) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        {
            std::unique_lock lock(m_disk.mutex);
            ++m_disk.held;
            m_disk.changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_disk.letGo; });
            --m_disk.held;
        }
        const bool ok = m_file->WriteAt(offset, pieces);
        std::lock_guard lock(m_disk.mutex);
        ++m_disk.done;
        return ok;
    }
    bool Truncate(uint64_t size) override { return m_file->Truncate(size); }
    bool Close() override { return m_file->Close(); }
    int LastError() const override { return m_file->LastError(); }

private:
    std::unique_ptr<WritableFile> m_file;
    HeldDisk& m_disk;
};

class SlotRecorderTest : public ViewerTestDir {
protected:
    void SetUp() override {
        ViewerTestDir::SetUp();
        m_writer.SetCodec("Full Frames (Uncompressed)", 0x20424944 /* "DIB " */, 0x73646976 /* "vids" */);
        m_writer.SetRate(5);
        m_writer.InitFrameFormat(32, 24);
        m_writer.SetFileName((Dir() / "1-20260304-050607.avi").string());
    }
    std::string Probe(const std::string& file) {
        return RunCapture(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,nb_read_frames -of default=nw=1 '" +
            file + "' 2>&1");
    }
    CAviFileWriter m_writer;
};

// Pictures are handed over at once while the disk holds the recording's writes: nothing waits for
// the disk but the recording's own thread. Once the disk lets go every picture handed over is in
// the file, up to the queue's bound; those beyond it were dropped, not waited for.
TEST_F(SlotRecorderTest, PicturesAreHandedOverWhileTheDiskHoldsTheWrite) {
    HeldDisk disk;
    m_writer.SetFileOpenerForTest(
        [&](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
            auto file = CreateNewWritableFile(path, error);
            return file ? std::make_unique<HeldFile>(std::move(file), disk) : nullptr;
        });
    SlotRecorder recorder(m_writer, "record: cam 1");
    std::atomic<int> ended = 0;
    recorder.Start([&] { ++ended; });
    ASSERT_TRUE(recorder.Add(Frame(64, 48)));
    ASSERT_TRUE(WaitUntil([&] { return disk.Held() == 1; })) << "the first picture reached the disk";
    size_t taken = 0;
    while (taken < 2 * SlotRecorder::kQueueLimit && recorder.Add(Frame(64, 48))) ++taken;
    EXPECT_EQ(taken, SlotRecorder::kQueueLimit);
    EXPECT_EQ(disk.Done(), 0) << "a picture was written on the handing thread";
    EXPECT_EQ(disk.Held(), 1);

    disk.LetGo();
    recorder.Stop();
    EXPECT_EQ(ended.load(), 0);
    EXPECT_FALSE(recorder.Running());
    EXPECT_EQ(recorder.FileName(), (Dir() / "1-20260304-050607.avi").string());
    const std::string probe = Probe(recorder.FileName());
    EXPECT_NE(probe.find("width=32\nheight=24\nnb_read_frames=" + std::to_string(taken + 1)),
              std::string::npos)
        << probe;
}

// A recording ends, told once, when its file cannot be made or cannot go on; one that got no
// picture makes no file; a taken name records into the next free one, which FileName tells.
TEST_F(SlotRecorderTest, FilesAreMadeWithTheFirstPictureAndFailuresEndTheRecordingOnce) {
    const struct {
        const char* what;
        std::string name;
        int pictures;
        bool ends;
        std::string written;  // "" when no file may be made
    } cases[] = {
        {"no picture", "1-a.avi", 0, false, ""},
        {"pictures", "1-b.avi", 3, false, "1-b.avi"},
        {"taken name", "1-taken.avi", 2, false, "1-taken-1.avi"},
        {"folder missing", "missing/1-c.avi", 3, true, ""},
    };
    { std::ofstream(Dir() / "1-taken.avi") << "an older file"; }
    for (const auto& c : cases) {
        m_writer.SetFileName((Dir() / c.name).string());
        SlotRecorder recorder(m_writer, "record: cam 1");
        std::atomic<int> ended = 0;
        recorder.Start([&] { ++ended; });
        for (int i = 0; i < c.pictures; ++i) EXPECT_TRUE(recorder.Add(Frame(32, 24))) << c.what;
        if (c.ends) {
            EXPECT_TRUE(WaitUntil([&] { return ended.load() > 0; })) << c.what;
        }
        recorder.Stop();
        EXPECT_EQ(ended.load(), c.ends ? 1 : 0) << c.what;
        if (c.written.empty()) {
            EXPECT_FALSE(std::filesystem::exists(Dir() / c.name)) << c.what;
            continue;
        }
        EXPECT_EQ(recorder.FileName(), (Dir() / c.written).string()) << c.what;
        EXPECT_NE(Probe(recorder.FileName()).find("nb_read_frames=" + std::to_string(c.pictures)),
                  std::string::npos)
            << c.what;
    }
}
}  // namespace
