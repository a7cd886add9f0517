#include "platform/media/MsVideo1Encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/media/CpuForms.h"
#include "platform/media/RiffBytes.h"

#if defined(KV_CPU_X86) && defined(__x86_64__)
#include <immintrin.h>
#define KV_MSVIDEO1_SSSE3 1
#endif

namespace {

// What a block's picture may lose for each byte it saves, in summed squared differences of its 48
// 8-bit samples: the trade between quality and size. At 512 a block keeps one colour while its
// samples stray from it by up to about 6.5 levels (root mean square).
constexpr int kLambda = 512;

constexpr int kFillBytes = 2;
constexpr int kTwoBytes = 6;
constexpr int kEightBytes = 18;

// The 5-bit level nearest to each 8-bit value once widened again (v << 3 | v >> 2), as decoders
// show it.
constexpr std::array<uint8_t, 256> kFiveBits = [] {
    std::array<uint8_t, 256> levels{};
    for (int x = 0; x < 256; ++x) {
        int best = 0, bestDistance = 256;
        for (int v = 0; v < 32; ++v) {
            const int d = ((v << 3) | (v >> 2)) - x;
            const int distance = d < 0 ? -d : d;
            if (distance < bestDistance) {
                best = v;
                bestDistance = distance;
            }
        }
        levels[static_cast<size_t>(x)] = static_cast<uint8_t>(best);
    }
    return levels;
}();

constexpr std::array<float, 17> kInverse = [] {
    std::array<float, 17> inverse{};
    for (int n = 1; n <= 16; ++n) inverse[static_cast<size_t>(n)] = 1.0f / static_cast<float>(n);
    return inverse;
}();

// 65536 / n, rounded up: (sum * it) >> 16 is sum / n for the sums of up to 16 samples.
constexpr std::array<int, 17> kReciprocal = [] {
    std::array<int, 17> reciprocal{};
    for (int n = 1; n <= 16; ++n) reciprocal[static_cast<size_t>(n)] = (65536 + n - 1) / n;
    return reciprocal;
}();

constexpr std::array<uint8_t, 256> kBitCount = [] {
    std::array<uint8_t, 256> count{};
    for (int x = 1; x < 256; ++x)
        count[static_cast<size_t>(x)] = static_cast<uint8_t>((x & 1) + count[static_cast<size_t>(x >> 1)]);
    return count;
}();

int BitCount(uint16_t bits) {
    return kBitCount[bits & 0xFF] + kBitCount[bits >> 8];
}

// Brightness of a pixel, in integers: 5 r + 9 g + 2 b (at most 4080).
constexpr int Luma(int b, int g, int r) {
    return 5 * r + 9 * g + 2 * b;
}

// Channel sums of a group of `n` pixels.
struct Sum {
    int b = 0, g = 0, r = 0, n = 0;

    Sum operator+(const Sum& o) const { return {b + o.b, g + o.g, r + o.r, n + o.n}; }
    Sum operator-(const Sum& o) const { return {b - o.b, g - o.g, r - o.r, n - o.n}; }
    int Norm() const { return b * b + g * g + r * r; }
    // How much painting the group in its mean colour takes off its pixels' summed squares: that
    // colour's summed squared error is the squares less this.
    float Gain() const { return static_cast<float>(Norm()) * kInverse[static_cast<size_t>(n)]; }
    uint16_t MeanColour() const {
        const int reciprocal = kReciprocal[static_cast<size_t>(n)];
        // Rounded to the nearest: (sum + n / 2) / n.
        auto level = [reciprocal, half = n >> 1](int sum) {
            return kFiveBits[static_cast<size_t>(((sum + half) * reciprocal) >> 16)];
        };
        return static_cast<uint16_t>(level(r) << 10 | level(g) << 5 | level(b));
    }
};

// Pixel i of a block is row i / 4 (row 0 its lowest line) and column i % 4, as flag bit i counts
// them. The 2x2 quarters, in the order of their colour pairs: lower left, lower right, upper left,
// upper right.
constexpr std::array<uint16_t, 4> kQuarterBits = {0x0033, 0x00CC, 0x3300, 0xCC00};

constexpr size_t QuarterOf(size_t pixel) {
    return (pixel >> 3) * 2 + ((pixel & 3) >> 1);
}

int LumaOf(const Sum& s) {
    return Luma(s.b, s.g, s.r);
}

// The four rows of a block, the lowest first.
using BlockRows = std::array<const uint8_t*, 4>;

// What the choice of a block's kind asks of its pixels, in plain code: the reference for the
// vector code below, which must answer the same.
class PlainBlock {
public:
    explicit PlainBlock(const BlockRows& rows) {
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t* p = rows[i >> 2] + 3 * (i & 3);
            m_b[i] = p[0];
            m_g[i] = p[1];
            m_r[i] = p[2];
        }
    }

