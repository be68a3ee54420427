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
    return std::string(buffer, strnlen(buffer, size_t(got)));
}

void FSocket::OnSocketInComming()
{
    if (m_pfnSocketInComming)
        m_pfnSocketInComming(this);
}

void FSocket::OnSocketConnected()
{
    if (m_pfnSocketConnected)
        m_pfnSocketConnected(this);
}

void FSocket::OnReadable()
{
    if (m_pfnReadable)
        m_pfnReadable(this);
}

void FSocket::OnWriteable()
{
    if (m_pfnWriteable)
        m_pfnWriteable(this);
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
