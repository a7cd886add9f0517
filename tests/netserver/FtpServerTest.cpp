// The FTP client against a real server (pyftpdlib, started here on loopback).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "netserver/mail/FtpClient.h"
#include "peers/PythonPeer.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
const std::string kUser = "camera";
// The space has to reach both the server's arguments and the client's logon intact, or the two
// passwords would not match.
const std::string kPassword = "up load";

class FtpServer : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_temp.Path();
        // No other folder is made under the root, so an upload to missing/a.jpg has nowhere to go.
        fs::create_directories(m_dir / "root" / "incoming");
    }
    void TearDown() override { m_peer.reset(); }

    // Options in extra follow the root and the login, so a test can add a fault without repeating
    // those.
    void StartServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--root", (m_dir / "root").string(), "--user", kUser, "--password",
                                         kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        m_peer = std::make_unique<peers::PythonPeer>("ftp_peer.py", args);
        ASSERT_GT(m_peer->Port(), 0) << "pyftpdlib did not start";
    }

    // The size seeds the generator, so a given size yields the same bytes on every run, and size 0
    // yields an empty file. The file lies beside root, not in it, and is closed before its path is
    // returned.
    std::string MakeFile(const std::string& name, size_t size) {
        std::mt19937 random(static_cast<unsigned>(size));
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Declared before m_peer and so destroyed after it: the folder object outlives the server that
    // works in it.
    TempFolder m_temp{"kv-ftp"};
    fs::path m_dir;
    std::unique_ptr<peers::PythonPeer> m_peer;
};

TEST_F(FtpServer, UploadsArriveByteIdenticalInTheNamedFolder) {
    StartServer();
    // 5 MiB (5242880 bytes), an empty file, and 4097 bytes, one more than 4096; each goes through
    // a new client to the same server.
    for (size_t size : {size_t{5} << 20, size_t{0}, size_t{4097}}) {
        std::string local = MakeFile("snap" + std::to_string(size) + ".jpg", size);
        std::string remote = "incoming/Webcam" + std::to_string(size) + ".jpg";
        CFtpClient ftp;
        ftp.SetTimeouts(10000, 20000);
        ASSERT_TRUE(ftp.LogOn("127.0.0.1", m_peer->Port(), kUser, kPassword)) << ftp.GetReplyLine();
        EXPECT_TRUE(ftp.TransferFile(remote, local)) << size << ": " << ftp.GetReplyLine();
        ftp.LogOff();
        ASSERT_TRUE(fs::exists(m_dir / "root" / remote)) << size;
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(ReadText(m_dir / "root" / remote) == ReadText(local)) << size << " bytes differ";
    }
}

TEST_F(FtpServer, EachFaultFailsItsStep) {
    struct Case {
        const char* name;
        std::vector<std::string> serverOptions;
        std::string password, remote;
        // The result expected of LogOn; transfers are tried only where it is true.
        bool loggedOn;
    };
    const Case cases[] = {
        {"wrong password", {}, "wrong", "incoming/a.jpg", false},
        {"missing folder", {}, kPassword, "missing/a.jpg", true},
        // The server drops the data connection after 64 KiB yet still reports the transfer complete.
        {"data connection closed early", {"--close-data-after", "65536"}, kPassword, "incoming/a.jpg", true},
    };
    // 5 MiB is 80 times 65536, so the early close comes with most of the file still unsent.
    std::string local = MakeFile("clip.avi", size_t{5} << 20);
    for (const auto& tc : cases) {
        StartServer(tc.serverOptions);
        CFtpClient ftp;
        ftp.SetTimeouts(10000, 20000);
        EXPECT_EQ(ftp.LogOn("127.0.0.1", m_peer->Port(), kUser, tc.password), tc.loggedOn) << tc.name;
        if (tc.loggedOn) {
            EXPECT_FALSE(ftp.TransferFile(tc.remote, local)) << tc.name;
            // A local file that does not exist must fail too, on the same session that has just
            // had a failed transfer.
            EXPECT_FALSE(ftp.TransferFile(tc.remote, (m_dir / "no such file").string())) << tc.name;
        }
        ftp.LogOff();
        // Each case needs a server with its own options, so this one is released before the next
        // starts.
        m_peer.reset();
    }
}
}  // namespace
