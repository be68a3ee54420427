#include "client/services/OSE/KovOSEEvent.h"

namespace eLum {

KovOSEEvent::KovOSEEvent(qint32 msgId, qint32 seqId, const QByteArray& body, bool result)
    : KovEvent(kType), m_iMsgId(msgId), m_iSeqId(seqId), m_body(body), m_bResult(result)
{
}

KovOSEEvent::~KovOSEEvent() = default;

KovEvent* KovOSEEvent::Clone() const
{
    auto* copy = new KovOSEEvent(m_iMsgId, m_iSeqId, m_body, m_bResult);
    copy->m_text = m_text;
    copy->SetTarget(GetTarget());
    return copy;
}

}  // namespace eLum
