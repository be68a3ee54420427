// The application event that carries one address-book result to one receiver object (a person or
// stranger object) instead of to the managers. Qt event type 1001; it is not a KovBaseEvent,
// although its first four fields are the same, so the managers pass it by.
#pragma once

#include "client/core/KovEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace eLum {

class KovCABEvent : public KovEvent
{
public:
    static constexpr int kType = 1001;

    // The receiver is not owned; the payload is the result record's byte-stream form.
    KovCABEvent(qint32 msgId, qint32 seqId, const QByteArray& body, bool result, ELumObject* receiver);
    ~KovCABEvent() override;

    // Same message id, sequence id, payload, result and receiver; the text starts empty again.
    KovEvent* Clone() const override;
    virtual ELumObject* GetReceiver() const;

    qint32 GetMsgId() const { return m_iMsgId; }
    qint32 GetSeqId() const { return m_iSeqId; }
    QByteArray GetBody() const { return m_body; }
    bool GetResult() const { return m_bResult; }
    const QString& GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }

private:
    qint32 m_iMsgId;
    qint32 m_iSeqId;
    QByteArray m_body;
    bool m_bResult;
    QString m_text;
    ELumObject* m_pReceiver;
};

}  // namespace eLum
