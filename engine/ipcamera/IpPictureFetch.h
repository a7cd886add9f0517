#pragma once
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/media/Frame.h"
#include "platform/net/FetchUntilClose.h"
#include "platform/net/HttpReplyBody.h"

// One picture from an IP camera over HTTP: a new connection, one GET, the whole reply read until
// the camera closes. Blocks its thread, never the UI thread's: call it from a fetch thread.

struct IpPictureRequest {
    std::string host;
    int port = 80;     // 1..65535
    std::string path;  // without the leading "/"
};

constexpr size_t kIpReplyLimit = kFetchReplyLimit;   // a longer reply is refused, never cut
constexpr size_t kIpHeaderLimit = kHttpHeaderLimit;  // a header that does not end within this is refused
constexpr int kIpTimeoutMs = 5000;                   // the whole exchange, from connecting on

// The request text: GET with Host and Connection: close, no caching.
std::string IpPictureRequestText(const IpPictureRequest& request);

// Connects, sends the request and reads the reply (at most kIpReplyLimit bytes). False with the
// reason in `error` on a bad request, a failed connection or send, a failed or stalled read, a
// longer reply, or when a stop is asked for.
bool FetchIpReply(const IpPictureRequest& request, std::vector<uint8_t>& reply, std::string* error = nullptr,
                  std::stop_token stop = {}, int timeoutMs = kIpTimeoutMs);

// Where the picture starts in a reply: after the blank line that ends the header when the reply
// begins with "HTTP", else at its first byte. False when such a header does not end within
// kIpHeaderLimit bytes.
bool FindIpPicture(const std::vector<uint8_t>& reply, size_t& offset, std::string* error = nullptr);

// Decodes a JPEG picture into `frame`. A frame with a size keeps it and gets the picture scaled
// to fill it; an empty frame takes the picture's own size. False (frame untouched) on a bad picture
// or one larger than any camera gives (kMaxCaptureSide), refused from its header.
bool DecodeIpPicture(const uint8_t* data, size_t size, Frame& frame, std::string* error = nullptr);

// `picture` into `frame`: scaled to fill a frame that has a size, else as it is.
void FitPicture(Frame picture, Frame& frame);

// All of the above: fetch, find and decode. False with the reason in `error`.
bool FetchIpPicture(const IpPictureRequest& request, Frame& frame, std::string* error = nullptr,
                    std::stop_token stop = {}, int timeoutMs = kIpTimeoutMs);
