// The server fixtures start, answer on their loopback port, and stop.
#include "tests/peers/NginxPeer.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends one raw request to 127.0.0.1:port and returns everything the server answers.
std::string Exchange(int port, const std::string& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A refused connection leaves the answer empty, which is how a test sees that a server is
    // gone.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        (void)!::write(fd, request.data(), request.size());
        char buf[4096];
        ssize_t n;
        // Reads until the server closes the connection. The tests send HTTP/1.0 requests without
        // keep-alive, so the close comes after one answer; a connection kept open would block
        // here.
        while ((n = ::read(fd, buf, sizeof(buf))) > 0)
            answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

TEST(PeersSelfTest, NginxServesFilesAndFixedStatuses)
{
    QTemporaryDir root;
    QFile file(root.path() + "/hello.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    // Closing flushes the buffered text, so the file has its content before nginx is asked for it.
    file.close();

    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(root.path()));
    // Kept in a local because Port() is 0 after Stop, while the last check still has to try the
    // old port.
    const int port = nginx.Port();
    ASSERT_GT(port, 0);

    std::string ok = Exchange(port, "GET /hello.txt HTTP/1.0\r\n\r\n");
    // rfind with position 0 can match only at the very start, so this is a starts-with test on the
    // status line.
    EXPECT_EQ(ok.rfind("HTTP/1.1 200", 0), 0u) << ok;
    EXPECT_NE(ok.find("\r\n\r\nhello"), std::string::npos);
    EXPECT_EQ(Exchange(port, "GET /status/204 HTTP/1.0\r\n\r\n").rfind("HTTP/1.1 204", 0), 0u);
    EXPECT_EQ(Exchange(port, "GET /missing HTTP/1.0\r\n\r\n").rfind("HTTP/1.1 404", 0), 0u);

    nginx.Stop();
    EXPECT_EQ(nginx.Port(), 0);
    // The file is still on disk, so an empty answer means that nothing listens any more.
    EXPECT_EQ(Exchange(port, "GET /hello.txt HTTP/1.0\r\n\r\n"), "");
}

TEST(PeersSelfTest, ProxyDemandsCredentialsThenForwards)
{
    QTemporaryDir root;
    QFile file(root.path() + "/a.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("via proxy");
    file.close();
    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(root.path()));
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("alice", "s3cret"));

    // A proxy request carries the absolute URL, from which the proxy learns the server to contact.
    const std::string target = "http://127.0.0.1:" + std::to_string(nginx.Port()) + "/a.txt";
    // The first request has no credentials and must get 407; the second differs only in its
    // Proxy-Authorization header.
    std::string refused = Exchange(proxy.Port(), "GET " + target + " HTTP/1.0\r\n\r\n");
    EXPECT_NE(refused.find(" 407 "), std::string::npos) << refused;

    // "alice:s3cret" in base64.
    std::string passed = Exchange(
        proxy.Port(), "GET " + target + " HTTP/1.0\r\nProxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n");
    EXPECT_NE(passed.find(" 200 "), std::string::npos) << passed;
    // This text exists only in the file nginx serves, so it shows that the request was really
    // forwarded.
    EXPECT_NE(passed.find("via proxy"), std::string::npos);
}

}  // namespace
