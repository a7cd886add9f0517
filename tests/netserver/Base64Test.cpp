#include <gtest/gtest.h>

#include <string>

#include "netserver/mail/Base64.h"

namespace {
struct Vector {
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10: lengths 0 to 6 cover every remainder of 3 twice.
TEST(Base64, KnownAnswersBothWays) {
    const Vector vectors[] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        CBase64 coder;
        coder.Encode(v.bytes.data(), v.bytes.size());
        EXPECT_EQ(coder.GetText(), v.text);
        ASSERT_TRUE(coder.Decode(v.text.c_str())) << v.text;
        EXPECT_EQ(coder.GetRawData(), v.bytes) << v.text;
    }
}

TEST(Base64, BinaryRoundTripsForEveryRemainder) {
    std::string all;
    for (int i = 0; i < 258; ++i) all += static_cast<char>(255 - i % 256);  // zero bytes included
    CBase64 coder;
    for (size_t length : {255, 256, 257, 258}) {
        std::string bytes = all.substr(0, length);
        coder.Encode(bytes.data(), bytes.size());
        EXPECT_EQ(coder.GetText().size(), (length + 2) / 3 * 4);
        std::string text = coder.GetText();
        ASSERT_TRUE(coder.Decode(text.data(), text.size()));
        EXPECT_EQ(coder.GetRawData(), bytes) << length;
    }
}

TEST(Base64, WhiteSpaceBetweenCharactersIsIgnored) {
    CBase64 coder;
    ASSERT_TRUE(coder.Decode(" Zm9v\r\nYm\tFy\n"));
    EXPECT_EQ(coder.GetRawData(), "foobar");
}

TEST(Base64, MalformedTextIsRejected) {
    const char* bad[] = {
        "Zg",        // not whole groups
        "Zm9vY",     // one character left over
        "Zg=",       // short padding
        "Z===",      // padding in the second place
        "Zg==Zm8=",  // padding before the end
        "Zm=v",      // a character after padding
        "Zm9v!A==",  // outside the alphabet
        "Zm\xdav",   // an alphabet character with bit 7 set
    };
    for (const char* text : bad) {
        CBase64 coder;
        coder.Decode("Zm9v");
        EXPECT_FALSE(coder.Decode(text)) << text;
        EXPECT_TRUE(coder.GetRawData().empty()) << text;
    }
}
}  // namespace
