// The in-memory log and the daily log files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "core/LogQueue.h"
#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kMarch3At0905 = 1772528707;  // 2026-03-03 09:05:07 UTC

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        dir = temp.Path();
        fs::create_directories(dir);
        queue.SetFolder(dir.string());
        At(kMarch3At0905);
    }
    void TearDown() override { SetClockForTest({}); }
    static void At(int64_t t) {
        SetClockForTest([t] { return t; });
    }
    std::string FileText(const std::string& name) const { return ReadText(dir / name); }
    // Lines written whole so far: for waiting while the writer may be in the middle of one, which
    // FileLines would report as a line without its ending.
    size_t WholeLines(const std::string& name) const {
        const std::string text = FileText(name);
        size_t n = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
        return n;
    }
    std::vector<std::string> FileLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::istringstream in(FileText(name));
        for (std::string line; std::getline(in, line);) {
            EXPECT_FALSE(line.empty() || line.back() != '\r') << "line end of: " << line;
            if (!line.empty()) line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    TempFolder temp{"kv-log"};
    fs::path dir;
    CLogFile file;
    CLogQueue queue{file};
};

TEST_F(Log, LineFormInQueueAndFile) {
    queue.Add("Grab the image to the file a|b");
    EXPECT_EQ(queue.Queued(), std::vector<std::string>{"2026-03-03 09:05:07|Grab the image to the file a|b"});
    EXPECT_EQ(queue.Flush(), 1u);
    EXPECT_EQ(queue.Size(), 0u);
    // In the file every "|" is a blank, the one after the time included; lines end in CR LF.
    EXPECT_EQ(FileText("20260303log.txt"), "2026-03-03 09:05:07 Grab the image to the file a b\r\n");
    // A second flush the same day appends.
    queue.Add("again");
    queue.Flush();
    EXPECT_EQ(FileLines("20260303log.txt").size(), 2u);
}

TEST_F(Log, EachLineGoesToTheFileOfItsOwnDate) {
    At(1772582399);  // 2026-03-03 23:59:59
    queue.Add("before midnight");
    At(1772582401);  // 2026-03-04 00:00:01
    queue.Add("after midnight");
    EXPECT_EQ(queue.Flush(), 2u);
    EXPECT_EQ(FileLines("20260303log.txt"), std::vector<std::string>{"2026-03-03 23:59:59 before midnight"});
    EXPECT_EQ(FileLines("20260304log.txt"), std::vector<std::string>{"2026-03-04 00:00:01 after midnight"});
}

// A camera's name comes from the settings file as any bytes: CR LF in it forged a second entry
// with a time of its choosing, and a NUL reached the file. Each entry is one line, its control
// characters escaped and UTF-8 text left as it stands.
TEST_F(Log, ControlCharactersInATextAreEscapedSoEachEntryIsOneLine) {
    const struct {
        const char* what;
        std::string name;
        std::string written;
    } cases[] = {
        {"UTF-8", "Kamera Süd", "Kamera Süd"},
        {"CR LF with a forged entry", "Hof\r\n2020-01-01 00:00:00|forged",
         "Hof\\r\\n2020-01-01 00:00:00 forged"},
        {"CR", "a\rb", "a\\rb"},
        {"LF", "a\nb", "a\\nb"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"TAB", "a\tb", "a\\tb"},
        {"ESC and US", "\x1b[31m\x1f", "\\x1B[31m\\x1F"},
        {"DEL", "a\x7f", "a\\x7F"},
        {"a backslash stays", "C:\\cams\\n", "C:\\cams\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "20260303log.txt");
        queue.Add("Start the Remote Video Monitoring for the camera - " + c.name + " successfully.");
        queue.AddLine("2026-03-03 09:05:07|" + c.name);  // a line stamped elsewhere, as the web server's
        ASSERT_EQ(queue.Flush(), 2u);
        const std::string text = FileText("20260303log.txt");
        // Only the line ends are control characters.
        size_t controls = 0;
        for (const char ch : text) controls += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        EXPECT_EQ(controls, 4u) << text;
        EXPECT_EQ(FileLines("20260303log.txt"),
                  (std::vector<std::string>{"2026-03-03 09:05:07 Start the Remote Video Monitoring for the "
                                            "camera - " +
                                                c.written + " successfully.",
                                            "2026-03-03 09:05:07 " + c.written}));
    }
}

TEST_F(Log, ThousandthLineWritesTheQueueAndLeavesTheNotice) {
    for (int i = 1; i < 1000; ++i) queue.Add("line " + std::to_string(i));
    EXPECT_FALSE(fs::exists(dir / "20260303log.txt"));
    EXPECT_EQ(queue.Size(), 999u);
    queue.Add("line 1000");
    const auto lines = FileLines("20260303log.txt");
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "2026-03-03 09:05:07 line 1");
    EXPECT_EQ(lines.back(), "2026-03-03 09:05:07 line 1000");
    EXPECT_EQ(queue.Queued(),
              std::vector<std::string>{
                  "2026-03-03 09:05:07|The latest 1000 lines of log has been saved to the log file"});
}

