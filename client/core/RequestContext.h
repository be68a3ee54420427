// A pair of numbers that a requester attaches to an upload, a download or an address-book profile
// request and gets back unchanged with the result, so that it can tell why the answer came.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QtGlobal>

struct RequestContext
{
    qint32 type = 0;
    qint32 value = 0;

    bool operator==(const RequestContext& other) const { return type == other.type && value == other.value; }
};

// Two big-endian 32-bit integers: type, then value.
inline QDataStream& operator<<(QDataStream& out, const RequestContext& context)
{
    return out << context.type << context.value;
}

inline QDataStream& operator>>(QDataStream& in, RequestContext& context)
{
    return in >> context.type >> context.value;
}
