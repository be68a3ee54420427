/*
 * Holds the shared part of the abstract socket: its callbacks, its user object, the last connect
 * error and a text read built on the virtual Recv and RecvFrom. The On... methods pass an event to
 * the matching callback, with the socket as argument, and do nothing when none is set.
 */
#include "runtime/VelkKit/FSocket.h"

#include <cstring>

namespace VelkKit {

FSocket::FSocket()
    : m_pfnSocketInComming(nullptr),
      m_pfnSocketConnected(nullptr),
      m_pfnReadable(nullptr),
      m_pfnWriteable(nullptr),
      m_pExtendObject(nullptr),
      m_eProtocol(0),
      m_nConnectedErr(0)
{
}

FSocket::FSocket(const FSocket& other)
    : m_pfnSocketInComming(other.m_pfnSocketInComming.load()),
      m_pfnSocketConnected(other.m_pfnSocketConnected.load()),
      m_pfnReadable(other.m_pfnReadable.load()),
      m_pfnWriteable(other.m_pfnWriteable.load()),
      m_pExtendObject(other.m_pExtendObject),
      m_eProtocol(other.m_eProtocol),
      m_nConnectedErr(other.m_nConnectedErr)
{
}

FSocket& FSocket::operator=(const FSocket& other)
{
    m_pfnSocketInComming = other.m_pfnSocketInComming.load();
    m_pfnSocketConnected = other.m_pfnSocketConnected.load();
    m_pfnReadable = other.m_pfnReadable.load();
    m_pfnWriteable = other.m_pfnWriteable.load();
    m_pExtendObject = other.m_pExtendObject;
    m_eProtocol = other.m_eProtocol;
    m_nConnectedErr = other.m_nConnectedErr;
    return *this;
}

FSocket::~FSocket()
{
    m_pExtendObject = nullptr;
}

FSocket* FSocket::Create(tagFSocketProtocol)
{
    return nullptr;
}

int FSocket::Close(FSocket*)
{
    return 0;
}

std::string FSocket::GetStreamString()
{
    std::string address;
    uint16_t port = 0;
    // Goes through the virtual overload, so overriding that one changes both forms; the sender's
    // address and port are dropped here.
    return GetStreamString(address, port);
}

std::string FSocket::GetStreamString(std::string& address, uint16_t& port)
{
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    int got = m_eProtocol == 1 ? RecvFrom(buffer, sizeof buffer, address, port) : Recv(buffer, sizeof buffer);
    if (got <= 0)
        return std::string();
    if (got > int(sizeof buffer))
        got = sizeof buffer;
    // The count bounds the scan, so a full buffer without a zero byte is fine: 5 bytes "ab\0cd"
    // give "ab".
    return std::string(buffer, strnlen(buffer, size_t(got)));
}

void FSocket::OnSocketInComming()
{
    // One load serves both the test and the call; with two, another thread could clear the pointer
    // in between and null would be called.
    if (PFN_FSOCKET_EVENT callback = m_pfnSocketInComming.load())
        callback(this);
}

void FSocket::OnSocketConnected()
{
    if (PFN_FSOCKET_EVENT callback = m_pfnSocketConnected.load())
        callback(this);
}

void FSocket::OnReadable()
{
    if (PFN_FSOCKET_EVENT callback = m_pfnReadable.load())
        callback(this);
}

void FSocket::OnWriteable()
{
    if (PFN_FSOCKET_EVENT callback = m_pfnWriteable.load())
        callback(this);
}

void FSocket::SetConnectedErr(int error)
{
    m_nConnectedErr = error;
}

int FSocket::GetConnectedErr()
{
    return m_nConnectedErr;
}

}  // namespace VelkKit
