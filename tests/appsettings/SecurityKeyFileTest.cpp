#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "appsettings/SecurityKeyFile.h"
#include "tests/kit/LinkSwapper.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Someone who may write the key's folder puts a link in place of the new key's temporary file the
// moment it is made: the key's bytes never go where the link points.
TEST(SecurityKeyFile, ALinkPutInPlaceOfTheTemporaryFileIsNotFollowed) {
    TempFolder temp{"kv-keyfile"};
    const fs::path key = temp.Path() / kSecurityKeyFileName;
    const fs::path victim = temp.Path() / "victim";
    std::ofstream(victim) << "keep";
    uint8_t bytes[kSecurityKeyBytes] = {};
    LinkSwapper swapper((temp.Path() / ("." + std::string(kSecurityKeyFileName) + ".tmp")).string(),
                        victim.string());
    if (!swapper.Running()) GTEST_SKIP() << "no right to watch the file system (fanotify)";
    WriteSecurityKeyFile(key.string(), bytes);
    EXPECT_EQ(ReadText(victim), "keep");
}
}  // namespace
