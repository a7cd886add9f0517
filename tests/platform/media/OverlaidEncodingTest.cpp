#include <gtest/gtest.h>

#include <vector>

#include "platform/media/CompressorTable.h"
#include "platform/media/VideoEncoder.h"
#include "tests/platform/media/OverlayFixtures.h"

namespace {

using Packets = std::vector<std::vector<uint8_t>>;

// Every packet of a run of pictures through one fresh encoder, those it holds back included.
template <class Feed>
Packets EncodeAll(const CompressorInfo& compressor, int w, int h, int pictures, Feed feed) {
    VideoEncoder encoder;
    std::string error;
    Packets packets;
    if (encoder.Open(compressor, w, h, 10, &error) != VideoEncoder::Status::Ok) return packets;
    const auto sink = [&](const uint8_t* data, size_t size, bool) {
        packets.emplace_back(data, data + size);
    };
    for (int i = 0; i < pictures; ++i) EXPECT_TRUE(encoder.Encode(feed(i), sink, &error)) << error;
    EXPECT_TRUE(encoder.Flush(sink, &error)) << error;
    return packets;
}

// Every compressor of the table makes, of a frame with an overlay laid over it as it reads it, the
// very bytes it makes of the same frame with the overlay drawn on a copy: for sizes odd and even,
// spans reaching the picture's edges, and a picture without an overlay between two with one.
TEST(OverlaidEncoding, EveryCompressorMakesTheBytesOfThePictureDrawnOnACopy) {
    const struct { int w, h; } sizes[] = {{64, 48}, {37, 29}, {66, 50}, {324, 244}};
    constexpr int kPictures = 3;
    for (const CompressorInfo& compressor : Compressors()) {
        for (const auto& s : sizes) {
            SCOPED_TRACE(testing::Message() << compressor.name << ", " << s.w << "x" << s.h);
            std::vector<Frame> frames, drawn;
            const PictureOverlay overlay = NoiseOverlay(s.w, s.h);
            for (int i = 0; i < kPictures; ++i) {
                frames.push_back(NoiseFrame(s.w, s.h, static_cast<unsigned>(i + 1)));
                drawn.push_back(i == 1 ? frames.back() : DrawnOn(frames.back(), overlay));
            }
            const Packets laid = EncodeAll(compressor, s.w, s.h, kPictures, [&](int i) {
                return OverlaidFrame(frames[i].data.data(), i == 1 ? nullptr : &overlay);
            });
            const Packets copied = EncodeAll(compressor, s.w, s.h, kPictures,
                                             [&](int i) { return OverlaidFrame(drawn[i].data.data()); });
            // A size a compressor refuses is refused either way; every compressor takes whole blocks of 4.
            if (s.w % 4 == 0 && s.h % 4 == 0) {
                ASSERT_FALSE(copied.empty());
            }
            EXPECT_EQ(laid, copied);
            const Packets plain =
                EncodeAll(compressor, s.w, s.h, 1, [&](int) { return OverlaidFrame(frames[0].data.data()); });
            if (!plain.empty()) {
                EXPECT_NE(laid.front(), plain.front()) << "the overlay made no difference";
            }
        }
    }
}

}  // namespace
