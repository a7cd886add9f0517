#include <gtest/gtest.h>

#include <cerrno>

#include "engine/disk/UnwritableFolderText.h"

namespace {
// Running as another user is advice for permissions alone: a disk that drops out (EIO) or a full
// one gets its own reason, a read-only mount is called so.
TEST(UnwritableFolderText, AdvisesAnotherUserOnlyWhenPermissionsRefuse) {
    const std::string head = "The folder /v cannot be written (";
    const std::string saved = "). Recordings, snapshots, the log and the settings cannot be saved there.";
    const std::string advice = " Please run kelvane as a user who can write this folder.";
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {EACCES, head + "Permission denied" + saved + advice},
        {EPERM, head + "Operation not permitted" + saved + advice},
        {EROFS, head + "Read-only file system" + saved + " Its file system is read-only."},
        {EIO, head + "Input/output error" + saved},
        {ENOSPC, head + "No space left on device" + saved},
        {ENOTDIR, head + "Not a directory" + saved},
    };
    for (const auto& c : cases) EXPECT_EQ(UnwritableFolderText("kelvane", "/v", c.error), c.text) << c.error;
}

// A folder that is not there is told as one that cannot be made, with the same advice.
TEST(UnwritableFolderText, AFolderThatCannotBeMadeIsToldSo) {
    const std::string saved = " Recordings, snapshots, the log and the settings cannot be saved there.";
    const std::string advice = " Please run kelvane as a user who can write this folder.";
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {EACCES, "The folder /v cannot be made (Permission denied)." + saved + advice},
        {EROFS,
         "The folder /v cannot be made (Read-only file system)." + saved + " Its file system is read-only."},
        {ENOTDIR, "The folder /v cannot be made (Not a directory)." + saved},
        {ENOENT, "The folder /v does not exist." + saved},
    };
    for (const auto& c : cases) EXPECT_EQ(UnmadeFolderText("kelvane", "/v", c.error), c.text) << c.error;
}
}  // namespace