    // All pixels, and the summed squares of their 48 samples.
    Sum Total(int& squares) const {
        Sum all{0, 0, 0, 16};
        squares = 0;
        for (size_t i = 0; i < 16; ++i) {
            all.b += m_b[i];
            all.g += m_g[i];
            all.r += m_r[i];
            squares += m_b[i] * m_b[i] + m_g[i] * m_g[i] + m_r[i] * m_r[i];
        }
        return all;
    }
    // The pixels brighter than `threshold`, and their flag bits.
    Sum Brighter(int threshold, uint16_t& flags) const {
        Sum bright;
        flags = 0;
        for (size_t i = 0; i < 16; ++i)
            if (Luma(m_b[i], m_g[i], m_r[i]) > threshold) {
                flags = static_cast<uint16_t>(flags | 1u << i);
                bright = bright + Sum{m_b[i], m_g[i], m_r[i], 1};
            }
        return bright;
    }
    std::array<Sum, 4> Quarters() const {
        std::array<Sum, 4> quarter;
        for (size_t i = 0; i < 16; ++i) {
            Sum& s = quarter[QuarterOf(i)];
            s = s + Sum{m_b[i], m_g[i], m_r[i], 1};
        }
        return quarter;
    }
    // Each quarter's pixels brighter than its own threshold, and their flag bits.
    std::array<Sum, 4> BrighterInQuarters(const std::array<int, 4>& thresholds, uint16_t& flags) const {
        std::array<Sum, 4> bright;
        flags = 0;
        for (size_t i = 0; i < 16; ++i) {
            const size_t q = QuarterOf(i);
            if (Luma(m_b[i], m_g[i], m_r[i]) > thresholds[q]) {
                flags = static_cast<uint16_t>(flags | 1u << i);
                bright[q] = bright[q] + Sum{m_b[i], m_g[i], m_r[i], 1};
            }
        }
        return bright;
    }

private:
    std::array<int, 16> m_b, m_g, m_r;
};

#ifdef KV_MSVIDEO1_SSSE3

// The same answers from 16-byte vectors: each channel of the block in one register, byte i pixel
// i, so a comparison's mask is the flag bits and a sum of absolute differences sums a channel.
class VectorBlock {
public:
    KV_SSSE3 explicit VectorBlock(const BlockRows& rows) {
        const __m128i row0 = LoadRow(rows[0]), row1 = LoadRow(rows[1]);
        const __m128i row2 = LoadRow(rows[2]), row3 = LoadRow(rows[3]);
        const __m128i lower = _mm_unpacklo_epi32(row0, row1);  // blues and greens of rows 0 and 1
        const __m128i upper = _mm_unpacklo_epi32(row2, row3);
        m_b = _mm_unpacklo_epi64(lower, upper);
        m_g = _mm_unpackhi_epi64(lower, upper);
        m_r = _mm_unpacklo_epi64(_mm_unpackhi_epi32(row0, row1), _mm_unpackhi_epi32(row2, row3));
    }

