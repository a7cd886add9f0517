/*
 * Checks what happens when a recording's file reaches its size limit: it is closed, a new name is
 * asked for, that file is opened and the waiting picture is written to it. The rollover acts only
 * through callbacks, so a scripted writer stands in for disk and files, fails where told and
 * records both calls and user messages. Each table row sets the script and gives the expected
 * result, call order and messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/AviRollover.h"

namespace {

// A writer's steps that do as told and keep a journal of what the rollover asked of them.
struct ScriptedWriter {
    // When false, Steps() leaves the namer callback empty, which is how the rollover learns that
    // there is no next file.
    bool hasNamer = true;
    std::string nextName = "b.avi";
    std::string openedAs;  // the name the writer opens in place of the one given ("" keeps it)
    bool openWorks = true;
    bool writeWorks = true;
    int failingClose = 0;  // which close cannot finish its file (1: the full one), 0: none
    std::vector<std::string> journal;
    std::vector<std::string> lines;

    // The callbacks capture this, so the writer has to outlive the steps.
    AviRolloverSteps Steps() {
        AviRolloverSteps steps;
        // The count lives in the callback and starts at 0 for each Steps() call: with failingClose
        // 2, the full file closes well and the next one fails.
        steps.close = [this, closes = 0](std::string* error) mutable {
            journal.push_back("close");
            if (++closes != failingClose) return true;
            *error = "cannot write the index: No space left on device";
            return false;
        };
        if (hasNamer)
            steps.namer = [this] {
                journal.push_back("name");
                return nextName;
            };
        // The name is passed by reference and may be replaced, so the journal and the later
        // messages show the name really opened, such as b-1.avi for b.
        steps.open = [this](std::string& name) {
            if (!openedAs.empty()) name = openedAs;
            journal.push_back("open " + name);
            return openWorks;
        };
        steps.write = [this](std::string* error) {
            journal.push_back("write");
            if (!writeWorks) *error = "cannot write to b.avi: No space left on device";
            return writeWorks;
        };
        steps.notice = [this](const std::string& line) { lines.push_back(line); };
        return steps;
    }
};

using Lines = std::vector<std::string>;
// Expected whenever the first close works; if it fails, the failure message takes its place and
// the recording still goes on.
const std::string kClosed = "The video file a.avi reached the size limit and was closed.";

TEST(AviRollover, ClosesTheFullFileAndGoesOnOnlyInAFreshlyNamedFileThatTakesThePicture) {
    const struct {
        const char* name;
        bool hasNamer;
        // False means the picture did not fit even a file without frames. Another file would be no
        // better, so the rollover ends after the close and asks for no name.
        bool fullHoldsFrames;
        // If this equals the full file's name, the result is SameName and nothing is opened, so
        // the finished recording is not overwritten.
        std::string nextName;
        std::string openedAs;
        bool openWorks;
        // When false, the new file is already open, so a second close must follow the failed
        // write.
        bool writeWorks;
        int failingClose;
        AviRolloverResult result;
        // The exact calls in order, which also shows what must not happen: after a failed open
        // there is neither a write nor another close.
        Lines journal;
        Lines lines;
    } cases[] = {
        {"the size limit is reached",
         true,
         true,
         "b.avi",
         "",
         true,
         true,
         0,
         AviRolloverResult::Continued,
         {"close", "name", "open b.avi", "write"},
         {kClosed, "The recording continues in the video file b.avi."}},
        {"the writer opens another name than the namer's",
         true,
         true,
         "b",
         "b-1.avi",
         true,
         true,
         0,
         AviRolloverResult::Continued,
         {"close", "name", "open b-1.avi", "write"},
         {kClosed, "The recording continues in the video file b-1.avi."}},
        {"no namer", false, true, "", "", true, true, 0, AviRolloverResult::Ended, {"close"}, {kClosed}},
        {"the picture fits no file",
         true,
         false,
         "b.avi",
         "",
         true,
         true,
         0,
         AviRolloverResult::Ended,
         {"close"},
         {kClosed}},
        {"the namer gives the full file's name",
         true,
         true,
         "a.avi",
         "",
         true,
         true,
         0,
         AviRolloverResult::SameName,
         {"close", "name"},
         {kClosed}},
        {"the next file cannot be opened",
         true,
         true,
         "b.avi",
         "",
         false,
         true,
         0,
         AviRolloverResult::OpenFailed,
         {"close", "name", "open b.avi"},
         {kClosed, "Failed to continue the recording in the video file b.avi."}},
        {"the next file takes not even the picture",
         true,
         true,
         "b.avi",
         "",
         true,
         false,
         0,
         AviRolloverResult::WriteFailed,
         {"close", "name", "open b.avi", "write", "close"},
         {kClosed, "The recording continues in the video file b.avi.",
          "Failed to write the video file b.avi: cannot write to b.avi: No space left on device"}},
        {"the full file cannot be finished",
         true,
         true,
         "b.avi",
         "",
         true,
         true,
         1,
         AviRolloverResult::Continued,
         {"close", "name", "open b.avi", "write"},
         {"Failed to finish the video file a.avi: cannot write the index: No space left on device",
          "The recording continues in the video file b.avi."}},
        {"the next file neither takes the picture nor can be finished",
         true,
         true,
         "b.avi",
         "",
         true,
         false,
         2,
         AviRolloverResult::WriteFailed,
         {"close", "name", "open b.avi", "write", "close"},
         {kClosed, "The recording continues in the video file b.avi.",
          "Failed to write the video file b.avi: cannot write to b.avi: No space left on device",
          "Failed to finish the video file b.avi: cannot write the index: No space left on device"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh writer for each row, so no calls or messages carry over.
        ScriptedWriter writer;
        writer.hasNamer = c.hasNamer;
        writer.nextName = c.nextName;
        writer.openedAs = c.openedAs;
        writer.openWorks = c.openWorks;
        writer.writeWorks = c.writeWorks;
        writer.failingClose = c.failingClose;
        // The full file is a.avi in every row, the name that kClosed and the SameName row rely on.
        EXPECT_EQ(RollOverAvi("a.avi", c.fullHoldsFrames, writer.Steps()), c.result);
        EXPECT_EQ(writer.journal, c.journal);
        EXPECT_EQ(writer.lines, c.lines);
    }
}

}  // namespace
