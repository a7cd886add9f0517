/*
 * Pins down the bytes CArchive writes and how its reads behave on short or false input. An archive
 * built empty collects values, one built from bytes hands them back, and the same calls serve both
 * directions, so reads must come in the order of the writes. A read that needs more than the bytes
 * left throws CArchiveException.
 */
#include <gtest/gtest.h>

#include "core/Archive.h"

namespace {
std::vector<uint8_t> Stored(const std::string& s) {
    CArchive ar;
    // Str takes a reference it can also read into, so the const argument is copied first.
    std::string v = s;
    ar.Str(v);
    return ar.Bytes();
}

std::vector<uint8_t> Header(std::initializer_list<uint8_t> b) {
    return b;
}

// A length up to 254 takes one byte. From 255 on, 0xFF leads to two bytes, and from 65534 on, two
// more 0xFF lead to four bytes, low byte first. So 70000, which is 0x11170, ends in 70 11 01 00.
TEST(Archive, StringLengthEscapes) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    } cases[] = {
        {0, Header({0x00})},
        {1, Header({0x01})},
        {254, Header({0xFE})},
        {255, Header({0xFF, 0xFF, 0x00})},
        {256, Header({0xFF, 0x00, 0x01})},
        {65533, Header({0xFF, 0xFD, 0xFF})},
        {65534, Header({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Header({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        std::string s(c.length, 'x');
        auto bytes = Stored(s);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
        CArchive in(bytes);
        std::string back;
        in.Str(back);
        EXPECT_EQ(back, s) << c.length;
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
}

TEST(Archive, IntegersAreLittleEndianAtTheirLimits) {
    CArchive ar;
    int32_t a = INT32_MIN, b = INT32_MAX, c = -1;
    uint16_t w = 0xFFFF;
    int64_t t = -2;
    ar.Int(a);
    ar.Int(b);
    ar.Int(c);
    ar.Word(w);
    ar.Time(t);
    // Three 4-byte integers, a 2-byte word and an 8-byte time make 22 bytes with no padding or
    // type marks between them.
    const std::vector<uint8_t> expect = {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ar.Bytes(), expect);
    CArchive in(ar.Bytes());
    int32_t a2, b2, c2;
    uint16_t w2;
    int64_t t2;
    in.Int(a2);
    in.Int(b2);
    in.Int(c2);
    in.Word(w2);
    in.Time(t2);
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, c);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(t2, t);
}

// The count is read as a signed 32-bit number, so 0x80000000 and 0xFFFFFFFF are negative. They
// give an empty list, not an exception, and the old entry goes.
TEST(Archive, StringListCountZeroOrNegativeIsEmpty) {
    for (uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                      uint8_t(count >> 24)};
        CArchive in(bytes);
        std::vector<std::string> list = {"old"};
        in.StrList(list);
        EXPECT_TRUE(list.empty()) << count;
    }
}

TEST(Archive, LengthsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
    // A string claiming 4 GiB - 1 bytes, a list claiming 2^31 - 1 entries: both must fail without
    // allocating for what they claim.
    std::vector<std::vector<uint8_t>> hostile = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
        {0xFF, 0xFF, 0xFF, 0x7F, 0x00},
    };
    {
        CArchive in(hostile[0]);
        std::string s;
        EXPECT_THROW(in.Str(s), CArchiveException);
    }
    {
        CArchive in(hostile[1]);
        std::vector<std::string> l;
        EXPECT_THROW(in.StrList(l), CArchiveException);
    }
}

TEST(Archive, AListCutAnywhereKeepsTheEntriesReadWhole) {
    // Short entries, so that a cut list holds fewer bytes than its count.
    const std::vector<std::string> list = {"a", "", "", "bb", ""};
    CArchive ar;
    auto copy = list;
    ar.StrList(copy);
    const auto& full = ar.Bytes();
    // The count fills the first 4 bytes, so these cuts leave it whole and fall among the entries.
    for (size_t cut = 4; cut < full.size(); ++cut) {
        CArchive in(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut)));
        std::vector<std::string> back = {"old"};
        EXPECT_THROW(in.StrList(back), CArchiveException) << cut;
        std::vector<std::string> whole;
        // Works out which entries fit before the cut: each takes one length byte and its text. A
        // cut at 7 keeps "a", ending at 6, and the first empty string, ending at 7. Past the cut,
        // end only grows, so no later entry slips in.
        for (size_t end = 4; const auto& s : list)
            if ((end += 1 + s.size()) <= cut) whole.push_back(s);
        EXPECT_EQ(back, whole) << "cut at " << cut;
    }
}

TEST(Archive, EveryCutOfAStreamFailsCleanly) {
    CArchive ar;
    std::string s = "hello";
    // Long enough for the 3-byte length form, so some cuts fall inside the length itself.
    std::string longer(300, 'q');
    std::vector<std::string> list = {"a", "", "ccc"};
    int32_t i = 7;
    int64_t t = 1234567890123;
    ar.Str(s);
    ar.StrList(list);
    ar.Int(i);
    ar.Str(longer);
    ar.Time(t);
    const auto& full = ar.Bytes();
    for (size_t cut = 0; cut < full.size(); ++cut) {
        CArchive in(std::vector<uint8_t>(full.begin(), full.begin() + cut));
        std::string s2, l2;
        std::vector<std::string> list2;
        int32_t i2;
        int64_t t2;
        // Which call throws depends on the cut: at one byte short of the end everything reads well
        // up to Time, which finds 7 of its 8 bytes.
        EXPECT_THROW(
            {
                in.Str(s2);
                in.StrList(list2);
                in.Int(i2);
                in.Str(l2);
                in.Time(t2);
            },
            CArchiveException)
            << "cut at " << cut;
    }
}
}  // namespace
