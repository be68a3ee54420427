// The proxy test request: whether a proxy the user is entering can reach the portal server.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QString>

struct ProxyTestInfo
{
    quint16 timeOut = 30;  // seconds; not read by the worker
    qint32 proxyMode = 1;  // 1 HTTP proxy
    QString server;
    quint32 port = 0;
    QString user;
    QString password;
};

// Byte-stream form, in field order.
QDataStream& operator<<(QDataStream& out, const ProxyTestInfo& record);
QDataStream& operator>>(QDataStream& in, ProxyTestInfo& record);
