// The FTP client against scripted servers, for dialogues a real server does not play on demand.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "netserver/mail/FtpClient.h"
#include "peers/ScriptedPeer.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
using peers::ScriptedConnection;
using peers::ScriptedPeer;

// `commands` is what the client must have sent, in order and without QUIT. `replies` may be
// shorter than that list: a command beyond it is still recorded, just not answered.
struct LogonCase {
    const char* name;
    std::string greeting;
    std::vector<std::string> replies;  // one per command the client sends
    bool loggedOn;
    std::vector<std::string> commands;
};

TEST(FtpLogon, FollowsTheRepliesOfTheServer) {
    // In the multi-line greeting only "220 " with a space ends the reply: "230 " has another code
    // and "220-" goes on. A client stopping early would take a leftover line for the answer to
    // USER. The lone "ACCT " is an account command with an empty account.
    const LogonCase cases[] = {
        {"greeting not 2xx", "120 ready in a minute\r\n", {}, false, {}},
        {"multi-line greeting, USER is enough",
         "220-welcome\r\n230 not the end\r\n220-still not\r\n220 ready\r\n",
         {"230 logged in\r\n"},
         true,
         {"USER cam"}},
        {"account asked for",
         "220 ready\r\n",
         {"331 pass\r\n", "332 account\r\n", "230 ok\r\n"},
         true,
         {"USER cam", "PASS pw", "ACCT "}},
        {"account not enough",
         "220 ready\r\n",
         {"331 pass\r\n", "332 account\r\n", "332 more\r\n"},
         false,
         {"USER cam", "PASS pw", "ACCT "}},
        {"password refused",
         "220 ready\r\n",
         {"331 pass\r\n", "530-no\r\n530 no\r\n"},
         false,
         {"USER cam", "PASS pw"}},
        {"silent server", "", {}, false, {}},
    };
    for (const auto& tc : cases) {
        // Filled in by the peer's script, so it is compared only after the block below has
        // destroyed both client and peer.
        std::vector<std::string> commands;
        bool ok;
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                c.Send(tc.greeting);
                for (const auto& reply : tc.replies) {
                    commands.push_back(c.ReadLine());
                    c.Send(reply);
                }
                // Reads on past the scripted replies, so that a command too many shows up in the
                // comparison. An empty line ends the loop.
                for (std::string line; !(line = c.ReadLine()).empty();)
                    if (line != "QUIT") commands.push_back(line);
            });
            CFtpClient ftp;
            // The second value bounds the wait for a reply, and keeps the silent server's case
            // short.
            ftp.SetTimeouts(5000, 300);
            ok = ftp.LogOn("127.0.0.1", peer.Port(), "cam", "pw");
            ftp.LogOff();
        }
        EXPECT_EQ(ok, tc.loggedOn) << tc.name;
        EXPECT_EQ(commands, tc.commands) << tc.name;
    }
}

// Connects to the client's data port from `source`; the open socket, -1 on failure.
int ConnectFrom(const char* source, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &a.sin_addr);
    sockaddr_in b{};
    b.sin_family = AF_INET;
    b.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &b.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the peer sends until it closes; "(silent)" when it says nothing for 5 s.
std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ReceiveSome(fd, buffer, sizeof buffer, 5000);
        // A time-out must stay distinct from a close: a connection left open gives "(silent)", one
        // closed without data gives "". The 5 s apply to each receive, not to the whole.
        if (n == kReceiveTimeout) return "(silent)";
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// Logs the client on and answers TYPE and PORT; the data port the client listens on, 0 on a surprise.
int PlayUpToStor(ScriptedConnection& c) {
    // The 230 straight after USER spares the script a password exchange.
    c.Send("220 ready\r\n");
    c.ReadLine();
    c.Send("230 ok\r\n");
    if (c.ReadLine() != "TYPE I") return 0;
    c.Send("200 binary\r\n");
    unsigned h[4], p1, p2;
    if (std::sscanf(c.ReadLine().c_str(), "PORT %u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p1, &p2) !=
        6)
        return 0;
    c.Send("200 port ok\r\n");
    if (c.ReadLine().rfind("STOR ", 0) != 0) return 0;
    // PORT carries the port as two bytes, high one first: 195,80 is 195 * 256 + 80 = 50000. STOR
    // is left unanswered, so the caller can set up data connections before it sends the 150.
    return static_cast<int>(p1 * 256 + p2);
}

// A server that answers a byte at a time keeps every piece of its reply within the time-out: the
// reply as a whole must come within it, or the upload is held as long as the server pleases.
TEST(FtpReplies, ATrickledReplyMustComeWholeWithinTheTimeOut) {
    struct Case {
        const char* name;
        std::string greeting, userReply;
    };
    const Case cases[] = {
        {"the greeting", "220 " + std::string(200, 'x') + "\r\n", {}},
        {"the reply to USER, over several lines", "220 ready\r\n",
         "331-" + std::string(60, 'a') + "\r\n331-" + std::string(60, 'b') + "\r\n331 pass\r\n"},
    };
    for (const auto& tc : cases) {
        size_t sent = 0, whole = 0;
        bool ok;
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                whole = tc.greeting.size() + tc.userReply.size();
                sent = c.Trickle(tc.greeting, std::chrono::milliseconds(20));
                if (sent < tc.greeting.size() || c.ReadLine() != "USER cam") return;
                sent += c.Trickle(tc.userReply, std::chrono::milliseconds(20));
            });
            CFtpClient ftp;
            // At 20 ms a byte the 206 bytes of the long greeting take about 4.1 s, and the 142 of
            // the USER reply about 2.8 s. The short greeting of the second case needs only some
            // 0.2 s, so that case does get as far as USER.
            ftp.SetTimeouts(5000, 400);  // each byte comes well within it, the reply does not
            ok = ftp.LogOn("127.0.0.1", peer.Port(), "cam", "pw");
        }
        EXPECT_FALSE(ok) << tc.name;
        EXPECT_LT(sent, whole) << tc.name << ": the client waited for the whole trickle";
    }
}

