// The plain application event (Qt event type 1000): message id, sequence id, payload bytes and a
// result flag. Workers, component callbacks and transfer tasks post it to the event bus; every
// receiver reads the message id and handles the ids it knows.
#pragma once

#include "client/core/KovEvent.h"

#include <QtCore/QByteArray>

class KovBaseEvent : public eLum::KovEvent
{
public:
    KovBaseEvent(qint32 msgId, qint32 seqId, const QByteArray& body = QByteArray(), bool result = true);
    ~KovBaseEvent() override;

    // Copies the four fields; the target object is not copied.
    eLum::KovEvent* Clone() const override;

    qint32 GetMsgId() const { return m_iMsgId; }
    qint32 GetSeqId() const { return m_iSeqId; }
    // A copy of the payload (a notification document's text or a record's byte-stream form).
    QByteArray GetBody() const { return m_body; }
    bool GetResult() const { return m_bResult; }

private:
    qint32 m_iMsgId;
    qint32 m_iSeqId;
    QByteArray m_body;
    bool m_bResult;
};
