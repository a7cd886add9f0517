#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/app/TempFile.h"
#include "tests/kit/FileSizeLimit.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WriterProcess.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Each way of placing: what ends at which name, with a file already at the target.
TEST(TempFile, PlacesTheWholeFileAsAsked) {
    const struct {
        Placing how;
        bool placed;
        const char* at;  // where the new bytes end up
        std::vector<std::string> names;
    } cases[] = {
        {Placing::Replace, true, "a.jpg", {"a.jpg"}},
        {Placing::NoReplace, false, nullptr, {"a.jpg"}},
        {Placing::FreeName, true, "a-1.jpg", {"a-1.jpg", "a.jpg"}},
    };
    for (const auto& c : cases) {
        TempFolder temp("kv-tempfile");
        const fs::path target = temp.Path() / "a.jpg";
        std::ofstream(target) << "old";
        TempFile file(target.string(), 0644);
        ASSERT_TRUE(file.Created());
        EXPECT_EQ(fs::path(file.Path()).filename(), ".a.jpg.tmp");
        EXPECT_EQ(ReadText(target), "old");  // nothing reaches the target while it is written
        ASSERT_TRUE(file.Write("new bytes", 9));
        EXPECT_EQ(file.Place(c.how), c.placed) << static_cast<int>(c.how);
        if (!c.placed) {
            EXPECT_EQ(file.Error(), EEXIST);
        }
        EXPECT_EQ(Names(temp.Path()), c.names) << static_cast<int>(c.how);
        if (c.at) {
            EXPECT_EQ(ReadText(temp.Path() / c.at), "new bytes");
            EXPECT_EQ(file.Target(), (temp.Path() / c.at).string());
        }
        if (c.how != Placing::Replace) {
            EXPECT_EQ(ReadText(target), "old");
        }
    }
}

// The temporary name is free and made exclusively: a file or a link already there (a write
// cut short, a link planted to have the bytes written elsewhere) is passed by, never written.
TEST(TempFile, NeverWritesThroughANameAlreadyTaken) {
    TempFolder temp("kv-tempfile");
    const fs::path victim = temp.Path() / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, temp.Path() / ".key.tmp");
    std::ofstream(temp.Path() / ".key-1.tmp") << "left by a cut write";
    TempFile file((temp.Path() / "key").string(), 0600);
    ASSERT_TRUE(file.Created());
    EXPECT_EQ(fs::path(file.Path()).filename(), ".key-2.tmp");
    struct stat st {};
    ASSERT_EQ(::fstat(file.Fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_TRUE(file.Write("secret", 6));
    ASSERT_TRUE(file.Place(Placing::Replace, true));
    EXPECT_EQ(ReadText(temp.Path() / "key"), "secret");
    EXPECT_EQ(ReadText(victim), "keep");
}

// Whatever fails, the temporary file goes and the target stays as it was: a file dropped unplaced,
// a write the disk refuses (a file size limit stands in for a full disk, for root too).
TEST(TempFile, AFailureLeavesNeitherTheTemporaryFileNorAChangedTarget) {
    TempFolder temp("kv-tempfile");
    const fs::path target = temp.Path() / "SysData.dat";
    std::ofstream(target) << "old settings";
    { TempFile dropped(target.string(), 0600); }
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"SysData.dat"});

    bool written;
    int error;
    {
        const FileSizeLimit full(4);
        TempFile file(target.string(), 0600);
        written = file.Write("new settings", 12);
        error = file.Error();
        EXPECT_FALSE(file.Place(Placing::Replace));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadText(target), "old settings");
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"SysData.dat"});
}

TEST(TempFile, KnowsTheNamesItGivesItsTemporaryFiles) {
    const struct {
        const char* name;
        bool temp;
    } cases[] = {
        {".1.avi.tmp", true}, {".SysData.dat-3.tmp", true}, {"1.avi.tmp", false},
        {".tmp", false},      {".hidden.avi", false},       {"SysData.dat", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TempFile::IsTempName(c.name), c.temp) << c.name;
}

// What saves cut by a crash left beside a target goes, the older builds' unhidden name too; other
// files, other targets' temporary files and a folder of such a name stay.
TEST(TempFile, RemovesTheLeftoversOfItsTargetAlone) {
    TempFolder temp{"kv-tempfile"};
    const fs::path folder = temp.Path();
    fs::create_directories(folder);
    for (const char* name : {"SysData.dat", ".SysData.dat.tmp", ".SysData.dat-1.tmp", ".SysData.dat-12.tmp",
                             ".SysData.dat-x.tmp", ".SysData.dat-.tmp", ".SysData.dat.bak.tmp",
                             ".Other.dat.tmp", "SysData.dat.tmp", "Other.dat.tmp"})
        std::ofstream(folder / name) << "x";
    fs::create_directory(folder / ".SysData.dat-2.tmp");
    TempFile::RemoveLeftovers((folder / "SysData.dat").string());
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{".Other.dat.tmp", ".SysData.dat-.tmp", ".SysData.dat-2.tmp",
                                        ".SysData.dat-x.tmp", ".SysData.dat.bak.tmp", "Other.dat.tmp",
                                        "SysData.dat"}));
    TempFile::RemoveLeftovers((folder / "missing" / "SysData.dat").string());  // no folder: nothing
}

// A temporary file another process is writing is no leftover: it stays through a removal, and
// that process then places it; once the writer is gone, what it left is removed.
TEST(TempFile, LeavesTheFileAnotherProcessWrites) {
    TempFolder temp{"kv-tempfile"};
    const std::string target = (temp.Path() / "SysData.dat").string();
    std::ofstream(target) << "old";
    WriterProcess writing(target, "written by the other process");
    ASSERT_FALSE(writing.TempPath().empty());
    WriterProcess crashed(target, "cut short");
    ASSERT_FALSE(crashed.TempPath().empty());
    crashed.Kill();

    TempFile::RemoveLeftovers(target);
    EXPECT_TRUE(fs::exists(writing.TempPath()));
    EXPECT_FALSE(fs::exists(crashed.TempPath()));
    EXPECT_FALSE(TempFile::RemoveUnlessWritten(writing.TempPath()));
    ASSERT_TRUE(writing.Place());
    EXPECT_EQ(ReadText(target), "written by the other process");
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"SysData.dat"});
}

// The name of the target a temporary file is for, as the backup tells its own copies' files.
TEST(TempFile, TellsTheTargetOfATemporaryName) {
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {".1.avi.tmp", "1.avi"},
        {".1.avi-2.tmp", "1.avi"},
        {".a-1.avi.tmp", "a-1.avi"},
        {".SysData.dat-12.tmp", "SysData.dat"},
        {".x-.tmp", "x-"},
        {"1.avi.tmp", ""},
        {".tmp", ""},
        {".notes.txt", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TempFile::TargetNameOf(c.name), c.target) << c.name;
}

}  // namespace
