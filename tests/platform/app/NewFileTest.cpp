/*
 * Checks how a file gets a name nobody has yet, on real files in a temporary folder. The first
 * test covers the numbering of names alone; the later ones build on it, with files, links and
 * names held by the caller taking the early numbers. Renaming and creating both report the name
 * they settled on through the path passed in, and the old contents are read back to show that
 * nothing was overwritten.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/NewFile.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read or renamed at once.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(NewFile, TheNumberGoesBeforeTheExtensionOfTheNameItself) {
    const struct {
        const char* path;
        int n;
        const char* numbered;
    } cases[] = {
        {"/v/1-20240305-070809.avi", 0, "/v/1-20240305-070809.avi"},
        {"/v/1-20240305-070809.avi", 1, "/v/1-20240305-070809-1.avi"},
        {"/v/1-20240305-070809M.avi", 12, "/v/1-20240305-070809M-12.avi"},
        {"3-Lookwright-20240305-070809.jpg", 2, "3-Lookwright-20240305-070809-2.jpg"},
        // A dot in a folder is not the file's extension; a name without one gets the number last.
        {"/my.videos/1-0305-070809", 1, "/my.videos/1-0305-070809-1"},
        {"/v/.hidden", 1, "/v/.hidden-1"},
        {"a.b.jpg", 3, "a.b-3.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberedFileName(c.path, c.n), c.numbered) << c.path << " " << c.n;
}

TEST(NewFile, TheFirstFreeNameSkipsFilesLinksAndNamesHeldElsewhere) {
    TempFolder temp("kv-newfile");
    const fs::path base = temp.Path() / "1-0305-070809.jpg";
    // With nothing in the folder the name comes back without a number.
    EXPECT_EQ(FirstFreeFileName(base.string()), base.string());

    Write(base, "a");
    EXPECT_EQ(FirstFreeFileName(base.string()), (temp.Path() / "1-0305-070809-1.jpg").string());
    // A link that points nowhere still holds its name: creating through it would write elsewhere.
    fs::create_symlink(temp.Path() / "gone", temp.Path() / "1-0305-070809-1.jpg");
    EXPECT_EQ(FirstFreeFileName(base.string()), (temp.Path() / "1-0305-070809-2.jpg").string());
    const std::string held = (temp.Path() / "1-0305-070809-2.jpg").string();
    // Three names are now taken in three ways: the plain one by a file, -1 by the dangling link
    // and -2 by the predicate alone, with nothing on disk. The search therefore ends at -3.
    EXPECT_EQ(FirstFreeFileName(base.string(), [&](const std::string& p) { return p == held; }),
              (temp.Path() / "1-0305-070809-3.jpg").string());
}

TEST(NewFile, ARenameNeverReplacesAFileAndTakesTheNextFreeName) {
    TempFolder temp("kv-newfile");
    const fs::path target = temp.Path() / "2-20240305-070809.jpg";
    Write(target, "first");
    Write(temp.Path() / "2-20240305-070809-1.jpg", "second");

    const fs::path from = temp.Path() / ".tmp";
    Write(from, "third");
    // The refused rename has to leave the source where it is, since the next rename moves the same
    // file.
    EXPECT_FALSE(RenameNoReplace(from.string(), target.string()));
    EXPECT_EQ(errno, EEXIST);
    std::string to = target.string();
    // `to` goes in as the wanted name and comes out as the one used: the plain name and -1 exist,
    // so it becomes -2.
    ASSERT_TRUE(RenameToFreeName(from.string(), to));
    EXPECT_EQ(to, (temp.Path() / "2-20240305-070809-2.jpg").string());
    EXPECT_EQ(ReadText(target), "first");
    EXPECT_EQ(ReadText(temp.Path() / "2-20240305-070809-1.jpg"), "second");
    EXPECT_EQ(ReadText(to), "third");
    EXPECT_FALSE(fs::exists(from));

    // A source that is gone is a failure, not a reason to try the next name.
    std::string again = target.string();
    // The rename above moved the source away. On failure the name passed in stays as it was, so a
    // caller can't mistake a numbered name for a file that was made.
    EXPECT_FALSE(RenameToFreeName(from.string(), again));
    EXPECT_EQ(again, target.string());
}

TEST(NewFile, ACreatedFileIsNewAndNeverWrittenThroughALink) {
    TempFolder temp("kv-newfile");
    const fs::path base = temp.Path() / "1-0305-070809.jpg";
    const fs::path elsewhere = temp.Path() / "elsewhere";
    Write(elsewhere, "keep");
    fs::create_symlink(elsewhere, base);

    std::string path = base.string();
    // The base name is a link to an existing file. Opening it plainly for writing would change
    // `elsewhere`, so the link has to count as taken and -1 is created.
    const int fd = CreateFreeFile(path, O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(path, (temp.Path() / "1-0305-070809-1.jpg").string());
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(ReadText(elsewhere), "keep");
    EXPECT_EQ(ReadText(path), "new");

    std::string missing = (temp.Path() / "no-folder" / "x.jpg").string();
    // A missing folder fails for every number alike, so the search has to end with the error
    // instead of counting on.
    EXPECT_LT(CreateFreeFile(missing, O_WRONLY, 0644), 0);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
