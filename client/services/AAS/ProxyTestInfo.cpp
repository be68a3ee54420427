/*
 * Writes and reads the proxy test request as a byte stream; both operators must keep the same
 * field order and types, since the stream carries no field names.
 */
#include "client/services/AAS/ProxyTestInfo.h"

QDataStream& operator<<(QDataStream& out, const ProxyTestInfo& record)
{
    return out << record.timeOut << record.proxyMode << record.server << record.port << record.user
               << record.password;
}

QDataStream& operator>>(QDataStream& in, ProxyTestInfo& record)
{
    return in >> record.timeOut >> record.proxyMode >> record.server >> record.port >> record.user >>
           record.password;
}
