/*
 * Turns a request into one queue item: HeaderBytes makes the header's byte form, and Queue joins
 * header and body and passes them to the worker.
 */
#include "client/services/common/ServiceQueue.h"

#include "client/core/CIMEffectiveManager.h"
#include "client/core/MsgHeader.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace ServiceQueue {

QByteArray HeaderBytes(qint32 msgId, quint32 seqId, qint32 bodyLength)
{
    MsgHeader header;
    header.msgId = static_cast<quint32>(msgId);
    header.seqId = seqId;
    header.bodyLength = static_cast<quint32>(bodyLength);
    char* bytes = nullptr;
    int length = 0;
    MsgHeaderToByteStream(header, &bytes, &length);
    const QByteArray out = bytes && length > 0 ? QByteArray(bytes, length) : QByteArray();
    // The bytes were allocated for this caller and are copied above; delete[] on null does
    // nothing.
    delete[] bytes;
    return out;
}

bool Queue(CIMEffectiveManager& worker, const char* header, qint32 headerLength, const char* body,
           qint32 bodyLength, eLum::ELumObject* receiver, bool countZero)
{
    if (!header || !body || headerLength <= 0 || bodyLength <= 0)
        return false;
    // Added as size_t because the sum may not fit qint32: two lengths of 1500000000 give
    // 3000000000, above the limit of 2147483647, and are refused.
    const size_t joined = static_cast<size_t>(headerLength) + static_cast<size_t>(bodyLength);
    if (joined + 1 > static_cast<size_t>(std::numeric_limits<qint32>::max()))
        return false;
    // The trailing () zeroes the buffer, which supplies the zero byte after the body.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[joined + 1]());
    if (!buffer)
        return false;
    std::memcpy(buffer.get(), header, static_cast<size_t>(headerLength));
    std::memcpy(buffer.get() + headerLength, body, static_cast<size_t>(bodyLength));
    // The queue keeps a copy of its own and frees it after handling.
    const qint32 length = static_cast<qint32>(countZero ? joined + 1 : joined);
    return worker.Message(buffer.get(), length, receiver, true, true);
}

}  // namespace ServiceQueue
