#include <gtest/gtest.h>

#include "platform/net/FormEncoding.h"

namespace {
// Every byte survives the trip, and what travels holds nothing a request line or a query would
// take as a separator.
TEST(FormEncoding, EveryByteReadsBack) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string sent = UrlEncode(all);
    EXPECT_EQ(sent.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
              std::string::npos);
    EXPECT_EQ(FormDecode(sent), all);
    EXPECT_EQ(UrlEncode("p4ss wörd+"), "p4ss%20w%C3%B6rd%2B");
}
}  // namespace
