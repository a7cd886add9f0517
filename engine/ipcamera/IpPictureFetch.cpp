#include "engine/ipcamera/IpPictureFetch.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <stop_token>

#include "engine/snapshot/FramePicture.h"
#include "platform/app/Clock.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/Jpeg.h"
#include "platform/net/Socket.h"

namespace {
constexpr int kStopCheckMs = 100;  // how often a waiting read looks at the stop token
constexpr size_t kPiece = 1024;

void Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Text that cannot break the request line or add header lines.
bool IsRequestSafe(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}
}  // namespace

std::string IpPictureRequestText(const IpPictureRequest& r) {
    const std::string host = r.port == 80 ? r.host : r.host + ":" + std::to_string(r.port);
    return "GET /" + r.path + " HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: close\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
}

bool FetchIpReply(const IpPictureRequest& request, std::vector<uint8_t>& reply, std::string* error,
                  std::stop_token stop, int timeoutMs) {
    reply.clear();
    if (request.host.empty() || !IsRequestSafe(request.host) || !IsRequestSafe(request.path)) {
        Fail(error, "bad camera address");
        return false;
    }
    if (request.port < 1 || request.port > 65535) {
        Fail(error, "bad camera port");
        return false;
    }
    std::string connectError;
    SocketFd fd = ConnectTcp(request.host, request.port, timeoutMs, &connectError);
    if (!fd.IsOpen()) {
        Fail(error, "cannot connect: " + connectError);
        return false;
    }
    using Clock = BootClock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!SendAll(fd.Get(), IpPictureRequestText(request), timeoutMs)) {
        Fail(error, "cannot send the request");
        return false;
    }
    reply.resize(kIpReplyLimit);
    size_t got = 0;
    while (got < kIpReplyLimit) {
        if (stop.stop_requested()) {
            Fail(error, "stopped");
            reply.clear();
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Fail(error, "the camera did not answer in time");
            reply.clear();
            return false;
        }
        const ssize_t n = ReceiveSome(fd.Get(), reply.data() + got, std::min(kPiece, kIpReplyLimit - got),
                                      static_cast<int>(std::min<long long>(left, kStopCheckMs)));
        if (n == kReceiveTimeout) continue;
        if (n == 0) break;
        if (n < 0) {
            Fail(error, "the connection failed");
            reply.clear();
            return false;
        }
        got += static_cast<size_t>(n);
    }
    reply.resize(got);
    return true;
}

bool FindIpPicture(const std::vector<uint8_t>& reply, size_t& offset, std::string* error) {
    offset = 0;
    if (reply.size() < 4 || std::memcmp(reply.data(), "HTTP", 4) != 0) return true;
    const size_t end = std::min(reply.size(), kIpHeaderLimit);
    // The blank line ends the header: LF CR LF after any byte, so a header line ended by a bare LF
    // before the final CRLF ends it too.
    for (size_t p = 0; p + 4 < end; ++p) {
        if (reply[p + 1] == '\n' && reply[p + 2] == '\r' && reply[p + 3] == '\n') {
            offset = p + 4;
            return true;
        }
    }
    Fail(error, "the reply's header has no end");
    return false;
}

bool DecodeIpPicture(const uint8_t* data, size_t size, Frame& frame, std::string* error) {
    JpegDecoder decoder;
    Frame picture;
    if (size == 0 || !decoder.Decode(data, size, picture, kMaxCaptureSide, kMaxCaptureSide, error)) {
        if (size == 0) Fail(error, "no picture");
        return false;
    }
    FitPicture(std::move(picture), frame);
    return true;
}

void FitPicture(Frame picture, Frame& frame) {
    if (frame.Empty() || (picture.width == frame.width && picture.height == frame.height) ||
        picture.Empty()) {
        frame = std::move(picture);
        return;
    }
    frame = FrameOfPicture(PictureOfFrame(picture).scaled(frame.width, frame.height, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
}

bool FetchIpPicture(const IpPictureRequest& request, Frame& frame, std::string* error, std::stop_token stop,
                    int timeoutMs) {
    std::vector<uint8_t> reply;
    if (!FetchIpReply(request, reply, error, stop, timeoutMs)) return false;
    size_t offset = 0;
    if (!FindIpPicture(reply, offset, error)) return false;
    return DecodeIpPicture(reply.data() + offset, reply.size() - offset, frame, error);
}
