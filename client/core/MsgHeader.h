// Byte forms of the requests that travel from the service APIs to the worker threads and of the
// results that travel back inside application events. Every request starts with a MsgHeader (three
// big-endian 32-bit numbers); a record becomes bytes through its own QDataStream operators. Streams
// are always Qt_4_6, big-endian, so the forms do not change with the Qt library.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QtGlobal>

#include <cstring>
#include <new>

struct MsgHeader
{
    quint32 msgId = 0;
    quint32 seqId = 0;
    quint32 bodyLength = 0;  // bytes of the body that follows the header
};

QDataStream& operator<<(QDataStream& out, const MsgHeader& header);
QDataStream& operator>>(QDataStream& in, MsgHeader& header);

// The stream version of every byte form in the program.
constexpr int kByteStreamVersion = QDataStream::Qt_4_6;

// Writes the header's 12 bytes into a new[] array the caller frees with delete[]; returns 0.
int MsgHeaderToByteStream(const MsgHeader& header, char** out, int* outLength);

// Reads a header from the first bytes; fields past the end of short input stay 0. Returns 0.
int MsgHeaderFromByteStream(const char* data, int length, MsgHeader* out);

// Serialised size of a header (12), computed once.
int GetMsgHeaderSize();

// Writes `record` with its operator<< into a new[] array of the written size plus one zero byte;
// *outLength is the written size without that byte. The caller frees with delete[]. Returns 0.
template <typename T>
int ObjectToByteStream(const T& record, char** out, int* outLength)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(kByteStreamVersion);
        stream << record;
    }
    const int size = bytes.size();
    char* buffer = new char[static_cast<size_t>(size) + 1];
    std::memset(buffer, 0, static_cast<size_t>(size) + 1);
    if (size > 0)
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(size));
    *out = buffer;
    *outLength = size;
    return 0;
}

// Fills `record` from the bytes with its operator>>; bytes after the record are ignored. Returns 0.
template <typename T>
int ObjectFromByteStream(const char* data, int length, T* record)
{
    QByteArray bytes;
    if (data && length > 0)
        bytes = QByteArray(data, length);
    QDataStream stream(bytes);
    stream.setVersion(kByteStreamVersion);
    stream >> *record;
    return 0;
}

// A worker request in one new[] allocation: the header (with the body length), the body and one
// zero byte. *outLength counts the zero byte when `withTrailingZero` is set (the authentication and
// feed-and-settings queues take it), else header and body only. The caller frees with delete[].
// Returns 0, or -1 for a negative body length or a missing body.
int BuildRequestBuffer(quint32 msgId, quint32 seqId, const char* body, int bodyLength, bool withTrailingZero,
                       char** out, int* outLength);
