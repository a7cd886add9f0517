/*
 * Runs the IP-camera code against a server on loopback, from splitting the address through a
 * single fetch to the polling fetcher and the preview thread. The test supplies the bytes the
 * camera answers with, and the camera keeps the requests it got, so a test can check what was
 * sent, what was made of the reply, or that no contact took place. The answering function runs
 * beside the test's own thread, so what it captures must live as long as the camera.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ipcamera/IpCameraFetcher.h"
#include "engine/ipcamera/IpCameraPreviewThread.h"
#include "engine/ipcamera/IpPictureFetch.h"
#include "peers/ScriptedPeer.h"
#include "platform/media/Jpeg.h"
#include "platform/net/Socket.h"
#include "platform/net/SplitUrl.h"
#include "tests/engine/ipcamera/TinyCamera.h"

namespace {
// Being in the unnamed namespace, this one hides the global Send of TinyCamera.h for the tests
// below.
void Send(int fd, const std::string& text) {
    SendAll(fd, text, 2000);
}

// The path has no leading slash, just as SplitUrl returns it; the slash is added when the request
// line is written.
IpPictureRequest At(int port, const std::string& path = "snap.jpg") {
    return {"127.0.0.1", port, path};
}

TEST(IpSplitUrl, SplitsLikeThePreview) {
    const struct {
        const char* url;
        const char* host;
        const char* path;
        const char* port;
    } cases[] = {
        {"http://cam.local:8080/img/snap.jpg", "cam.local", "img/snap.jpg", "8080"},
        {"  10.0.0.5/snap.cgi?x=1 ", "10.0.0.5", "snap.cgi?x=1", "80"},
        {"http://10.0.0.5", "", "10.0.0.5", "80"},         // no "/": an empty host
        {"HTTP://10.0.0.5/a", "HTTP", "/10.0.0.5/a", ""},  // only a lower-case prefix goes
        {"http://h:/a", "h", "a", ""},
        {"", "", "", "80"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that an expected empty result proves the output was written.
        // SplitUrl returns true even for unusable addresses; an empty host or port is for the
        // caller to refuse.
        std::string host = "x", path = "x", port = "x";
        EXPECT_TRUE(SplitUrl(c.url, host, path, port));
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

TEST(IpPictureFetch, RequestNamesTheHostAndClosesTheConnection) {
    TinyCamera camera(
        [](int fd) { Send(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + TestJpeg()); });
    Frame frame;
    std::string error;
    ASSERT_TRUE(FetchIpPicture(At(camera.Port(), "img/snap.jpg?res=1"), frame, &error)) << error;
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    // Pixels are 3 bytes, blue first. Columns 8 and 56 lie well inside the two halves of the 64,
    // and the loose bounds allow for JPEG loss.
    const uint8_t* left = frame.TopRow(24) + 8 * 3;
    const uint8_t* right = frame.TopRow(24) + 56 * 3;
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[2], 60);
    const auto requests = camera.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(r.rfind("GET /img/snap.jpg?res=1 HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nHost: 127.0.0.1:" + std::to_string(camera.Port()) + "\r\n"), std::string::npos)
        << r;
    EXPECT_NE(r.find("\r\nConnection: close\r\n"), std::string::npos) << r;
}

TEST(IpPictureFetch, PictureIsScaledIntoTheFrameSize) {
    TinyCamera camera([](int fd) { Send(fd, "HTTP/1.1 200 OK\r\n\r\n" + TestJpeg()); });
    // A frame that already has a size keeps it and the picture is scaled to fit; an empty one
    // takes the picture's size, as in the test above. Here 64 x 48 grows five times, so columns 40
    // and 280 show what columns 8 and 56 held.
    Frame frame(320, 240);
    std::string error;
    ASSERT_TRUE(FetchIpPicture(At(camera.Port()), frame, &error)) << error;
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    EXPECT_EQ(frame.SizeBytes(), 320u * 240u * 3u);
    EXPECT_GT(frame.TopRow(120)[40 * 3 + 2], 200);   // red on the left
    EXPECT_GT(frame.TopRow(120)[280 * 3 + 0], 200);  // blue on the right
}

TEST(IpPictureFetch, ReplyWithoutHeaderIsThePicture) {
    TinyCamera camera([](int fd) { Send(fd, TestJpeg()); });
    Frame frame;
    EXPECT_TRUE(FetchIpPicture(At(camera.Port()), frame));
    EXPECT_EQ(frame.width, 64);
}

TEST(IpPictureFetch, TheHeaderEndsAtItsBlankLine) {
    // All three end in "\n\r\n", the shortest ending the fetch has to recognise.
    const char* headers[] = {
        "HTTP/1.1 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n",
        "HTTP/1.0 200 OK\nContent-Type: image/jpeg\n\r\n",  // bare line feeds before the final CRLF
    };
    for (const char* header : headers) {
        TinyCamera camera([&](int fd) { Send(fd, header + TestJpeg()); });
        Frame frame;
        std::string error;
        EXPECT_TRUE(FetchIpPicture(At(camera.Port()), frame, &error)) << header << error;
        EXPECT_EQ(frame.width, 64) << header;
    }
}

TEST(IpPictureFetch, BadRepliesFail) {
    const std::string bigHeader =
        "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(kIpHeaderLimit, 'a') + "\r\n\r\n";
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"garbage", std::string(3000, '\x5a')},
        {"header without end", "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n" + TestJpeg()},
        {"huge header", bigHeader + TestJpeg()},
        {"no picture after the header", "HTTP/1.1 404 Not Found\r\n\r\n"},
        {"truncated picture", "HTTP/1.1 200 OK\r\n\r\n" + TestJpeg().substr(0, 300)},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        TinyCamera camera([&](int fd) { Send(fd, c.reply); });
        // Given a size of its own so that a failed fetch can be seen to leave the frame alone.
        Frame frame(32, 24);
        std::string error;
        EXPECT_FALSE(FetchIpPicture(At(camera.Port()), frame, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(frame.width, 32) << c.what;  // untouched
    }
}

// A camera answering with a picture it claims is huge: one JPEG header of 8192 x 8192 took 1.3 GB
// and froze the window for the decode. Refused from its header, before anything is decoded.
TEST(IpPictureFetch, APictureLargerThanAnyCameraGivesIsRefusedFromItsHeader) {
    // 4097 x 2160 breaks the limit by width alone and 640 x 4097 by height alone, so each side has
    // to be checked.
    const struct {
        int width, height;
        const char* error;
    } cases[] = {
        {8192, 8192, "JPEG picture 8192x8192 is larger than the 4096x4096 that can be shown"},
        {4097, 2160, "JPEG picture 4097x2160 is larger than the 4096x4096 that can be shown"},
        {640, 4097, "JPEG picture 640x4097 is larger than the 4096x4096 that can be shown"},
        // A 4K header is taken: its missing picture data is what fails.
        {4096, 2160, "damaged JPEG picture"},
    };
    for (const auto& c : cases) {
        const std::string jpeg = WithHeaderSize(TestJpeg(), c.width, c.height);
        ASSERT_FALSE(jpeg.empty());
        peers::ScriptedPeer camera([&](peers::ScriptedConnection& conn) {
            // Reads the request up to its blank line before answering: closing a connection with
            // unread input can reset it and lose the reply.
            while (!conn.ReadLine().empty()) {
            }
            conn.Send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg);
        });
        Frame frame(32, 24);
        std::string error;
        EXPECT_FALSE(FetchIpPicture(At(camera.Port()), frame, &error)) << c.width << "x" << c.height;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(frame.width, 32);  // untouched
    }
}

TEST(IpPictureFetch, StalledCameraFailsAtTheTimeOut) {
    // Answers part of a header, then neither sends nor closes until the test ends.
    TinyCamera* self = nullptr;
    TinyCamera camera([&](int fd) {
        Send(fd, "HTTP/1.1 200 OK\r\n");
        while (!self->Stopping().load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // Set before the fetch connects. The answering function runs only once there is a connection,
    // so it does not meet the null pointer.
    self = &camera;
    Frame frame;
    std::string error;
    EXPECT_FALSE(FetchIpPicture(At(camera.Port()), frame, &error, {}, 300));
    EXPECT_EQ(error, "the camera did not answer in time");
}

// A cut picture is no picture: a reply longer than the limit is refused, one that fits is whole.
TEST(IpPictureFetch, LongReplyIsRefusedNeverCut) {
    const struct {
        size_t size;
        bool kept;
    } cases[] = {{kIpReplyLimit, true}, {kIpReplyLimit + 1, false}, {kIpReplyLimit + 5000, false}};
    for (const auto& c : cases) {
        // FetchIpReply returns the raw bytes without decoding them, so filler will do. One byte
        // over the limit must already be noticed, and a refused reply leaves the vector empty.
        TinyCamera camera([&](int fd) { Send(fd, std::string(c.size, 'z')); });
        std::vector<uint8_t> reply;
        std::string error;
        EXPECT_EQ(FetchIpReply(At(camera.Port()), reply, &error), c.kept) << c.size;
        EXPECT_EQ(reply.size(), c.kept ? c.size : 0u) << c.size;
        if (!c.kept) {
            EXPECT_EQ(error, "the reply is too long");
        }
    }
}

TEST(IpPictureFetch, BadAddressesAreNotContacted) {
    TinyCamera camera([](int fd) { Send(fd, TestJpeg()); });
    // An empty host, ports outside 1 to 65535, and paths that would break up the request: a line
    // break would start a header line of its own and a space would end the path early. Cut to 16
    // bits, 70000 would become port 4464, so the range must be checked before any conversion.
    const IpPictureRequest cases[] = {
        {"", camera.Port(), "snap.jpg"},     {"127.0.0.1", 0, "snap.jpg"},
        {"127.0.0.1", 70000, "snap.jpg"},    {"127.0.0.1", camera.Port(), "snap.jpg\r\nX-Evil: 1"},
        {"127.0.0.1", camera.Port(), "a b"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> reply;
        EXPECT_FALSE(FetchIpReply(c, reply)) << c.host << " " << c.port << " " << c.path;
    }
    EXPECT_TRUE(camera.Requests().empty());
}

TEST(IpCameraFetcher, PollHandsOverPicturesWithoutWaiting) {
    TinyCamera camera([](int fd) { Send(fd, "HTTP/1.0 200 OK\r\n\r\n" + TestJpeg()); });
    IpCameraFetcher fetcher;
    Frame frame(160, 120);
    bool got = false;
    // Poll returns false at once while no picture is ready, so the loop retries for about 4
    // seconds (200 x 20 ms) before giving up.
    for (int i = 0; i < 200 && !got; ++i) {
        got = fetcher.Poll(At(camera.Port()), frame);
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(frame.width, 160);
    EXPECT_EQ(frame.height, 120);
    // A picture fetched for another camera is not handed out as this one's.
    fetcher.Wait();
    Frame other;
    EXPECT_FALSE(fetcher.Poll(At(camera.Port(), "other.jpg"), other));
    EXPECT_TRUE(other.Empty());
}

TEST(IpCameraPreview, DrawsOnePictureAtTheControlSize) {
    TinyCamera camera([](int fd) { Send(fd, "HTTP/1.1 200 OK\r\n\r\n" + TestJpeg()); });
    std::mutex mutex;
    Frame drawn;
    CIpPreviewJob job;
    // An entry is a name, a bar and the address; the address is taken from after the bar.
    job.entry = "Front door|http://127.0.0.1:" + std::to_string(camera.Port()) + "/snap.jpg";
    job.width = 200;
    job.height = 150;
    job.draw = [&](const Frame& picture) {
        // The drawing happens on the preview's thread while `drawn` belongs to the test.
        std::lock_guard lock(mutex);
        drawn = picture;
    };
    IpCameraPreviewThread preview(job);
    EXPECT_EQ(preview.Wait(), 0);
    std::lock_guard lock(mutex);
    EXPECT_EQ(drawn.width, 200);
    EXPECT_EQ(drawn.height, 150);
}

TEST(IpCameraPreview, GivesUpWithoutAUsableUrl) {
    TinyCamera camera([](int fd) { Send(fd, TestJpeg()); });
    const std::string port = std::to_string(camera.Port());
    // Besides the cases marked, these are an empty entry, one without a bar, a port above 65535, a
    // port that is not all digits, and a path with a line break. Three of them carry the camera's
    // real port, so a fetch would show in its requests.
    const std::string entries[] = {
        "",
        "no bar http://127.0.0.1:" + port + "/snap.jpg",
        "cam|http://127.0.0.1:" + port,  // no "/": an empty host
        "cam|http://127.0.0.1:99999/snap.jpg",
        "cam|http://127.0.0.1:12ab/snap.jpg",
        "cam|http://127.0.0.1:" + port + "/snap.jpg?\nX",
    };
    for (const auto& entry : entries) {
        bool drew = false;
        IpCameraPreviewThread preview({entry, 100, 100, [&](const Frame&) { drew = true; }});
        EXPECT_EQ(preview.Wait(), -1) << entry;
        // Read only after Wait has returned, when the preview's thread can no longer write it.
        EXPECT_FALSE(drew) << entry;
    }
    EXPECT_TRUE(camera.Requests().empty());
}
}  // namespace
