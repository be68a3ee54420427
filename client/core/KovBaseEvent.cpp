#include "client/core/KovBaseEvent.h"

KovBaseEvent::KovBaseEvent(qint32 msgId, qint32 seqId, const QByteArray& body, bool result)
    : eLum::KovEvent(kBaseEventType), m_iMsgId(msgId), m_iSeqId(seqId), m_body(body), m_bResult(result)
{
    // The payload is the event's own: a deep copy, never a view on the poster's buffer.
    m_body.detach();
}

KovBaseEvent::~KovBaseEvent() = default;

eLum::KovEvent* KovBaseEvent::Clone() const
{
    return new KovBaseEvent(m_iMsgId, m_iSeqId, m_body, m_bResult);
}
