#include "client/core/MsgHeader.h"

#include <atomic>

QDataStream& operator<<(QDataStream& out, const MsgHeader& header)
{
    return out << header.msgId << header.seqId << header.bodyLength;
}

QDataStream& operator>>(QDataStream& in, MsgHeader& header)
{
    return in >> header.msgId >> header.seqId >> header.bodyLength;
}

int MsgHeaderToByteStream(const MsgHeader& header, char** out, int* outLength)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(kByteStreamVersion);
        stream << header;
    }
    char* buffer = new char[static_cast<size_t>(bytes.size())];
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    *out = buffer;
    *outLength = bytes.size();
    return 0;
}

int MsgHeaderFromByteStream(const char* data, int length, MsgHeader* out)
{
    *out = MsgHeader();
    QByteArray bytes;
    if (data && length > 0)
        bytes = QByteArray(data, length);
    QDataStream stream(bytes);
    stream.setVersion(kByteStreamVersion);
    // Read field by field: a short input leaves the fields it does not reach at 0.
    quint32 value = 0;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return 0;
    out->msgId = value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return 0;
    out->seqId = value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return 0;
    out->bodyLength = value;
    return 0;
}

int GetMsgHeaderSize()
{
    // Both threads of a first concurrent call compute the same value.
    static std::atomic<int> cached{0};
    int size = cached.load(std::memory_order_relaxed);
    if (size == 0) {
        char* bytes = nullptr;
        MsgHeaderToByteStream(MsgHeader(), &bytes, &size);
        delete[] bytes;
        cached.store(size, std::memory_order_relaxed);
    }
    return size;
}

int BuildRequestBuffer(quint32 msgId, quint32 seqId, const char* body, int bodyLength, bool withTrailingZero,
                       char** out, int* outLength)
{
    if (bodyLength < 0 || (bodyLength > 0 && !body))
        return -1;
    MsgHeader header;
    header.msgId = msgId;
    header.seqId = seqId;
    header.bodyLength = static_cast<quint32>(bodyLength);
    char* head = nullptr;
    int headLength = 0;
    MsgHeaderToByteStream(header, &head, &headLength);
    const size_t total = static_cast<size_t>(headLength) + static_cast<size_t>(bodyLength) + 1;
    char* buffer = new char[total];
    std::memset(buffer, 0, total);
    std::memcpy(buffer, head, static_cast<size_t>(headLength));
    delete[] head;
    if (bodyLength > 0)
        std::memcpy(buffer + headLength, body, static_cast<size_t>(bodyLength));
    *out = buffer;
    *outLength = headLength + bodyLength + (withTrailingZero ? 1 : 0);
    return 0;
}
