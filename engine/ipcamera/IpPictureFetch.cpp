/*
 * Gets one JPEG from a camera in three steps that FetchIpPicture chains: read the whole reply,
 * find where the picture starts, decode it into the frame. The first step that fails ends the
 * chain and puts its reason in the optional error text. The reply stays in one buffer, and the
 * decoder gets a pointer into it rather than a copy.
 */
#include "engine/ipcamera/IpPictureFetch.h"

#include <QImage>
#include <algorithm>
#include <stop_token>
#include <string_view>

#include "engine/snapshot/FramePicture.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/Jpeg.h"

namespace {
void Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Text that cannot break the request line or add header lines.
bool IsRequestSafe(const std::string& s) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as if they were control characters. Space, CR and LF all fall under the 0x20 limit.
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}
}  // namespace

std::string IpPictureRequestText(const IpPictureRequest& r) {
    // The port is named only when it is not 80: host "cam" with port 8080 gives "Host: cam:8080".
    // "Connection: close" is needed because the reply is read until the camera closes.
    const std::string host = r.port == 80 ? r.host : r.host + ":" + std::to_string(r.port);
    return "GET /" + r.path + " HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: close\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
}

bool FetchIpReply(const IpPictureRequest& request, std::vector<uint8_t>& reply, std::string* error,
                  std::stop_token stop, int timeoutMs) {
    reply.clear();
    // Checked before the request text is built, since host and path go into it unescaped. An empty
    // path is allowed and asks for "/".
    if (request.host.empty() || !IsRequestSafe(request.host) || !IsRequestSafe(request.path)) {
        Fail(error, "bad camera address");
        return false;
    }
    if (request.port < 1 || request.port > 65535) {
        Fail(error, "bad camera port");
        return false;
    }
    std::string text, connectError;
    switch (FetchUntilClose(request.host, request.port, IpPictureRequestText(request), text, timeoutMs, stop,
                            &connectError)) {
        case FetchEnd::Whole:
            reply.assign(text.begin(), text.end());
            return true;
        case FetchEnd::NoConnection:
            Fail(error, "cannot connect: " + connectError);
            return false;
        case FetchEnd::NotSent:
            Fail(error, "cannot send the request");
            return false;
        case FetchEnd::Stopped:
            Fail(error, "stopped");
            return false;
        case FetchEnd::TimedOut:
            Fail(error, "the camera did not answer in time");
            return false;
        case FetchEnd::ReadFailed:
            Fail(error, "the connection failed");
            return false;
        case FetchEnd::TooLong:
            Fail(error, "the reply is too long");
            return false;
    }
    // Reached only for a value without a case above; error then keeps its old text.
    return false;
}

bool FindIpPicture(const std::vector<uint8_t>& reply, size_t& offset, std::string* error) {
    const auto start =
        HttpBodyStart(std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()));
    // The offset is 0 when no start was found, so only the return value tells that apart from a
    // picture at the first byte.
    offset = start.value_or(0);
    if (!start) Fail(error, "the reply's header has no end");
    return start.has_value();
}

bool DecodeIpPicture(const uint8_t* data, size_t size, Frame& frame, std::string* error) {
    JpegDecoder decoder;
    Frame picture;
    // Decodes into a local picture, so a failure leaves the caller's frame untouched. A reply that
    // ends right after its header arrives here with size 0; the decoder is then not run, and the
    // reason is set below instead.
    if (size == 0 || !decoder.Decode(data, size, picture, kMaxCaptureSide, kMaxCaptureSide, error)) {
        if (size == 0) Fail(error, "no picture");
        return false;
    }
    FitPicture(std::move(picture), frame);
    return true;
}

void FitPicture(Frame picture, Frame& frame) {
    // Three cases take the picture as it is: a frame without a size, equal sizes, and an empty
    // picture, which also empties the frame.
    if (frame.Empty() || (picture.width == frame.width && picture.height == frame.height) ||
        picture.Empty()) {
        frame = std::move(picture);
        return;
    }
    // The aspect ratio is not kept: a 640 x 480 picture going into a 320 x 320 frame is squeezed
    // to fill it, without bars.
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
