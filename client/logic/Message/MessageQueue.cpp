#include "client/logic/Message/MessageQueue.h"

#include "client/api/MessageCallback.h"
#include "client/api/MessageData.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Message/MessageManager.h"
#include "xml/CXML.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <algorithm>

namespace {

constexpr int kQueueGroupResult = 0x5015;

bool IsUploadedMedia(const CMessage& message)
{
    const int type = message.m_multiMediaInfo.m_eType;
    return type == MultiMedia_Image || type == MultiMedia_Audio || type == MultiMedia_Video;
}

// The message id (and, where the event has one, the success flag) of a transfer event.
bool ReadTransferEvent(const QByteArray& body, QString& msgId, bool* success)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_4_6);
    in >> msgId;
    if (success)
        in >> *success;
    return in.status() == QDataStream::Ok;
}

}  // namespace

MessageQueue::MessageQueue(CMessageMgr* owner) : QObject(nullptr), m_owner(owner)
{
    KovEventMgr::GetInstance()->Attach(this);
}

MessageQueue::~MessageQueue()
{
    KovEventMgr::GetInstance()->Detach(this);
}

bool MessageQueue::Holds(const QString& msgId) const
{
    QMutexLocker locker(&m_lock);
    return m_sent.contains(msgId) || m_resend.contains(msgId);
}

bool MessageQueue::HoldsAny() const
{
    QMutexLocker locker(&m_lock);
    return !m_sent.isEmpty() || !m_resend.isEmpty();
}

int MessageQueue::SendCounted(CMessage& message)
{
    ++message.m_iSendCount;
    const int result = m_owner->SendMessageOut(message);
    QMutexLocker locker(&m_lock);
    m_seqIds.insert(message.m_strMsgID, message.m_strSeqID);
    if (result != 0)
        m_resend.insert(message.m_strMsgID, message);
    else
        m_sent.insert(message.m_strMsgID, message);
    return result;
}

int MessageQueue::OnSendMessage(CMessage& message)
{
    if (message.m_iQueueOrder == 0)
        message.m_iQueueOrder = ++m_taken;
    if (IsUploadedMedia(message))
        message.m_bResendable = false;
    if (message.m_strMsgType == QLatin1String("im-usage")) {
        ++message.m_iSendCount;
        return m_owner->SendMessageOut(message);
    }
    if (m_iNetwork != 0) {
        if (message.m_iSendCount < m_iMaxSend)
            return SendCounted(message);
        OnEmitSendMsgFail(message.m_strMsgID);
        return 0;
    }
    RCS_LOG(2, "MessageQueue::OnSendMessage", "%s", "MessageQueue break sended messages.");
    if (message.m_iSendCount >= m_iMaxSend) {
        OnEmitSendMsgFail(message.m_strMsgID);
        return 0;
    }
    // Sent once anyway, uncounted: the component may still carry it. The parked copy is what
    // ReSend uses when the network is back; it keeps the id this send got, so an acknowledgement
    // of it still takes the message off the queue and a resend goes under the same id.
    const int result = m_owner->SendMessageOut(message);
    QMutexLocker locker(&m_lock);
    m_resend.insert(message.m_strMsgID, message);
    if (!message.m_strSeqID.isEmpty())
        m_seqIds.insert(message.m_strMsgID, message.m_strSeqID);
    return result;
}

void MessageQueue::NetWorkEnabled(int flag)
{
    m_iNetwork = flag;
    if (flag != 0) {
        RCS_LOG(2, "MessageQueue::NetWorkEnabled", "%s", "MessageQueue sends break messages.");
        ReSend();
        // What a previous run stored but never handed on (once per process).
        m_owner->RecoverUnsentMessages();
    }
}

void MessageQueue::CompelSendMessage()
{
    if (m_iNetwork != 0)
        ReSend();
}

void MessageQueue::ReSend()
{
    QMap<QString, CMessage> held;
    {
        QMutexLocker locker(&m_lock);
        held.swap(m_resend);
        for (auto it = m_sent.cbegin(); it != m_sent.cend(); ++it)
            if (it.value().m_bResendable)
                held.insert(it.key(), it.value());
    }
    // In the order the queue first took them, not in the order of their ids: what waited goes
    // out as it was typed.
    QList<CMessage> pending = held.values();
    std::stable_sort(pending.begin(), pending.end(),
                     [](const CMessage& a, const CMessage& b) { return a.m_iQueueOrder < b.m_iQueueOrder; });
    for (CMessage& message : pending) {
        if (IsUploadedMedia(message))
            message.m_bResendable = false;
        if (message.m_iSendCount < m_iMaxSend) {
            SendCounted(message);
        } else {
            {
                QMutexLocker locker(&m_lock);
                m_seqIds.remove(message.m_strMsgID);
            }
            OnEmitSendMsgFail(message.m_strMsgID);
        }
        QThread::msleep(1);
    }
}

