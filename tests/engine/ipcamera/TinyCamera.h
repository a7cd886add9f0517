#pragma once
// A camera on loopback for the IP-camera tests, and a small JPEG for it to serve.
#include <string>
#include <vector>

#include "platform/media/Jpeg.h"
#include "platform/net/Socket.h"
#include "tests/kit/LoopbackHttpServer.h"

// A camera on loopback: each request is kept, and the test's answer writes whatever the test wants.
using TinyCamera = LoopbackHttpServer;

// A JPEG, 64 x 48 unless asked otherwise, red on the left half, blue on the right.
inline std::string TestJpeg(int width = 64, int height = 48, int quality = 90) {
    Frame frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame.TopRow(y) + x * 3;
            p[0] = x < width / 2 ? 0 : 255;  // blue
            p[2] = x < width / 2 ? 255 : 0;  // red
        }
    std::vector<uint8_t> bytes;
    JpegEncoder().Encode(frame, quality, bytes);
    return {bytes.begin(), bytes.end()};
}

// `jpeg` with the size in its frame header changed, the rest as it was: a picture that claims to
// be `width` x `height`, small enough to send but no picture to decode at that size.
inline std::string WithHeaderSize(std::string jpeg, int width, int height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF || (marker != 0xC0 && marker != 0xC2)) continue;
        jpeg[i + 5] = static_cast<char>(height >> 8);
        jpeg[i + 6] = static_cast<char>(height & 0xFF);
        jpeg[i + 7] = static_cast<char>(width >> 8);
        jpeg[i + 8] = static_cast<char>(width & 0xFF);
        return jpeg;
    }
    return {};
}

inline void Send(int fd, const std::string& text) {
    SendAll(fd, text, 2000);
}
