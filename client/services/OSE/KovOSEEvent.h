// The application event that carries one feed-and-settings answer to one receiver object (the
// sync-upload-task query's asker) instead of to the managers. Qt event type 1003; it is not a
// KovBaseEvent, so the managers pass it by.
#pragma once

#include "client/core/KovEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace eLum {

class KovOSEEvent : public KovEvent
{
public:
    static constexpr int kType = 1003;

    // Receiver null; the worker addresses the event with SetTarget.
    KovOSEEvent(qint32 msgId, qint32 seqId, const QByteArray& body, bool result);
    ~KovOSEEvent() override;

    // Every field, the receiver included.
    KovEvent* Clone() const override;

    qint32 GetMsgId() const { return m_iMsgId; }
    qint32 GetSeqId() const { return m_iSeqId; }
    QByteArray GetBody() const { return m_body; }
    bool GetResult() const { return m_bResult; }
    const QString& GetText() const { return m_text; }

private:
    qint32 m_iMsgId;
    qint32 m_iSeqId;
    QByteArray m_body;
    bool m_bResult;
    QString m_text;
};

}  // namespace eLum
