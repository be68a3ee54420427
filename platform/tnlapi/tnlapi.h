// tnlapi: socket-like calls of the VPN socket library, on int descriptors (valid when > 0).
//
// Records (a fixed byte layout between the library and its callers):
// - socket address: 16 bytes: family uint16 = 2 (host order), port uint16 (network order), IPv4
//   address uint32 (network order), 8 zero bytes; its length is always 16;
// - descriptor set: 97 words of 32 bits; descriptor n is in word n / 32 at bit 31 - n % 32 (the most
//   significant bit of a word holds its lowest descriptor);
// - time-out: seconds and microseconds, two int32 values; null waits without limit.
//
// Results follow the Berkeley calls: -1 on failure, the reason in tnl_errno(). A failed
// non-blocking connect is reported by tnl_select in the error set (not the write set), a completed
// one in the write set.
//
// On Linux the library file "tnlapi.dll" is "libtnlapi.so".
#pragma once

#include <cstdint>

extern "C" {

struct TnlSockaddr
{
    uint16_t family;
    uint16_t port;
    uint32_t addr;
    uint8_t zero[8];
};
static_assert(sizeof(TnlSockaddr) == 16, "socket address record is 16 bytes");

enum { TNL_FD_SET_WORDS = 97, TNL_FD_MAX = TNL_FD_SET_WORDS * 32 };
struct TnlFdSet
{
    uint32_t words[TNL_FD_SET_WORDS];
};

struct TnlTimeval
{
    int32_t sec;
    int32_t usec;
};

enum { TNL_AF_INET = 2, TNL_SOCK_STREAM = 1, TNL_SOCK_DGRAM = 2 };
#define TNL_FIONBIO 0x8004667EUL

int tnl_socket(int family, int type, int protocol);
int tnl_bind(int fd, const TnlSockaddr* addr, int len);
int tnl_connect(int fd, const TnlSockaddr* addr, int len);
int tnl_send(int fd, const void* buffer, int len, int flags);
int tnl_recv(int fd, void* buffer, int len, int flags);
int tnl_sendto(int fd, const void* buffer, int len, int flags, const TnlSockaddr* to, int tolen);
int tnl_recvfrom(int fd, void* buffer, int len, int flags, TnlSockaddr* from, int* fromlen);
int tnl_select(int nfds, TnlFdSet* readfds, TnlFdSet* writefds, TnlFdSet* errorfds,
               const TnlTimeval* timeout);
int tnl_close(int fd);
int tnl_ioctl(int fd, unsigned long request, uint32_t* value);
int tnl_setsockopt(int fd, int level, int name, const void* value, int len);
const char* tnl_strerror(int code);
// The error of the calling thread's last failed call (an errno value).
int tnl_errno(void);

}  // extern "C"