    KV_SSSE3 Sum Total(int& squares) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = zero;
        for (const __m128i c : {m_b, m_g, m_r}) {
            const __m128i low = _mm_unpacklo_epi8(c, zero), high = _mm_unpackhi_epi8(c, zero);
            sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
        }
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
        squares = _mm_cvtsi128_si32(sum);
        Sum all = SumWhere(_mm_set1_epi8(-1));
        all.n = 16;
        return all;
    }
    KV_SSSE3 Sum Brighter(int threshold, uint16_t& flags) {
        // 5 r + 9 g + 2 b of pixels 0 to 7 and 8 to 15, kept for the quarters' split.
        const __m128i weights = _mm_setr_epi8(5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9);
        const __m128i zero = _mm_setzero_si128();
        const __m128i bLow = _mm_unpacklo_epi8(m_b, zero), bHigh = _mm_unpackhi_epi8(m_b, zero);
        m_lumaLow =
            _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(m_r, m_g), weights), _mm_add_epi16(bLow, bLow));
        m_lumaHigh = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(m_r, m_g), weights),
                                   _mm_add_epi16(bHigh, bHigh));
        const __m128i t = _mm_set1_epi16(static_cast<int16_t>(threshold));
        const __m128i mask = Above(t, t);
        flags = static_cast<uint16_t>(_mm_movemask_epi8(mask));
        Sum bright = SumWhere(mask);
        bright.n = BitCount(flags);
        return bright;
    }
    KV_SSSE3 std::array<Sum, 4> Quarters() const {
        std::array<Sum, 4> quarter = QuarterSumsWhere(_mm_set1_epi8(-1));
        for (Sum& s : quarter) s.n = 4;
        return quarter;
    }
    KV_SSSE3 std::array<Sum, 4> BrighterInQuarters(const std::array<int, 4>& thresholds,
                                                   uint16_t& flags) const {
        // Pixels 0 to 7 are quarters 0 0 1 1 0 0 1 1, pixels 8 to 15 quarters 2 2 3 3 2 2 3 3.
        std::array<int16_t, 4> t;
        for (size_t q = 0; q < 4; ++q) t[q] = static_cast<int16_t>(thresholds[q]);
        const __m128i mask = Above(_mm_setr_epi16(t[0], t[0], t[1], t[1], t[0], t[0], t[1], t[1]),
                                   _mm_setr_epi16(t[2], t[2], t[3], t[3], t[2], t[2], t[3], t[3]));
        flags = static_cast<uint16_t>(_mm_movemask_epi8(mask));
        std::array<Sum, 4> bright = QuarterSumsWhere(mask);
        for (size_t q = 0; q < 4; ++q) bright[q].n = BitCount(flags & kQuarterBits[q]);
        return bright;
    }

private:
    // A row's 12 bytes (read exactly: the last row may end the picture) as its four blues, four
    // greens and four reds.
    static KV_SSSE3 __m128i LoadRow(const uint8_t* p) {
        int32_t tail;
        std::memcpy(&tail, p + 8, 4);
        const __m128i bytes =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(tail));
        return _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1));
    }
    // 0xFF for each pixel brighter than its threshold (pixels 0 to 7, then 8 to 15).
    KV_SSSE3 __m128i Above(__m128i thresholdLow, __m128i thresholdHigh) const {
        return _mm_packs_epi16(_mm_cmpgt_epi16(m_lumaLow, thresholdLow),
                               _mm_cmpgt_epi16(m_lumaHigh, thresholdHigh));
    }
    // Channel sums of the pixels in `mask` (`n` left 0).
    KV_SSSE3 Sum SumWhere(__m128i mask) const {
        const __m128i zero = _mm_setzero_si128();
        // Words 0, 1, 2: blue, green, red of rows 0 and 1; words 4, 5, 6 of rows 2 and 3.
        __m128i sums = _mm_or_si128(_mm_sad_epu8(_mm_and_si128(m_b, mask), zero),
                                    _mm_slli_si128(_mm_sad_epu8(_mm_and_si128(m_g, mask), zero), 2));
        sums = _mm_or_si128(sums, _mm_slli_si128(_mm_sad_epu8(_mm_and_si128(m_r, mask), zero), 4));
        const auto words =
            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_add_epi16(sums, _mm_srli_si128(sums, 8))));
        return {static_cast<int>(words & 0xFFFF), static_cast<int>((words >> 16) & 0xFFFF),
                static_cast<int>((words >> 32) & 0xFFFF), 0};
    }
    // Each quarter's channel sums of the pixels in `mask` (`n` left 0).
    KV_SSSE3 std::array<Sum, 4> QuarterSumsWhere(__m128i mask) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i left = _mm_set1_epi32(0x0000FFFF);  // columns 0 and 1 of each row
        // Words 0, 1 hold quarters 0, 1 and words 4, 5 quarters 2, 3.
        auto quarters = [&](__m128i c) KV_SSSE3 {
            const __m128i kept = _mm_and_si128(c, mask);
            return _mm_or_si128(_mm_sad_epu8(_mm_and_si128(kept, left), zero),
                                _mm_slli_si128(_mm_sad_epu8(_mm_andnot_si128(left, kept), zero), 2));
        };
        const __m128i blueGreen = _mm_or_si128(quarters(m_b), _mm_slli_si128(quarters(m_g), 4));
        const __m128i red = quarters(m_r);
        const auto bgLow = static_cast<uint64_t>(_mm_cvtsi128_si64(blueGreen));
        const auto bgHigh =
            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(blueGreen, blueGreen)));
        const auto rLow = static_cast<uint64_t>(_mm_cvtsi128_si64(red));
        const auto rHigh = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(red, red)));
        auto word = [](uint64_t v, int i) { return static_cast<int>((v >> (16 * i)) & 0xFFFF); };
        return {{{word(bgLow, 0), word(bgLow, 2), word(rLow, 0), 0},
                 {word(bgLow, 1), word(bgLow, 3), word(rLow, 1), 0},
                 {word(bgHigh, 0), word(bgHigh, 2), word(rHigh, 0), 0},
                 {word(bgHigh, 1), word(bgHigh, 3), word(rHigh, 1), 0}}};
    }

    __m128i m_b, m_g, m_r;
    __m128i m_lumaLow = _mm_setzero_si128(), m_lumaHigh = _mm_setzero_si128();
};

