/*
 * Exercises the TCP helpers over loopback: a full transfer, waits that end by time-out or by a
 * stop, and failures with their texts. Most tests listen on port 0 and ask LocalPort which port
 * the system chose, so they don't depend on a fixed one being free. Several connect without
 * accepting, because the kernel completes a connection as soon as it fits in the listener's
 * backlog.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "platform/net/Socket.h"

namespace {
TEST(Socket, ConnectSendReceiveOnLoopback) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 5);
    ASSERT_TRUE(listener.IsOpen());
    int port = LocalPort(listener.Get());
    // The client needs its own thread: its send can't finish until this thread reads. Its socket
    // closes when the lambda returns, and that ends the receive loop below.
    std::thread client([port] {
        std::string err;
        SocketFd c = ConnectTcp("127.0.0.1", port, 2000, &err);
        ASSERT_TRUE(c.IsOpen()) << err;
        std::string big(1 << 20, 'x');  // larger than the socket buffers: several partial sends
        EXPECT_TRUE(SendAll(c.Get(), big, 5000));
    });
    sockaddr_in peer{};
    SocketFd conn = AcceptTcp(listener.Get(), 5000, &peer);
    ASSERT_TRUE(conn.IsOpen());
    EXPECT_EQ(AddressText(peer), "127.0.0.1");
    size_t total = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = ReceiveSome(conn.Get(), buf, sizeof buf, 5000);
        ASSERT_NE(n, kReceiveError);
        ASSERT_NE(n, kReceiveTimeout);
        // Zero means the peer closed after all its data was read. A megabyte through a 64 KiB
        // buffer takes at least 16 rounds to get here.
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    client.join();
    EXPECT_EQ(total, size_t{1} << 20);
}

TEST(Socket, WaitsEndAtTheirTimeOut) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 5);
    bool timedOut = false;
    EXPECT_FALSE(AcceptTcp(listener.Get(), 50, nullptr, &timedOut).IsOpen());
    EXPECT_TRUE(timedOut);

    // Connected but never accepted, so no byte ever arrives and the receive can only time out.
    SocketFd c = ConnectTcp("127.0.0.1", LocalPort(listener.Get()), 2000);
    ASSERT_TRUE(c.IsOpen());
    char b;
    EXPECT_EQ(ReceiveSome(c.Get(), &b, 1, 50), kReceiveTimeout);
}

// A stop asked of a thread ends its waits on silent sockets long before their time-outs, whether
// it comes while a wait runs or before it starts.
TEST(Socket, AStopEndsTheWaitsOfItsThread) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 5);
    SocketFd c = ConnectTcp("127.0.0.1", LocalPort(listener.Get()), 2000);
    ASSERT_TRUE(c.IsOpen());
    std::promise<std::pair<ssize_t, bool>> waited;
    std::jthread silent([&](std::stop_token stop) {
        char b;
        const ssize_t received = ReceiveSome(c.Get(), &b, 1, 60000, stop);
        // The receive above returns only once the stop is asked, so this wait begins with it
        // already set. The connection from `c` is still pending, so getting no socket here shows
        // that the stop goes before a connection that is ready.
        const bool accepted = AcceptTcp(listener.Get(), 60000, nullptr, nullptr, stop).IsOpen();
        waited.set_value({received, accepted});
    });
    silent.request_stop();
    auto result = waited.get_future();
    // Thirty seconds is half of one wait's time-out, so a wait that ignored the stop would fail
    // here. A stopped receive reports kReceiveError, not kReceiveTimeout.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the stop was not seen";
    EXPECT_EQ(result.get(), std::make_pair(kReceiveError, false));
}

TEST(Socket, SendToAClosedPeerFailsWithoutSignal) {
    SocketFd listener = ListenTcp("127.0.0.1", 0, 5);
    SocketFd c = ConnectTcp("127.0.0.1", LocalPort(listener.Get()), 2000);
    {
        SocketFd server = AcceptTcp(listener.Get(), 2000);
        ASSERT_TRUE(server.IsOpen());
    }  // peer closes
    std::string chunk(65536, 'y');
    bool ok = true;
    // The first sends may succeed, since the kernel takes the bytes before the peer's reset comes
    // back. Hence up to 100 chunks, about 6.5 MB, until one fails.
    for (int i = 0; i < 100 && ok; ++i) ok = SendAll(c.Get(), chunk, 1000);
    EXPECT_FALSE(ok);  // and the process is still alive: no SIGPIPE
}

TEST(Socket, BadTargetsFailWithAReason) {
    std::string err;
    EXPECT_FALSE(ConnectTcp("127.0.0.1", 0, 500, &err).IsOpen());
    EXPECT_FALSE(err.empty());
    SocketFd listener = ListenTcp("127.0.0.1", 0, 5);
    int port = LocalPort(listener.Get());
    listener.Close();
    // Emptied so that the check below sees the reason of the refused connection, not the one left
    // from port 0.
    err.clear();
    EXPECT_FALSE(ConnectTcp("127.0.0.1", port, 500, &err).IsOpen());  // refused
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(ListenTcp("not-an-address", 0, 5, &err).IsOpen());
}

TEST(Socket, AFailedListenNamesTheStepAndTheCode) {
    SocketFd taken = ListenTcp("127.0.0.1", 0, 5);
    ASSERT_TRUE(taken.IsOpen());
    // `taken` stays open throughout, which makes the bind to its port fail with EADDRINUSE. A
    // malformed address is reported by its own text, without a code.
    struct Case {
        const char* address;
        int port;
        std::string text;
    } cases[] = {
        {"127.0.0.1", LocalPort(taken.Get()), "Bind Socket   Error Code No:#" + std::to_string(EADDRINUSE)},
        {"not-an-address", 0, "invalid address not-an-address"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ListenTcp(c.address, c.port, 5, &error).IsOpen()) << c.address;
        EXPECT_EQ(error, c.text) << c.address;
    }
}

// Code 0 stands for no code: the text then ends in "Error" without a number.
TEST(Socket, ErrorTextsNameTheOperationAndTheCode) {
    EXPECT_EQ(SocketErrorText("Accept Socket", 24), "Accept Socket   Error Code No:#24");
    EXPECT_EQ(SocketErrorText("Accept Socket", 0), "Accept Socket Error");
}
}  // namespace
