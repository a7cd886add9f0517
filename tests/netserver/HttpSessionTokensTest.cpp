/*
 * Issues one token more than the store keeps, then checks that only the first has retired, that
 * empty or shortened tokens are refused and that Clear ends even the newest.
 */
#include <gtest/gtest.h>

#include <set>

#include "netserver/http/SessionTokens.h"

namespace {
TEST(HttpSessionTokens, TheOldestOfMoreThanSixtyFourRetires) {
    CSessionTokens tokens;
    std::vector<std::string> issued;
    // The <= yields kMaxTokens + 1 tokens, just enough to push out one.
    for (size_t i = 0; i <= CSessionTokens::kMaxTokens; ++i) issued.push_back(tokens.Issue());
    EXPECT_EQ(std::set<std::string>(issued.begin(), issued.end()).size(), issued.size());
    for (const std::string& t : issued) {
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    }
    EXPECT_FALSE(tokens.IsValid(issued.front()));
    for (size_t i = 1; i < issued.size(); ++i) EXPECT_TRUE(tokens.IsValid(issued[i])) << i;
    EXPECT_FALSE(tokens.IsValid(""));
    EXPECT_FALSE(tokens.IsValid(issued.back().substr(0, 31)));
    tokens.Clear();
    EXPECT_FALSE(tokens.IsValid(issued.back()));
}
}  // namespace
