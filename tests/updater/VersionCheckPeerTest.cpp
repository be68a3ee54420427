#include "updater/VersionCheck.h"

#include "tests/peers/CannedHttpPeer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

std::string Answer(const std::string& status, const std::string& component)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><status>" + status +
           "</status><components><component>" + component + "</component></components></root>";
}

std::string Http(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TEST(VersionCheckPeer, ReadsTheWholeAnswerAndSendsTheDocument)
{
    // A description far longer than one network read: the whole body is read before parsing.
    const std::string body =
        Answer("0", "<description>" + std::string(300000, 'x') + "</description><url>http://h/</url>");
    mirelpeers::CannedHttpPeer peer;
    ASSERT_TRUE(peer.Start(Http(body)));
    COUC check;
    EXPECT_EQ(check.CheckVersion(peer.Url("/OUS/webService/checkVersion.action"), "2.0", 5), COUC::kUpdate);
    EXPECT_EQ(check.Description().size(), 300000u);
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].rfind("POST /OUS/webService/checkVersion.action HTTP/1.1", 0), 0u);
}

TEST(VersionCheckPeer, OversizeSilentOrMissingServersGiveNothing)
{
    mirelpeers::CannedHttpPeer huge;
    ASSERT_TRUE(huge.Start(
        Http(Answer("0", "<description>" + std::string(COUC::kMaxAnswerBytes, 'x') + "</description>"))));
    COUC check;
    EXPECT_EQ(check.CheckVersion(huge.Url("/c"), "1", 5), COUC::kNothing);
    EXPECT_EQ(check.Status(), "");

    // A listener that accepts and never answers: the time limit ends the check.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const auto start = std::chrono::steady_clock::now();
    COUC silent;
    EXPECT_EQ(
        silent.CheckVersion("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/c", "1", 1),
        COUC::kNothing);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    close(listener);

    COUC empty;
    EXPECT_EQ(empty.CheckVersion("", "1", 1), COUC::kNothing);
}