#endif

uint8_t* PutFill(uint8_t* out, uint16_t colour) {
    // A fill word from 0x8400 to 0x87FF reads as a skip: say the same with two equal colours.
    if ((colour >> 10) == 1) {
        PutLE16(out, 0);
        PutLE16(out + 2, colour);
        PutLE16(out + 4, colour);
        return out + kTwoBytes;
    }
    PutLE16(out, static_cast<uint16_t>(0x8000 | colour));
    return out + kFillBytes;
}

// `flags` bit i set: pixel i takes `set`, else `clear`.
uint8_t* PutTwo(uint8_t* out, uint16_t flags, uint16_t set, uint16_t clear) {
    if (set == clear) return PutFill(out, set);
    // A set top bit would read as a fill: swap the colours' roles instead.
    if (flags & 0x8000) {
        flags = static_cast<uint16_t>(~flags);
        std::swap(set, clear);
    }
    PutLE16(out, flags);
    PutLE16(out + 2, set);
    PutLE16(out + 4, clear);
    return out + kTwoBytes;
}

// `colours` holds each quarter's pair: the colour of its set flag bits, then of its clear ones.
uint8_t* PutEight(uint8_t* out, uint16_t flags, std::array<uint16_t, 8> colours) {
    if (flags & 0x8000) {
        flags ^= kQuarterBits[3];
        std::swap(colours[6], colours[7]);
    }
    colours[0] |= 0x8000;  // tells this kind from two colours
    PutLE16(out, flags);
    for (size_t i = 0; i < colours.size(); ++i) PutLE16(out + 2 + 2 * i, colours[i]);
    return out + kEightBytes;
}

