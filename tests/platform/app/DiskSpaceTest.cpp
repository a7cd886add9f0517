/*
 * Runs WhyNoFreeSpace on a usable folder and on three paths that cannot serve as one, compares the
 * missing flag and errno value it reports, then checks that the calls created nothing.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/app/DiskSpace.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A folder whose free space cannot be read is told by why it cannot be made, and is never made.
TEST(DiskSpace, WhyAFolderHasNoFreeSpaceIsWhyItCannotBeMade) {
    TempFolder temp{"kv-diskspace"};
    const fs::path dir = temp.Path();
    // Serves below both as the parent of a folder and as the folder itself; the second case
    // expects ENOTDIR too, not EEXIST.
    std::ofstream(dir / "afile") << "x";
    const struct {
        const char* name;
        fs::path folder;
        bool missing;
        int error;
    } cases[] = {
        {"a folder there to write", dir, false, 0},
        {"a file where its parent should be", dir / "afile" / "videos", true, ENOTDIR},
        {"a file of its name", dir / "afile", true, ENOTDIR},
        {"parents that are gone", dir / "gone" / "deeper" / "videos", true, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderFault fault = WhyNoFreeSpace(c.folder.string());
        EXPECT_EQ(fault.missing, c.missing);
        EXPECT_EQ(fault.error, c.error);
    }
    // Checking the topmost absent parent is enough: nothing deeper can exist without it.
    EXPECT_FALSE(fs::exists(dir / "gone")) << "made what it only looked at";
}

}  // namespace
