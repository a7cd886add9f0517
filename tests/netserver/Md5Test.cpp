/*
 * Checks MD5 and HMAC-MD5 against published answers, compared as lower-case hex text. One helper
 * runs the init, update and final calls in their required order and feeds the data in pieces of a
 * chosen size, so the same code serves the known answers and the test that piece sizes don't
 * matter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "netserver/mail/Md5.h"

namespace {
std::string Hex(const uint8_t digest[16]) {
    std::string out;
    // Room for two hex digits and the terminating null that snprintf writes.
    char b[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02x", digest[i]);
        out += b;
    }
    return out;
}

// The chunk must be above zero, or the loop would never advance. Empty data makes no update call
// at all, so the first known answer covers init followed directly by final.
std::string Md5Hex(const std::string& data, size_t chunk) {
    MD5Context c;
    MD5Init(&c);
    for (size_t i = 0; i < data.size(); i += chunk)
        MD5Update(&c, data.data() + i, std::min(chunk, data.size() - i));
    uint8_t d[16];
    MD5Final(d, &c);
    return Hex(d);
}

// RFC 1321 appendix A.5.
TEST(Md5, KnownAnswers) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // 1000 is longer than any of these texts, so each goes in by one update.
    for (const auto& [data, digest] : vectors) EXPECT_EQ(Md5Hex(data, 1000), digest) << data;
}

TEST(Md5, PiecewiseUpdatesGiveTheSameDigest) {
    std::string data;
    // The cast keeps the low byte, and as 7 is odd, all 256 byte values occur before the pattern
    // repeats.
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
    const std::string whole = Md5Hex(data, data.size());
    // MD5 works on 64-byte blocks, and its padding needs room for an 8-byte length after byte 56.
    // The sizes lie around both limits, and 130 spans more than two blocks in one call.
    for (size_t chunk : {1, 55, 56, 63, 64, 65, 130}) EXPECT_EQ(Md5Hex(data, chunk), whole) << chunk;
}

// RFC 2202 section 2, and the CRAM-MD5 example of RFC 2195.
TEST(HmacMd5, KnownAnswers) {
    std::string key25;
    for (int i = 1; i <= 25; ++i) key25 += static_cast<char>(i);
    struct Case {
        std::string key, data, digest;
    };
    // The 80-byte keys exceed the 64-byte block, so HMAC must hash them first.
    const Case cases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {key25, std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
        {"tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>",
         "b913a602c7eda7a495b4e6e7334d3890"},
    };
    for (const auto& c : cases) {
        uint8_t d[16];
        HmacMd5(c.data.data(), c.data.size(), c.key.data(), c.key.size(), d);
        EXPECT_EQ(Hex(d), c.digest) << c.data;
    }
}
}  // namespace
