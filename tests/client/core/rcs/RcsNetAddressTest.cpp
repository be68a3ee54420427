// IPv4 address values and the local address on the route to a target.
#include "client/core/rcs/RcsNetAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(RcsNetAddress, DottedTextValidity)
{
    struct Case
    {
        const char* text;
        bool valid;
        int32_t value;
    };
    const Case cases[] = {
        {"10.0.0.1", true, 0x0A000001},
        {"", true, 0},
        {"192.168.1.20", true, int32_t(0xC0A80114)},
        {"example.org", false, -1},
        {"255.255.255.255", false, -1},
        {"1.2.3.4.5", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rcs::IsValidIPv4(std::string(c.text)), c.valid) << c.text;
        EXPECT_EQ(Rcs::RIPv4Address(std::string(c.text)).Value(), c.value) << c.text;
    }
    // An address built without arguments is invalid, unlike one built from empty text.
    EXPECT_FALSE(Rcs::RIPv4Address().IsValid());
    EXPECT_EQ(Rcs::RIPv4Address(std::string("192.168.1.20")).ToString(), "192.168.1.20");
    EXPECT_EQ(Rcs::RIPv4Address(std::wstring(L"192.168.1.20")).ToWString(), L"192.168.1.20");
    // The integer constructor expects network byte order, so this round trip must restore the
    // text.
    const Rcs::RIPv4Address fromNetwork(Rcs::RIPv4Address(std::string("10.1.2.3")).NetworkOrder());
    EXPECT_EQ(fromNetwork.ToString(), "10.1.2.3");
}

TEST(RcsNetAddress, LocalAddressTowardsLoopbackAndFallbacks)
{
    EXPECT_EQ(Rcs::RIPHost::GetLocalIP(Rcs::RIPv4Address(std::string("127.0.0.1"))).ToString(), "127.0.0.1");
    // An invalid target gives the zero address.
    EXPECT_EQ(Rcs::RIPHost::GetLocalIP(Rcs::RIPv4Address()).ToString(), "0.0.0.0");

    EXPECT_EQ(Rcs::GetHostIP("127.0.0.1", false), "127.0.0.1");
    EXPECT_EQ(Rcs::GetHostIP("localhost", false), "127.0.0.1");
    // With the flag set, the result is four raw bytes. The explicit length is needed because two
    // of them are zero.
    EXPECT_EQ(Rcs::GetHostIP("127.0.0.1", true), std::string("\x7f\x00\x00\x01", 4));
    // A name that cannot resolve falls back to the host name's address or the loopback default.
    EXPECT_TRUE(Rcs::IsValidIPv4(Rcs::GetHostIP("no-such-host.invalid", false)));

    char buffer[32];
    EXPECT_EQ(Rcs::GetLocalIPToTarget(nullptr, 0, "127.0.0.1", 16, false), -1);
    ASSERT_EQ(Rcs::GetLocalIPToTarget(buffer, sizeof(buffer), "127.0.0.1", 16, false), 0);
    EXPECT_STREQ(buffer, "127.0.0.1");
    // The limit of 3 cuts the text, and the result is still terminated.
    ASSERT_EQ(Rcs::GetLocalIPToTarget(buffer, sizeof(buffer), "127.0.0.1", 3, false), 0);
    EXPECT_STREQ(buffer, "127");
    ASSERT_EQ(Rcs::GetLocalIPToTarget(buffer, sizeof(buffer), "127.0.0.1", 16, true), 0);
    // The fifth byte is the terminator after the four raw ones.
    EXPECT_EQ(std::string(buffer, 5), std::string("\x7f\x00\x00\x01\x00", 5));
}

}  // namespace