// The writer empties the queue every second, long before it holds 1000 lines: the notice still
// comes once every 1000 lines written, counting the lines since the last one.
TEST_F(Log, TheNoticeComesOnceEveryThousandLinesWrittenInSmallWrites) {
    const std::string notice =
        "2026-03-03 09:05:07|The latest 1200 lines of log has been saved to the log file";
    for (int write = 1; write <= 4; ++write) {
        for (int i = 0; i < 300; ++i) queue.Add("w" + std::to_string(write) + " " + std::to_string(i));
        EXPECT_EQ(queue.Flush(), 300u) << write;
    }
    EXPECT_EQ(queue.Queued(), std::vector<std::string>{notice});
    // The notice itself is a line written; the next one needs 1000 lines more.
    for (int write = 5; write <= 7; ++write) {
        for (int i = 0; i < 300; ++i) queue.Add("w" + std::to_string(write) + " " + std::to_string(i));
        queue.Flush();
        EXPECT_TRUE(queue.Queued().empty()) << write;
    }
    for (int i = 0; i < 100; ++i) queue.Add("last " + std::to_string(i));
    queue.Flush();
    EXPECT_EQ(queue.Queued(),
              std::vector<std::string>{
                  "2026-03-03 09:05:07|The latest 1001 lines of log has been saved to the log file"});
}

TEST_F(Log, UnwritableLinesStayQueuedInOrderAndNoNoticeIsAdded) {
    const auto missing = dir / "not-yet";
    queue.SetFolder(missing.string());
    for (int i = 0; i < 1200; ++i) queue.Add("kept " + std::to_string(i));
    EXPECT_EQ(queue.Flush(), 0u);
    auto lines = queue.Queued();
    ASSERT_EQ(lines.size(), 1200u);  // nothing written, so no notice either
    EXPECT_EQ(lines.front(), "2026-03-03 09:05:07|kept 0");
    EXPECT_EQ(lines.back(), "2026-03-03 09:05:07|kept 1199");

    // Once the folder exists the appends get the lines out again, oldest first.
    fs::create_directory(missing);
    for (int i = 1200; i < 1200 + int{CLogQueue::kFlushAt} && !fs::exists(missing / "20260303log.txt"); ++i)
        queue.Add("kept " + std::to_string(i));
    std::ifstream in(missing / "20260303log.txt");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "2026-03-03 09:05:07 kept 0\r");
    lines = queue.Queued();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("2026-03-03 09:05:07|The latest ", 0), 0u) << lines[0];

    // With no folder at all nothing is written anywhere, and the queue is bounded.
    queue.SetFolder("");
    for (size_t i = 0; i < CLogQueue::kMaxLines + 5; ++i) queue.Add("x" + std::to_string(i));
    EXPECT_EQ(queue.Flush(), 0u);
    EXPECT_EQ(queue.Size(), CLogQueue::kMaxLines);
    EXPECT_EQ(queue.Queued().front(), "2026-03-03 09:05:07|x5");  // the oldest went first
}