// Codes a block in the kind that loses least picture for its bytes: one colour, two, or two in
// each quarter, the pixels split at the mean brightness of the block or of their quarter.
template <class Block>
uint8_t* PutBlock(Block& k, uint8_t* out) {
    int squares = 0;
    const Sum all = k.Total(squares);
    // A block this even takes one colour outright: no other kind could pay for its extra bytes
    // (16 x its error, in integers).
    if (16 * squares - all.Norm() <= 16 * kLambda * (kTwoBytes - kFillBytes))
        return PutFill(out, all.MeanColour());

    // Brighter than the mean: 16 y > the sum, that is y > the sum / 16 rounded down.
    uint16_t twoFlags = 0;
    const Sum bright = k.Brighter(LumaOf(all) >> 4, twoFlags);
    const Sum dark = all - bright;
    const float twoGain = bright.Gain() + dark.Gain();
    const float fillScore = all.Gain() - kLambda * kFillBytes;
    const float twoScore = twoGain - kLambda * kTwoBytes;
    // Eight colours pay only where two leave more error than their extra bytes are worth.
    if (static_cast<float>(squares) - twoGain > kLambda * (kEightBytes - kTwoBytes)) {
        const std::array<Sum, 4> quarter = k.Quarters();
        std::array<int, 4> means;
        for (size_t q = 0; q < 4; ++q) means[q] = LumaOf(quarter[q]) >> 2;
        uint16_t eightFlags = 0;
        const std::array<Sum, 4> quarterBright = k.BrighterInQuarters(means, eightFlags);
        float eightGain = 0;
        for (size_t q = 0; q < 4; ++q)
            eightGain += quarterBright[q].Gain() + (quarter[q] - quarterBright[q]).Gain();
        if (eightGain - kLambda * kEightBytes > std::max(twoScore, fillScore)) {
            std::array<uint16_t, 8> colours;
            for (size_t q = 0; q < 4; ++q) {
                const Sum& set = quarterBright[q];
                colours[2 * q + 1] = (quarter[q] - set).MeanColour();
                colours[2 * q] = set.n > 0 ? set.MeanColour() : colours[2 * q + 1];
            }
            return PutEight(out, eightFlags, colours);
        }
    }
    if (twoScore > fillScore) return PutTwo(out, twoFlags, bright.MeanColour(), dark.MeanColour());
    return PutFill(out, all.MeanColour());
}

template <class Block>
void EncodeFrame(const BgrRows& picture, std::vector<uint8_t>& out) {
    const int across = picture.Width() / 4;
    const int up = picture.Height() / 4;
    out.resize(static_cast<size_t>(across) * static_cast<size_t>(up) * kEightBytes + 2);
    uint8_t* at = out.data();
    // Blocks run left to right from the lowest block row up, ending at the picture's top row.
    const int lowest = picture.Height() - 1 - picture.Height() % 4;  // top-row index of the lowest coded line
    for (int by = 0; by < up; ++by) {
        BlockRows rows;
        for (size_t y = 0; y < 4; ++y) rows[y] = picture.Row(lowest - by * 4 - static_cast<int>(y));
        for (int bx = 0; bx < across; ++bx) {
            Block block(rows);
            at = PutBlock(block, at);
            for (auto& row : rows) row += 12;
        }
    }
    PutLE16(at, 0);  // end of frame
    at += 2;
    out.resize(static_cast<size_t>(at - out.data()));
}

#ifdef KV_MSVIDEO1_SSSE3
// One function of vector code: flattened, so the block's registers never leave for memory.
KV_SSSE3 __attribute__((flatten)) void EncodeFrameVector(const BgrRows& picture, std::vector<uint8_t>& out) {
    EncodeFrame<VectorBlock>(picture, out);
}
#endif

// A frame stored bottom row first, `stride` bytes a row, read from its top.
BgrRows StoredRows(const uint8_t* pixels, int width, int height, size_t stride) {
    return ConstBgrView{pixels, width, height, static_cast<ptrdiff_t>(stride)}.Flipped();
}
}  // namespace

bool MsVideo1SizeSupported(int width, int height) {
    return width >= 4 && height >= 4;
}

void EncodeMsVideo1(const BgrRows& picture, std::vector<uint8_t>& out) {
#ifdef KV_MSVIDEO1_SSSE3
    if (ChosenCpuForms().msVideo1 == CpuForm::Ssse3) return EncodeFrameVector(picture, out);
#endif
    EncodeFrame<PlainBlock>(picture, out);
}

void EncodeMsVideo1(const uint8_t* pixels, int width, int height, size_t stride, std::vector<uint8_t>& out) {
    EncodeMsVideo1(StoredRows(pixels, width, height, stride), out);
}

void EncodeMsVideo1Plain(const uint8_t* pixels, int width, int height, size_t stride,
                         std::vector<uint8_t>& out) {
    EncodeFrame<PlainBlock>(StoredRows(pixels, width, height, stride), out);
}
