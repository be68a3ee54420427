// URL parts and URL escaping.
#include "client/core/rcs/RcsUrlCracked.h"

#include <gtest/gtest.h>

namespace {

TEST(RcsUrlCracked, SplitsPartsWithQueryInPath)
{
    Rcs::RUrlCracked url("http://bob:pw%21@media.example.com:8081/a%20b/c.jpg?x=1&y=2");
    ASSERT_TRUE(url.ParseUrl());
    EXPECT_EQ(url.GetSchemeName(), "http");
    EXPECT_EQ(url.GetSchemeNumber(), Rcs::kSchemeHttp);
    EXPECT_EQ(url.GetHost(), "media.example.com");
    EXPECT_EQ(url.GetPort(), 8081);
    EXPECT_EQ(url.GetPath(), "/a b/c.jpg?x=1&y=2");
    EXPECT_EQ(url.GetUserName(), "bob");
    EXPECT_EQ(url.GetPassword(), "pw!");

    Rcs::RUrlCracked secure("https://example.com/");
    ASSERT_TRUE(secure.ParseUrl());
    EXPECT_EQ(secure.GetPort(), 443);
    EXPECT_EQ(secure.GetSchemeNumber(), Rcs::kSchemeHttps);
}

TEST(RcsUrlCracked, RefusesTextThatIsNoUrlAndOverlongParts)
{
    for (const std::string& bad : {std::string(""), std::string("not a url"), std::string("example.com/x"),
                                   "http://example.com/" + std::string(300, 'p')}) {
        Rcs::RUrlCracked url(bad);
        EXPECT_FALSE(url.ParseUrl()) << bad;
    }
}

TEST(RcsUrlCracked, UrlEncodeEscapesHighBytesAndBlanksOnly)
{
    std::string text = "a b/\xE9";
    Rcs::RUrlCracked::UrlEncode(text);
    EXPECT_EQ(text, "a%20b/%E9");
    std::string kept = "100%&x=\x01?#";
    Rcs::RUrlCracked::UrlEncode(kept);
    EXPECT_EQ(kept, "100%&x=\x01?#");
}

}  // namespace
