/*
 * Checks that the autostart entry written by SetAutoRun starts exactly the given path, whatever
 * characters that path holds. The fixture points XDG_CONFIG_HOME at a temporary folder, SetAutoRun
 * writes the entry there, and ExecLine reads its Exec value back. The value is compared twice: as
 * raw text with the expected line, and, after ExecArguments has undone the escaping, with the
 * original path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/app/Autostart.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// A desktop-entry reader's view of an Exec value: string escapes first, then the quoted
// arguments, then the field codes ("%%" is a percent sign).
std::vector<std::string> ExecArguments(const std::string& value) {
    // The two escaping layers must be undone in this order. For the path /home/b\s/kelvane the
    // value holds four backslashes: this pass leaves two, and the quoted-argument pass below
    // leaves one. A lone backslash at the very end is kept as it is.
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        char e = value[++i];
        text += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    std::vector<std::string> args;
    std::string arg;
    // any records that a quote was seen, so an empty quoted argument still counts as one, while a
    // run of spaces adds none.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            arg += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !arg.empty()) args.push_back(arg);
            arg.clear();
            any = false;
        } else if (c == '%') {
            if (i + 1 < text.size() && text[i + 1] == '%') arg += '%';
            ++i;  // any other field code stands for something else
        } else {
            arg += c;
        }
    }
    if (any || !arg.empty()) args.push_back(arg);
    return args;
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        // An unset variable and an empty one both leave saved empty, so this flag tells TearDown
        // whether to restore or to unset.
        hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string ExecLine(const std::string& name) {
        std::ifstream in(AutoRunFilePath(name));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Exec=", 0) == 0) return line.substr(5);
        // Also the result when the file could not be opened, so the comparison fails with a
        // readable value.
        return "(none)";
    }
    TempFolder temp{"kv-autostart"};
    fs::path dir;
    std::string saved;
    bool hadOld = false;
};

// Paths with these characters used to start something else, or nothing.
TEST_F(AutostartTest, ExecNamesTheProgramWhateverItsPathHolds) {
    struct Case {
        std::string path, line;
    } cases[] = {
        {"/opt/kelvane/kelvane", "\"/opt/kelvane/kelvane\""},
        {"/home/a b/kelvane", "\"/home/a b/kelvane\""},
        {"/home/100%/kelvane", "\"/home/100%%/kelvane\""},
        {"/home/%f/kelvane", "\"/home/%%f/kelvane\""},
        {"/home/\"q\"/kelvane", "\"/home/\\\\\"q\\\\\"/kelvane\""},
        {"/home/b\\s/kelvane", "\"/home/b\\\\\\\\s/kelvane\""},
        {"/home/$HOME `x`/kelvane", "\"/home/\\\\$HOME \\\\`x\\\\`/kelvane\""},
        {"/home/it's/kelvane", "\"/home/it's/kelvane\""},
        {"/home/new\nline/kelvane", "\"/home/new\\nline/kelvane\""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetAutoRun(c.path, "Title"));
        const std::string line = ExecLine("Title");
        EXPECT_EQ(line, c.line) << c.path;
        EXPECT_EQ(ExecArguments(line), std::vector<std::string>{c.path}) << c.path;
    }
}
}  // namespace
