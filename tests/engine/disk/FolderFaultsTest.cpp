// The folders the program cannot write: told in the log once a run each, one box a run.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "engine/disk/FolderFaults.h"
#include "engine/disk/UnwritableFolderText.h"

namespace {
// Folders that fail with the errno given here; the rest can be written.
struct Folders {
    // Maps a folder's exact path to the errno its probe reports. The callbacks read it at each
    // call, so a test can fill it after faults is built.
    std::map<std::string, int> failing;
    // boxes receives the start's check, which waits for an answer; notices receives failed writes,
    // which do not wait.
    std::vector<std::string> log, boxes, notices;
    bool exiting = false;
    // The callbacks hold this object's address, so a Folders must stay where it was built: in a
    // copy they would still fill the first one's lists.
    FolderFaults faults{{
        .title = [] { return std::string("kelvane"); },
        .log = [this](const std::string& line) { log.push_back(line); },
        .box = [this](const std::string& text) { boxes.push_back(text); },
        .notice = [this](const std::string& text) { notices.push_back(text); },
        .exiting = [this] { return exiting; },
        .writable =
            [this](const std::string& folder, int* error) {
                auto it = failing.find(folder);
                // error is set only on failure, so its value means nothing after a true.
                if (it == failing.end()) return true;
                *error = it->second;
                return false;
            },
    }};
};

TEST(FolderFaults, AFailedWriteIsLoggedOnceAFolderAndBoxedOnlyWhenTheFolderRefusesIt) {
    const struct {
        int error;
        bool box;  // permissions or a read-only mount: nobody fixes it by waiting
    } cases[] = {{EACCES, true}, {EPERM, true}, {EROFS, true}, {ENOSPC, false}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Folders f;
        f.failing["/v"] = c.error;
        // Built by the same function the expected lines come from, so this test checks where the
        // text goes and how often, not its wording.
        const std::string text = UnwritableFolderText("kelvane", "/v", c.error);
        // The result says whether the folder is at fault, not whether something was told: the
        // repeat returns true as well but adds no line.
        EXPECT_TRUE(f.faults.ReportWriteFailure("/v"));
        EXPECT_TRUE(f.faults.ReportWriteFailure("/v"));
        EXPECT_EQ(f.log, std::vector<std::string>{text});
        EXPECT_EQ(f.notices, c.box ? std::vector<std::string>{text} : std::vector<std::string>{});
        EXPECT_TRUE(f.boxes.empty()) << "a failed write never waits for an answer";
    }
}

TEST(FolderFaults, OneBoxARunWhateverFolderAndNoneWhileLeaving) {
    Folders f;
    f.failing = {{"/a", EACCES}, {"/b", EROFS}};
    EXPECT_TRUE(f.faults.ReportWriteFailure("/a"));
    EXPECT_TRUE(f.faults.ReportWriteFailure("/b"));
    EXPECT_EQ(f.log.size(), 2u) << "each folder has its line";
    EXPECT_EQ(f.notices.size(), 1u) << "but the run has one box";

    // A fresh object, because f has already used up its one box and would show no second notice
    // even when not leaving.
    Folders leaving;
    leaving.failing["/a"] = EACCES;
    leaving.exiting = true;
    EXPECT_TRUE(leaving.faults.ReportWriteFailure("/a"));
    EXPECT_EQ(leaving.log.size(), 1u);
    EXPECT_TRUE(leaving.notices.empty()) << "nobody is there to read it";
}

TEST(FolderFaults, AFileThatFailsInAWritableFolderIsNotTheFolders) {
    Folders f;
    // Nothing is listed as failing, so the probe succeeds and the fault is left to the file. An
    // empty path is not blamed on a folder either.
    EXPECT_FALSE(f.faults.ReportWriteFailure("/writable"));
    EXPECT_FALSE(f.faults.ReportWriteFailure(""));
    EXPECT_TRUE(f.log.empty());
    EXPECT_TRUE(f.notices.empty());
}

// The start's check asks and waits; what it told is not told again when writes fail later.
TEST(FolderFaults, TheStartsCheckTakesTheRunsBoxAndTheFoldersLine) {
    Folders f;
    f.failing["/p"] = EACCES;
    EXPECT_TRUE(f.faults.CheckWritable("/ok"));
    // Here the text goes to boxes rather than notices, and it uses up both the run's box and the
    // log line of /p.
    EXPECT_FALSE(f.faults.CheckWritable("/p"));
    const std::string text = UnwritableFolderText("kelvane", "/p", EACCES);
    EXPECT_EQ(f.boxes, std::vector<std::string>{text});
    EXPECT_EQ(f.log, std::vector<std::string>{text});
    EXPECT_TRUE(f.faults.ReportWriteFailure("/p"));
    // The folder is the key, not the text: /p has had its line, so this different wording is
    // dropped.
    f.faults.LogOnce("/p", "the disk guard's line of /p");
    EXPECT_EQ(f.log.size(), 1u);
    EXPECT_TRUE(f.notices.empty());

    f.faults.LogOnce("/q", "the disk guard's line of /q");
    f.faults.LogOnce("/q", "again");
    // The first text for a folder wins, so "again" is lost and the log holds one line for /p and
    // one for /q.
    EXPECT_EQ(f.log.back(), "the disk guard's line of /q");
    EXPECT_EQ(f.log.size(), 2u);
}
}  // namespace