// The program tells the user of a folder that cannot be written: once a run of failed writes,
// not once a second while the writer retries.
TEST_F(Log, EachRunOfFailedWritesIsHandedOnOnce) {
    int runs = 0;
    queue.SetWriteFailedSink([&] { ++runs; });
    const auto folder = dir / "later";
    queue.SetFolder(folder.string());
    const struct {
        const char* what;
        bool folderThere;
        int runs;
    } steps[] = {
        {"first failure", false, 1},  {"retry", false, 1},      {"written", true, 1},
        {"written again", true, 1},   {"gone again", false, 2}, {"retry", false, 2},
        {"written at last", true, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.folderThere)
            fs::create_directories(folder);
        else
            fs::remove_all(folder);
        queue.Add(step.what);
        EXPECT_EQ(queue.Flush() > 0, step.folderThere);
        EXPECT_EQ(runs, step.runs);
    }
}

TEST_F(Log, LinesFromEightThreadsAllReachTheFile) {
    constexpr int kThreads = 8, kEach = 600;  // 4800 lines: several writes happen while threads add
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) queue.Add("t" + std::to_string(t) + " n" + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    queue.Flush();
    EXPECT_EQ(queue.Size(), 0u);

    std::set<std::string> seen;
    size_t notices = 0, written = 0;
    for (const auto& line : FileLines("20260303log.txt")) {
        const std::string text = line.substr(20);
        if (text.rfind("The latest ", 0) == 0) {
            ++notices;
            written += std::stoul(text.substr(11));
            continue;
        }
        EXPECT_TRUE(seen.insert(text).second) << "twice: " << text;
    }
    EXPECT_EQ(seen.size(), size_t{kThreads * kEach});
    EXPECT_GE(notices, 1u);
    // Each notice counts the lines of its write, and every line but the last notices was in one.
    EXPECT_LE(written, seen.size() + notices);
    EXPECT_GE(written, 1000u * notices);
}

