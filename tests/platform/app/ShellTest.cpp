// Starting programs and opening files without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/app/Shell.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// A quote groups blanks without ending the word, so a"b c"d is the single argument ab cd. An empty
// pair still makes an empty argument, and a quote left open runs to the end of the text.
TEST(ShellTest, ArgumentsSplitAtBlanksWithQuotesGrouping) {
    const struct {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"-a -b", {"-a", "-b"}},
        {"  one   two  ", {"one", "two"}},
        {"\"C:\\Program Files\\x.txt\" --now", {"C:\\Program Files\\x.txt", "--now"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"\"unclosed quote here", {"unclosed quote here"}},
        {"; rm -rf / && echo $HOME", {";", "rm", "-rf", "/", "&&", "echo", "$HOME"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

class ShellRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
    }

    // A script that writes each of its arguments on a line of `out`.
    std::string WriteArgScript(const fs::path& out) {
        // The blank in the script's name shows that the program's path is taken whole and not
        // split like the arguments.
        const fs::path script = dir / "print args.sh";
        // The output is written under another name and then moved into place, because WaitForFile
        // looks only for existence and could otherwise read a half-written file.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '" << out.string()
                              << "'\n";
        ::chmod(script.c_str(), 0755);
        return script.string();
    }
    static std::string WaitForFile(const fs::path& path) {
        WaitUntil([&] { return fs::exists(path); });
        return ReadText(path);
    }
    TempFolder temp{"kv-shell"};
    fs::path dir;
};

TEST_F(ShellRun, AProgramGetsTheSplitArgumentsAndNoShellReadsThem) {
    const fs::path out = dir / "args.txt";
    ASSERT_TRUE(RunProgram(WriteArgScript(out), "one \"two words\" $HOME;x"));
    // A shell would have expanded $HOME and ended the command at the semicolon; here both arrive
    // as plain text.
    EXPECT_EQ(WaitForFile(out), "one\ntwo words\n$HOME;x\n");
}

TEST_F(ShellRun, AProgramThatCannotStartFails) {
    EXPECT_FALSE(RunProgram((dir / "missing").string(), "a"));
    EXPECT_FALSE(RunProgram("", ""));
    const fs::path plain = dir / "not-executable";
    // A stream creates files without execute permission, so this script exists but can't be
    // started.
    std::ofstream(plain) << "#!/bin/sh\n";
    EXPECT_FALSE(RunProgram(plain.string(), ""));
}

TEST_F(ShellRun, OpeningGoesThroughTheDesktopOpener) {
    // A stand-in opener first in PATH records what it was asked to open.
    const fs::path out = dir / "opened.txt";
    const std::string script = WriteArgScript(out);
    fs::create_directories(dir / "bin");
    // The copy keeps the script's execute permission and still writes to `out`, whose path is
    // fixed in its text.
    fs::copy_file(script, dir / "bin" / "xdg-open");
    const std::string oldPath = getenv("PATH");
    // The old PATH stays behind the new folder because the script itself needs to find mv.
    setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    // These are EXPECT and not ASSERT, so a failure still reaches the line that restores PATH for
    // the tests after this one.
    EXPECT_TRUE(OpenWithShell("http://example.test/a b?c=1"));
    EXPECT_FALSE(OpenWithShell(""));
    setenv("PATH", oldPath.c_str(), 1);
    // The address holds a blank yet fills one line, so it was passed as a single argument.
    EXPECT_EQ(WaitForFile(out), "http://example.test/a b?c=1\n");
}

}  // namespace
