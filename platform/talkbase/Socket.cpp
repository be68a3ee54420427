#include "platform/talkbase/Socket.h"

#include <cerrno>

namespace talk_base {

int TranslateErrno(int err)
{
    switch (err) {
        case 0:
            return 0;
        case EINTR:
            return SOCKET_EINTR;
        case EBADF:
            return SOCKET_EBADF;
        case EACCES:
        case EPERM:
            return SOCKET_EACCES;
        case EFAULT:
            return SOCKET_EFAULT;
        case EINVAL:
            return SOCKET_EINVAL;
        case EMFILE:
        case ENFILE:
            return SOCKET_EMFILE;
        case EAGAIN:
            return SOCKET_EWOULDBLOCK;
        case EINPROGRESS:
            return SOCKET_EINPROGRESS;
        case EALREADY:
            return SOCKET_EALREADY;
        case ENOTSOCK:
            return SOCKET_ENOTSOCK;
        case EMSGSIZE:
            return SOCKET_EMSGSIZE;
        case EOPNOTSUPP:
            return SOCKET_EOPNOTSUPP;
        case EADDRINUSE:
            return SOCKET_EADDRINUSE;
        case EADDRNOTAVAIL:
            return SOCKET_EADDRNOTAVAIL;
        case ENETDOWN:
            return SOCKET_ENETDOWN;
        case ENETUNREACH:
            return SOCKET_ENETUNREACH;
        case ENETRESET:
            return SOCKET_ENETRESET;
        case ECONNABORTED:
            return SOCKET_ECONNABORTED;
        case ECONNRESET:
        case EPIPE:  // a send after the peer reset the connection
            return SOCKET_ECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return SOCKET_ENOBUFS;
        case EISCONN:
            return SOCKET_EISCONN;
        case ENOTCONN:
            return SOCKET_ENOTCONN;
        case ESHUTDOWN:
            return SOCKET_ESHUTDOWN;
        case ETIMEDOUT:
            return SOCKET_ETIMEDOUT;
        case ECONNREFUSED:
            return SOCKET_ECONNREFUSED;
        case EHOSTDOWN:
            return SOCKET_EHOSTDOWN;
        case EHOSTUNREACH:
            return SOCKET_EHOSTUNREACH;
        default:
            return err;
    }
}

AsyncSocketAdapter::AsyncSocketAdapter(AsyncSocket* socket) : m_socket(socket)
{
    m_socket->SignalConnectEvent.connect(this, &AsyncSocketAdapter::OnConnectEvent);
    m_socket->SignalReadEvent.connect(this, &AsyncSocketAdapter::OnReadEvent);
    m_socket->SignalWriteEvent.connect(this, &AsyncSocketAdapter::OnWriteEvent);
    m_socket->SignalCloseEvent.connect(this, &AsyncSocketAdapter::OnCloseEvent);
}

AsyncSocketAdapter::~AsyncSocketAdapter()
{
    delete m_socket;
}

}  // namespace talk_base