void MessageQueue::SetSeqID(const QString& msgId, const QString& seqId)
{
    if (seqId.isEmpty())
        return;  // a refused hand-over: the id of an earlier one stays
    QMutexLocker locker(&m_lock);
    m_seqIds.insert(msgId, seqId);
    // The held copy is what a resend goes from: it goes under this id again.
    for (QMap<QString, CMessage>* held : {&m_sent, &m_resend}) {
        auto it = held->find(msgId);
        if (it != held->end())
            it.value().m_strSeqID = seqId;
    }
}

void MessageQueue::OnEmitSendMsgFail(const QString& msgId)
{
    {
        QMutexLocker locker(&m_lock);
        m_seqIds.remove(msgId);
        m_sent.remove(msgId);
        m_resend.remove(msgId);
    }
    emit SendMsgFail(msgId);
}

void MessageQueue::OnEmitUploadFileFail(const QString& msgId)
{
    {
        QMutexLocker locker(&m_lock);
        m_seqIds.remove(msgId);
        m_sent.remove(msgId);
        m_resend.remove(msgId);
    }
    emit SendUploadFileFail(msgId);
}

void MessageQueue::Retry(CMessage& message)
{
    if (m_iNetwork != 0) {
        OnSendMessage(message);
        return;
    }
    QMutexLocker locker(&m_lock);
    m_resend.insert(message.m_strMsgID, message);
}

void MessageQueue::FailOrRetry(CMessage& message, bool upload)
{
    if (message.m_iSendCount >= m_iMaxSend) {
        if (upload)
            OnEmitUploadFileFail(message.m_strMsgID);
        else
            OnEmitSendMsgFail(message.m_strMsgID);
        return;
    }
    Retry(message);
}

bool MessageQueue::TakeSent(const QString& msgId, CMessage& out)
{
    QMutexLocker locker(&m_lock);
    const bool held = m_sent.contains(msgId);
    m_seqIds.remove(msgId);
    if (held)
        out = m_sent.take(msgId);
    return held;
}

void MessageQueue::OnSendResult(const QString& seqId, const QString& errorCode)
{
    if (seqId.isEmpty())
        return;
    QString msgId;
    CMessage message;
    bool held = false;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_seqIds.cbegin(); it != m_seqIds.cend(); ++it) {
            if (it.value() == seqId) {
                msgId = it.key();
                break;
            }
        }
        if (msgId.isEmpty())
            return;
        m_seqIds.remove(msgId);
        held = m_sent.contains(msgId);
        if (held)
            message = m_sent.take(msgId);
        // A message the server took is never sent again, wherever it waited.
        if (errorCode == QLatin1String("0"))
            m_resend.remove(msgId);
    }
    if (errorCode != QLatin1String("0")) {
        if (held)
            FailOrRetry(message, false);
        return;
    }
    // The copy of its medium that a one-to-many message uploads is kept until the server has
    // taken the message: a refused send goes again from the start and uploads that file again.
    // Each receiver's conversation has a copy of its own.
    if (held && message.m_eType == MessageKind_OneToMore && IsUploadedMedia(message) &&
        QFileInfo::exists(message.m_multiMediaInfo.m_strSrcFile))
        QFile::remove(message.m_multiMediaInfo.m_strSrcFile);
    emit SendMsgSuccess(msgId);
}

void MessageQueue::customEvent(QEvent* event)
{
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    const QByteArray body = base->GetBody();
    switch (base->GetMsgId()) {
        case MESSAGE_EVENT_SEND_RESULT: {
            CXML document(body.constData());
            MessageSendMessageResponse response;
            response.parser(&document);
            OnSendResult(response.m_strId, response.m_strErrorCode);
            break;
        }
        case kQueueGroupResult: {
            CXML document(body.constData());
            GroupMessageSendMessageResponse response;
            response.parser(&document);
            OnSendResult(response.m_strId, response.m_strErrorCode);
            break;
        }
        case MessageQueue_MediaSent: {
            QString msgId;
            bool success = false;
            if (!ReadTransferEvent(body, msgId, &success))
                return;
            CMessage message;
            bool held = false;
            {
                QMutexLocker locker(&m_lock);
                auto it = m_sent.find(msgId);
                held = it != m_sent.end();
                if (held) {
                    message = it.value();
                    it.value().m_bResendable = true;
                }
            }
            if (success) {
                emit SendUploadFileSuccess(msgId);
            } else if (held) {
                // The copy stays in the sent map too; a resend replaces it there.
                FailOrRetry(message, true);
            }
            break;
        }
        case MessageQueue_FrameSent: {
            QString msgId;
            bool success = false;
            if (!ReadTransferEvent(body, msgId, &success) || success)
                return;
            CMessage message;
            if (!TakeSent(msgId, message))
                return;
            message.m_bResendable = true;
            FailOrRetry(message, true);
            break;
        }
        case MessageQueue_ResumeRefused:
        case MessageQueue_ResumeUnknown: {
            QString msgId;
            if (!ReadTransferEvent(body, msgId, nullptr) || msgId.isEmpty())
                return;
            CMessage message;
            if (!TakeSent(msgId, message))
                return;
            FailOrRetry(message, false);
            break;
        }
        default:
            break;
    }
}
