// A record's byte form as a QByteArray and back: what the requests, the worker's result events and
// their readers carry between threads.
#pragma once

#include "client/core/MsgHeader.h"

#include <QtCore/QByteArray>

namespace OSE {

// The record's byte form; empty when it could not be made.
template <typename Record>
QByteArray BytesOf(const Record& record)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(record, &bytes, &length);
    const QByteArray out = bytes && length > 0 ? QByteArray(bytes, length) : QByteArray();
    delete[] bytes;
    return out;
}

// The record read from its byte form (fields the bytes do not hold keep their defaults).
template <typename Record>
Record RecordOf(const QByteArray& bytes)
{
    Record record;
    ObjectFromByteStream(bytes.constData(), bytes.size(), &record);
    return record;
}

}  // namespace OSE