// What a queue says on its error stream, read back after each step.
class ErrorStream {
public:
    ErrorStream() : m_file(::open_memstream(&m_data, &m_size)) {}
    ~ErrorStream() {
        std::fclose(m_file);
        std::free(m_data);
    }
    std::FILE* File() { return m_file; }
    std::string Text() {
        std::fflush(m_file);
        return std::string(m_data, m_size);
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    std::FILE* m_file;
};

TEST_F(Log, TheWriterGetsEachLineToTheFileWithinASecond) {
    CLogFile own;
    CLogQueue q(own);
    q.SetFolder(dir.string());
    q.StartWriter();
    q.Add("first");
    // Far fewer lines than a flush by count needs: only the writer can have written them.
    EXPECT_TRUE(WaitUntil([&] { return FileText("20260303log.txt") == "2026-03-03 09:05:07 first\r\n"; }));
    q.Add("second");
    EXPECT_TRUE(WaitUntil([&] { return WholeLines("20260303log.txt") == 2; }));
    EXPECT_TRUE(q.Queued().empty());
    // What the run logged is still there to be shown, as queued.
    EXPECT_EQ(q.Lines(),
              (std::vector<std::string>{"2026-03-03 09:05:07|first", "2026-03-03 09:05:07|second"}));
    q.StopWriter();
    q.Add("third");
    EXPECT_EQ(q.Size(), 1u);  // stopped: the queue keeps it until the next flush
}

// A line being written stays in what the run logged: a reader during a slow write misses nothing.
// The daily file is a pipe, so the write waits until the test reads it.
TEST_F(Log, ALineBeingWrittenIsStillAmongTheLines) {
    ASSERT_EQ(::mkfifo((dir / "20260303log.txt").c_str(), 0600), 0);
    queue.Add("in transit");
    std::jthread writer([&] { queue.Flush(); });
    // The writer took the line from the queue and waits on the pipe.
    ASSERT_TRUE(WaitUntil([&] { return queue.Size() == 0; }));
    EXPECT_EQ(queue.Lines(), std::vector<std::string>{"2026-03-03 09:05:07|in transit"});
    EXPECT_EQ(queue.Queued(), std::vector<std::string>{"2026-03-03 09:05:07|in transit"});
    EXPECT_EQ(FileText("20260303log.txt"), "2026-03-03 09:05:07 in transit\r\n");
    writer.join();
    EXPECT_EQ(queue.Lines(), std::vector<std::string>{"2026-03-03 09:05:07|in transit"});
    EXPECT_TRUE(queue.Queued().empty());
}

// A full disk: the daily file's name leads to /dev/full, where every write fails with ENOSPC.
TEST_F(Log, AFullDiskIsSaidAndRetriedAndNothingIsLostWithoutAWord) {
    ErrorStream errors;
    CLogFile own;
    auto q = std::make_unique<CLogQueue>(own, errors.File());
    q->SetFolder(dir.string());
    const fs::path daily = dir / "20260303log.txt";
    fs::create_symlink("/dev/full", daily);
    q->StartWriter();
    q->Add("while full 1");
    q->Add("while full 2");
    EXPECT_TRUE(WaitUntil([&] {
        return errors.Text().find("writing the log file failed") != std::string::npos;
    })) << errors.Text();
    EXPECT_NE(errors.Text().find("No space left on device"), std::string::npos) << errors.Text();
    EXPECT_EQ(q->Size(), 2u);
    // Said once for the run of failures, not at every retry.
    q->Flush();
    q->Flush();
    const std::string said = errors.Text();
    EXPECT_EQ(said.find("writing the log file failed"), said.rfind("writing the log file failed")) << said;

    // More than the queue holds: the oldest go, and that is said.
    q->StopWriter();
    for (size_t i = 0; i < CLogQueue::kMaxLines; ++i)
        q->AddLine("2026-03-03 09:05:07|bulk " + std::to_string(i));
    q->Flush();
    EXPECT_NE(errors.Text().find("the oldest 2 lines were dropped"), std::string::npos) << errors.Text();

    // Room again: every kept line is written once, in order, and the loss is in the log itself,
    // before the notice of the lines written.
    fs::remove(daily);
    q->StartWriter();
    EXPECT_TRUE(WaitUntil([&] { return WholeLines("20260303log.txt") == CLogQueue::kMaxLines + 2; }))
        << errors.Text();
    auto lines = FileLines("20260303log.txt");
    ASSERT_EQ(lines.size(), CLogQueue::kMaxLines + 2);
    EXPECT_EQ(lines.front(), "2026-03-03 09:05:07 bulk 0");
    EXPECT_EQ(lines[CLogQueue::kMaxLines - 1],
              "2026-03-03 09:05:07 bulk " + std::to_string(CLogQueue::kMaxLines - 1));
    EXPECT_EQ(lines[CLogQueue::kMaxLines],
              "2026-03-03 09:05:07 2 lines of log were lost while the log file could not be written");
    EXPECT_EQ(lines.back(),
              "2026-03-03 09:05:07 The latest 10000 lines of log has been saved to the log file");
    EXPECT_NE(errors.Text().find("the log file is written again"), std::string::npos);

    // Lines that still cannot be written when the queue ends go to the error stream.
    q->StopWriter();
    fs::create_symlink("/dev/full", daily.string() + ".tmp");
    fs::rename(daily.string() + ".tmp", daily);
    q->Add("the last word");
    q->Flush();
    q.reset();
    EXPECT_NE(errors.Text().find("2026-03-03 09:05:07|the last word"), std::string::npos) << errors.Text();
}
}  // namespace
