#include "client/services/CAB/KovCABEvent.h"

namespace eLum {

KovCABEvent::KovCABEvent(qint32 msgId, qint32 seqId, const QByteArray& body, bool result,
                         ELumObject* receiver)
    : KovEvent(kType),
      m_iMsgId(msgId),
      m_iSeqId(seqId),
      m_body(body),
      m_bResult(result),
      m_pReceiver(receiver)
{
}

KovCABEvent::~KovCABEvent() = default;

KovEvent* KovCABEvent::Clone() const
{
    return new KovCABEvent(m_iMsgId, m_iSeqId, m_body, m_bResult, m_pReceiver);
}

ELumObject* KovCABEvent::GetReceiver() const
{
    return m_pReceiver;
}

}  // namespace eLum
