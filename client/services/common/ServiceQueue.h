// How the service APIs hand a request to their worker: a MsgHeader {message id, sequence id, body
// length} in front of the body, joined into one buffer with a zero byte after it, queued as a copy.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class CIMEffectiveManager;

namespace eLum {
class ELumObject;
}

namespace ServiceQueue {

// The byte form of the header; empty when it could not be made.
QByteArray HeaderBytes(qint32 msgId, quint32 seqId, qint32 bodyLength);

// Queues header, body and the zero byte (counted in the item's length when `countZero` is set)
// with the receiver the answer is addressed to (or none). False for missing parts or when the
// worker's queue refused the item (full).
bool Queue(CIMEffectiveManager& worker, const char* header, qint32 headerLength, const char* body,
           qint32 bodyLength, eLum::ELumObject* receiver, bool countZero);

}  // namespace ServiceQueue
