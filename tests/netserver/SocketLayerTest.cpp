/*
 * Exercises the blocking socket classes over real kernel sockets: the buffered HTTP reader over a
 * local socket pair, listening and accepting over loopback TCP. In the reader tests raw bytes go
 * in at the peer's descriptor and come out through header lines or a body, which share one buffer,
 * so bytes left by one read belong to the next. Failures arrive as exceptions, whose text is
 * compared exactly. Where one end has to wait for the other, a thread runs one side and is joined
 * before its sockets are destroyed.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "netserver/SimpleHttpBlockSocket.h"

namespace {
// A connected pair: the socket under test and the peer's raw descriptor.
struct Pair {
    Pair() {
        int fds[2];
        // EXPECT, because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        socket = std::make_unique<CSimpleHttpBlockSocket>(fds[0]);
        peer = fds[1];
    }
    ~Pair() { ClosePeer(); }
    void Send(const std::string& s) { ASSERT_EQ(::write(peer, s.data(), s.size()), ssize_t(s.size())); }
    void ClosePeer() {
        if (peer >= 0) ::close(peer);
        // Makes a second call harmless: tests close the peer early and the destructor calls this
        // again, when the number may already belong to another descriptor.
        peer = -1;
    }
    std::string Line(int max = 100) {
        // The '#' filling shows that the terminator checked below was written by ReadHeaderLine
        // and was not there before.
        std::vector<char> out(static_cast<size_t>(max) + 1, '#');
        int n = socket->ReadHeaderLine(out.data(), max, 5);
        EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
        return std::string(out.data(), static_cast<size_t>(n));
    }
    std::unique_ptr<CSimpleHttpBlockSocket> socket;
    int peer = -1;
};

std::string ThrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const CSimpleBlockSocketException& e) {
        return e.m_strMessage;
    }
    return "(nothing thrown)";
}

TEST(SocketLayer, LinesComeOutTheSameWhateverTheirPieces) {
    const std::string request = "GET / HTTP/1.0\r\nHost: x\r\n\r\n";
    // The first line is 16 bytes long with its line feed at offset 15, so pieces of 3 split "\r"
    // from "\n", while the third piece of 7 is exactly "\r\nHost:".
    for (size_t piece : {request.size(), size_t{1}, size_t{3}, size_t{7}}) {
        Pair p;
        std::thread sender([&] {
            for (size_t i = 0; i < request.size(); i += piece) {
                p.Send(request.substr(i, piece));
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(p.Line(), "GET / HTTP/1.0\r\n") << piece;
        EXPECT_EQ(p.Line(), "Host: x\r\n") << piece;
        EXPECT_EQ(p.Line(), "\r\n") << piece;
        sender.join();
    }
}

TEST(SocketLayer, LinesOfOneArrivalComeFromTheBufferAndBareLineFeedsStayBare) {
    Pair p;
    p.Send("first\nsecond\n\n");
    p.ClosePeer();  // a further receive would throw: the lines must come from the buffer
    EXPECT_EQ(p.Line(), "first\n");
    EXPECT_EQ(p.Line(), "second\n");
    EXPECT_EQ(p.Line(), "\n");
    EXPECT_EQ(ThrownText([&] { p.Line(); }), "Socket ReadHeaderLine");
}

TEST(SocketLayer, ALongLineIsCutAndItsTailDropped) {
    Pair p;
    p.Send(std::string(148, 'a') + "\r\nnext\r\n");
    // A limit of 100 leaves room for 99 characters and the terminator. The other 49 and the line
    // end are dropped, so the next call starts at "next".
    EXPECT_EQ(p.Line(100), std::string(99, 'a'));
    EXPECT_EQ(p.Line(100), "next\r\n");
}

TEST(SocketLayer, ALineThatOutgrowsTheBufferThrows) {
    Pair p;
    // The peer stays open and no line feed was sent, so the exception comes from the full buffer,
    // not from a closed connection.
    p.Send(std::string(CSimpleHttpBlockSocket::kBufferSize, 'x'));
    EXPECT_EQ(ThrownText([&] { p.Line(); }), "Socket ReadHeaderLine");
}

TEST(SocketLayer, SilenceEndsAtTheDeadlineAsATimeOut) {
    Pair p;
    // The deadline is a fixed point in time, set once; the second read below starts after it has
    // passed.
    p.socket->SetDeadline(CSimpleBlockSocket::Clock::now() + std::chrono::milliseconds(50));
    EXPECT_EQ(ThrownText([&] { p.Line(); }), "Socket Receive timeout)");
    // Bytes that keep trickling do not extend it.
    p.Send("GET");
    EXPECT_EQ(ThrownText([&] { p.Line(); }), "Socket Receive timeout)");
}

TEST(SocketLayer, ABodyTakesTheBufferedBytesFirst) {
    Pair p;
    // The line takes 6 of these 8 bytes. The "bo" left over must come before the "dy!" that the
    // thread sends.
    p.Send("head\r\nbo");
    EXPECT_EQ(p.Line(), "head\r\n");
    std::thread rest([&] { p.Send("dy!"); });
    char body[5];
    p.socket->ReadBody(body, 5, 5);
    rest.join();
    EXPECT_EQ(std::string(body, 5), "body!");
    p.ClosePeer();
    EXPECT_EQ(ThrownText([&] { p.socket->ReadBody(body, 1, 5); }), "Socket ReadBody");
}

TEST(SocketLayer, ErrorMessagesNameTheOperationAndTheCode) {
    char out[200];
    ASSERT_TRUE(CSimpleBlockSocketException("Accept Socket", 24).GetErrorMessage(out, sizeof out));
    EXPECT_STREQ(out, "Accept Socket   Error Code No:#24");
    CSimpleBlockSocketException("Accept Socket", 0).GetErrorMessage(out, sizeof out);
    EXPECT_STREQ(out, "Accept Socket Error");
    // A size of 7 holds 6 characters and the terminator.
    CSimpleBlockSocketException("Accept Socket", 0).GetErrorMessage(out, 7);
    EXPECT_STREQ(out, "Accept");
}

TEST(SocketLayer, ShuttingTheListenerDownEndsAPendingAcceptWithFalse) {
    CSimpleBlockSocket listener;
    listener.Create(SOCK_STREAM);
    listener.Bind(CSimpleSockAddr("127.0.0.1", 0));
    listener.Listen();
    // Starts as true, so a false at the end can only have come from Accept.
    bool result = true;
    bool threw = false;
    std::thread waiter([&] {
        CSimpleBlockSocket connected;
        CSimpleSockAddr peer;
        try {
            result = listener.Accept(connected, peer);
        } catch (const CSimpleBlockSocketException&) {
            threw = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it block in the wait
    listener.Shutdown();
    waiter.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(threw);
}

TEST(SocketLayer, AcceptFillsTheConnectionAndThePeerAddress) {
    CSimpleBlockSocket listener;
    listener.Create(SOCK_STREAM);
    listener.Bind(CSimpleSockAddr("127.0.0.1", 0));
    listener.Listen();
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(listener.Handle(), reinterpret_cast<sockaddr*>(&local), &len);

    CSimpleBlockSocket client;
    client.Create(SOCK_STREAM);
    CSimpleSockAddr to("127.0.0.1", ntohs(local.sin_port));
    // The kernel completes this connection from the listen queue before Accept is called, so one
    // thread is enough.
    ASSERT_EQ(::connect(client.Handle(), reinterpret_cast<sockaddr*>(&to.m_addr), sizeof to.m_addr), 0);
    CSimpleBlockSocket connected;
    CSimpleSockAddr peer;
    ASSERT_TRUE(listener.Accept(connected, peer));
    EXPECT_GE(connected.Handle(), 0);
    EXPECT_EQ(peer.GetIpString(), "127.0.0.1");
    EXPECT_EQ(client.Write("ping", 4, 5), 4);
    char buf[8];
    EXPECT_EQ(connected.Receive(buf, sizeof buf, 5), 4);
    connected.Close();
    EXPECT_EQ(connected.Handle(), -1);
    EXPECT_EQ(client.Receive(buf, sizeof buf, 5), 0);  // the peer closed
}

TEST(SocketLayer, BindingATakenPortThrowsWithTheCode) {
    CSimpleBlockSocket first;
    first.Create(SOCK_STREAM);
    first.Bind(CSimpleSockAddr("127.0.0.1", 0));
    // On Linux two sockets with SO_REUSEADDR may share a port while neither listens, so listening
    // is what makes it surely taken.
    first.Listen();
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(first.Handle(), reinterpret_cast<sockaddr*>(&local), &len);
    CSimpleBlockSocket second;
    second.Create(SOCK_STREAM);
    try {
        second.Bind(CSimpleSockAddr("127.0.0.1", ntohs(local.sin_port)));
        FAIL() << "bound twice";
    } catch (const CSimpleBlockSocketException& e) {
        EXPECT_EQ(e.GetErrorMessage(), "Bind Socket   Error Code No:#" + std::to_string(EADDRINUSE));
    }
}

TEST(SocketLayer, SendingToAGonePeerThrowsInsteadOfRaisingSigpipe) {
    Pair p;
    p.ClosePeer();
    std::string chunk(65536, 'y');
    // Writing to a closed stream raises SIGPIPE by default, which would end the whole test
    // program.
    EXPECT_EQ(ThrownText([&] { p.socket->Write(chunk.data(), static_cast<int>(chunk.size()), 1); }),
              "Socket Send");
}
}  // namespace
