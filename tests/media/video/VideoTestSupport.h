// Test helpers of the video library: a private copy of a library file in a temporary folder (with
// its own "media.ini" and log folder), loaded through the C test caller; loopback UDP sockets.
#pragma once

#include "tests/common/TestSupport.h"
#include "tests/media/video/mmv_caller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace videotest {

class LibraryCopy
{
public:
    // Copies bin/<file> into a fresh folder with `ini` as its media.ini (none when empty).
    explicit LibraryCopy(const char* file, const std::string& ini = {})
    {
        folder = dir.path().toStdString() + "/";
        const QString source = mireltest::BinaryPath(QString("bin/") + file);
        const QString target = dir.filePath(file);
        QFile::copy(source, target);
        if (!ini.empty()) {
            QFile f(dir.filePath("media.ini"));
            if (f.open(QIODevice::WriteOnly))
                f.write(ini.data(), static_cast<qint64>(ini.size()));
        }
        loaded = mmv_load(target.toLocal8Bit().constData(), &api) == 0;
    }
    ~LibraryCopy()
    {
        if (loaded) {
            api.Exit();
            mmv_unload(&api);
        }
    }
    int32_t init()
    {
        params.logBase = folder.c_str();
        return api.Init(&params);
    }
    std::string logText() const
    {
        QFile f(QString::fromStdString(folder + "log/medialog/video.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().toStdString();
    }

    QTemporaryDir dir;
    std::string folder;
    MmvApi api{};
    MMVInitParams params{};
    bool loaded = false;
};

// A UDP socket bound to 127.0.0.1 on a port of the system's choice, or on `port`.
class UdpSocket
{
public:
    explicit UdpSocket(uint16_t wanted = 0)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(wanted);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        timeval tv{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~UdpSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void sendTo(uint16_t to, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(to);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One datagram, or empty after the receive time-out.
    std::vector<uint8_t> receive() const
    {
        std::vector<uint8_t> b(8192);
        const ssize_t n = ::recv(fd, b.data(), b.size(), 0);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    int fd = -1;
    uint16_t port = 0;
};

// An even port P with P and P + 1 free on loopback (as an RTP and RTCP pair needs).
inline uint16_t FreePortPair()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        uint16_t p = 0;
        {
            UdpSocket probe;
            p = static_cast<uint16_t>(probe.port & ~1u);
        }
        if (p < 1024)
            continue;
        UdpSocket a(p), b(static_cast<uint16_t>(p + 1));
        if (a.fd >= 0 && b.fd >= 0)
            return p;
    }
    return 0;
}

// Opens the channel on a free local port pair; another process may take a pair between its check
// and the open, so a failed open tries again with a new one.
inline int32_t OpenOnFreePorts(const MmvApi& api, MMVOpenParams& params, MMVHandle* channel)
{
    int32_t r = MMV_FAILED;
    for (int attempt = 0; attempt < 10 && r == MMV_FAILED; ++attempt) {
        params.trans.localPort = FreePortPair();
        r = api.Open(channel, &params);
    }
    return r;
}

}  // namespace videotest
