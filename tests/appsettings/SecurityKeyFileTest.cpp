#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "appsettings/SecurityKeyFile.h"
#include "tests/kit/LinkSwapper.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Someone who may write the key's folder puts a link in place of the new key's temporary file as
// soon as it is made: the key's bytes never go where the link points, however often it is tried.
TEST(SecurityKeyFile, ALinkPutInPlaceOfTheTemporaryFileIsNotFollowed) {
    TempFolder temp{"kv-keyfile"};
    const fs::path key = temp.Path() / kSecurityKeyFileName;
    const fs::path victim = temp.Path() / "victim";
    std::ofstream(victim) << "keep";
    uint8_t bytes[kSecurityKeyBytes] = {};
    LinkSwapper swapper((temp.Path() / ("." + std::string(kSecurityKeyFileName) + ".tmp")).string(),
                        victim.string());
    ASSERT_TRUE(swapper.Running());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int written = 0; (written < 500 || swapper.Swaps() < 20) && std::chrono::steady_clock::now() < until;
         ++written) {
        WriteSecurityKeyFile(key.string(), bytes);
        ASSERT_EQ(Read(victim), "keep")
            << "after " << written + 1 << " keys, " << swapper.Swaps() << " links";
    }
    EXPECT_GT(swapper.Swaps(), 0);
}
}  // namespace
