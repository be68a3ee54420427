// Helpers of the address-book record tests: byte-stream round trips and golden stream bytes.
#pragma once

#include "client/core/MsgHeader.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>

template <typename T>
QByteArray BytesOf(const T& record)
{
    char* data = nullptr;
    int length = 0;
    ObjectToByteStream(record, &data, &length);
    QByteArray bytes(data, length);
    delete[] data;
    return bytes;
}

template <typename T>
T FromBytes(const QByteArray& bytes)
{
    T record;
    ObjectFromByteStream(bytes.constData(), bytes.size(), &record);
    return record;
}

template <typename T>
T RoundTrip(const T& record)
{
    return FromBytes<T>(BytesOf(record));
}

// The stream of the given values written one after another, as the golden form of a record.
template <typename... Values>
QByteArray StreamOf(const Values&... values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kByteStreamVersion);
    (void)std::initializer_list<int>{((out << values), 0)...};
    return bytes;
}