class FtpData : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_temp.Path().string();
        m_bytes.resize(300000);
        // i * 31 alone repeats every 256 bytes; i / 977 shifts the pattern along the file, so lost
        // or swapped blocks show. Bytes 0, 1024 and 2048 come out as 0, 1 and 2.
        for (size_t i = 0; i < m_bytes.size(); ++i) m_bytes[i] = static_cast<char>(i * 31 + i / 977);
        m_local = m_dir + "/snap.jpg";
        std::ofstream(m_local, std::ios::binary) << m_bytes;
    }
    TempFolder m_temp{"kv-ftpd"};
    std::string m_dir, m_local, m_bytes;
};

TEST_F(FtpData, OnlyTheServerItselfMayOpenTheDataConnection) {
    std::string intruderGot, serverGot;
    bool ok;
    {
        ScriptedPeer peer([&](ScriptedConnection& c) {
            int port = PlayUpToStor(c);
            if (port == 0) return;
            // A client that simply took the first connection would send the picture here. Both are
            // connected before the 150 goes out, so neither depends on timing.
            int intruder = ConnectFrom("127.0.0.2", port);  // first in the queue
            int data = ConnectFrom("127.0.0.1", port);
            c.Send("150 opening\r\n");
            // Drained before the 226, since 300000 bytes may not fit in the socket buffers and the
            // client could block while sending. The end of the file is marked by the client
            // closing this connection.
            serverGot = ReadToEnd(data);
            intruderGot = ReadToEnd(intruder);
            ::close(data);
            ::close(intruder);
            c.Send("226 done\r\n");
            c.ReadLine();
        });
        CFtpClient ftp;
        ftp.SetTimeouts(5000, 5000);
        ASSERT_TRUE(ftp.LogOn("127.0.0.1", peer.Port(), "cam", "pw"));
        ok = ftp.TransferFile("/pub/Webcam1.jpg", m_local);
        ftp.LogOff();
    }
    EXPECT_TRUE(ok);
    // Compared inside EXPECT_TRUE so that a failure prints a size instead of the whole content.
    EXPECT_TRUE(serverGot == m_bytes) << serverGot.size() << " bytes arrived";
    EXPECT_EQ(intruderGot, "");  // turned away: closed without a byte
}

TEST_F(FtpData, NoDataConnectionFromTheServerEndsInTheTimeOut) {
    bool ok;
    {
        ScriptedPeer peer([&](ScriptedConnection& c) {
            int port = PlayUpToStor(c);
            if (port == 0) return;
            int intruder = ConnectFrom("127.0.0.2", port);
            c.Send("150 opening\r\n");
            // Returns once the client closes the intruder's connection, or after 5 s of silence.
            // The client's own limit of 500 ms is far shorter, so it should give up first.
            ReadToEnd(intruder);
            ::close(intruder);
            c.Send("226 done\r\n");  // a confirmation for data that never came
            c.ReadLine();
        });
        CFtpClient ftp;
        ftp.SetTimeouts(5000, 500);
        ASSERT_TRUE(ftp.LogOn("127.0.0.1", peer.Port(), "cam", "pw"));
        ok = ftp.TransferFile("Webcam1.jpg", m_local);
        ftp.LogOff();
    }
    // The 226 alone must not pass for success: no data connection came from the server's address,
    // so nothing was delivered.
    EXPECT_FALSE(ok);
}
}  // namespace
