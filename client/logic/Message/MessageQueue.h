// The send queue of the message manager: every message the manager sends passes through it and is
// held until the XMPP component reports its result. A failed send, media upload or resumed upload
// is sent again, at once while the client is online, otherwise when the network comes back; after
// 5 counted attempts the message is given up and the manager is told. Results arrive as events of
// the application event bus. The maps live in memory only: the messages themselves are in the
// message tables, from which the manager picks up what a previous run left unsent.
//
// All calls come on the GUI thread; the maps are guarded anyway, and the lock is never held
// across a send or a signal.
#pragma once

#include "client/logic/Message/CMessage.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

class CMessageMgr;

// Event ids the queue takes besides the send results (0x4003 one-to-one, 0x5015 group): a
// message's media was uploaded and the message handed on or not (0x7007), its video frame was
// uploaded or not (0x7008), a resumable upload could not be resumed (0xB018, 0xB019).
enum MessageQueueEvent : int {
    MessageQueue_MediaSent = 0x7007,
    MessageQueue_FrameSent = 0x7008,
    MessageQueue_ResumeRefused = 0xB018,
    MessageQueue_ResumeUnknown = 0xB019,
};

class MessageQueue : public QObject
{
    Q_OBJECT
public:
    explicit MessageQueue(CMessageMgr* owner);
    ~MessageQueue() override;

    // The entry of every send: the result of the manager's SendMessageOut (0 or -1), or 0 when
    // the message was given up or parked without a counted send.
    int OnSendMessage(CMessage& message);
    // 1 while the client is online; a change to online sends what waits.
    void NetWorkEnabled(int flag);
    // Sends what waits when online.
    void CompelSendMessage();
    // Sends the resend map and the resendable messages of the sent map again, in the order the
    // queue first took them; each goes under the XMPP id of its first send.
    void ReSend();
    // Records the XMPP id of a message handed on outside the queue's own call (an empty one, of
    // a refused hand-over, leaves the earlier id).
    void SetSeqID(const QString& msgId, const QString& seqId);
    // Drop the message from every map, then tell the manager.
    void OnEmitSendMsgFail(const QString& msgId);
    void OnEmitUploadFileFail(const QString& msgId);

    int IsNetworkEnabled() const { return m_iNetwork; }
    // Whether the queue holds the message (waiting for a result or for a resend).
    bool Holds(const QString& msgId) const;
    // Whether the queue holds any message.
    bool HoldsAny() const;

signals:
    void SendMsgFail(const QString& msgId);
    void SendMsgSuccess(const QString& msgId);
    void SendUploadFileFail(const QString& msgId);
    void SendUploadFileSuccess(const QString& msgId);

protected:
    void customEvent(QEvent* event) override;

private:
    // One counted attempt: SendMessageOut, then the message goes into the sent map (0) or the
    // resend map (failure) with its XMPP id recorded.
    int SendCounted(CMessage& message);
    // A held message failed again: sent at once when online, else parked.
    void Retry(CMessage& message);
    // A held message failed: given up after the maximum, else retried.
    void FailOrRetry(CMessage& message, bool upload);
    // Takes the message out of the sent map and the XMPP id map; false when it was not held.
    bool TakeSent(const QString& msgId, CMessage& out);
    void OnSendResult(const QString& seqId, const QString& errorCode);

    CMessageMgr* m_owner;
    int m_iNetwork = 0;
    QMap<QString, QString> m_seqIds;
    QMap<QString, CMessage> m_sent;
    QMap<QString, CMessage> m_resend;
    int m_iMaxSend = 5;
    quint64 m_taken = 0;  // messages taken so far (their m_iQueueOrder)
    mutable QMutex m_lock;
};
