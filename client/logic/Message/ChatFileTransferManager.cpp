/*
 * Passes file transfer commands to the message API and turns events from the bus into Qt signals.
 * Outgoing calls first check that the user is online; the slots only pack their arguments into a
 * request and go through the same send methods. Incoming events reach customEvent, which picks a
 * parser by message id and emits the parsed result. The unread mail count takes both ways: the
 * query is queued here and its answer returns later as an event.
 */
#include "client/logic/Message/ChatFileTransferManager.h"

#include "client/api/MessageApi.h"
#include "client/api/MessageCallback.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/struGetUnReadEmail.h"
#include "xml/CXML.h"

#include <QtCore/QDataStream>

namespace {

constexpr int kCommandSeqId = 1001;

// True means the caller must give up; the log line then carries the caller's name, passed in as
// text.
bool Offline(const char* function)
{
    if (!MessageManagerServices::Get().IsOffline())
        return false;
    RCS_LOG(1, function, "%s", "User is unavailable!");
    return true;
}

// The bare address of a JID: without the resource, in lower case.
QString BareJid(const QString& jid)
{
    // "Mail@Host/pc" becomes "mail@host", so neither the resource nor the letter case affects a
    // comparison.
    return jid.section(QLatin1Char('/'), 0, 0).trimmed().toLower();
}

}  // namespace

MessageManager* MessageManager::GetInstance()
{
    static MessageManager instance;
    return &instance;
}

MessageManager::MessageManager()
{
    // Attaching is what lets bus events reach customEvent; the destructor must undo it so that the
    // bus keeps no pointer to a dead object.
    KovEventMgr::GetInstance()->Attach(this);
}

MessageManager::~MessageManager()
{
    KovEventMgr::GetInstance()->Detach(this);
}

QString MessageManager::MailServiceAddress()
{
    // The default is built from the XMPP domain at each call, so the result follows the current
    // configuration.
    return ReadConfigString(QStringLiteral("Domain"), QStringLiteral("MailServiceJID"),
                            QStringLiteral("mailservice") + GetAtXmppDomain());
}

QString MessageManager::UnreadMailSoapAction()
{
    return ReadConfigString(QStringLiteral("Email"), QStringLiteral("CheckUserUnreadMailNumAction"),
                            struGetUnReadEmail::DefaultSoapAction());
}

void MessageManager::SendMessageSendFile(MessageSendFile* request, MessageSendFileResultEvent* answer)
{
    // A null request returns before the offline test and so leaves no log line. On both early
    // returns the answer is left untouched, so the caller has to pass it in a known state.
    if (!request || Offline("MessageManager::SendMessageSendFile"))
        return;
    Message_SendFile(kCommandSeqId, *request, answer);
}

void MessageManager::SendMessageAcceptFileTrans(MessageAcceptFileTrans* request)
{
    if (!request || Offline("MessageManager::SendMessageAcceptFileTrans"))
        return;
    Message_AcceptFileTrans(kCommandSeqId, *request);
}

void MessageManager::SendMessageRejectFileTrans(MessageRejectFileTrans* request)
{
    if (!request || Offline("MessageManager::SendMessageRejectFileTrans"))
        return;
    Message_RejectFileTrans(kCommandSeqId, *request);
}

void MessageManager::SendMessageCancelFileTrans(MessageCancelFileTrans* request)
{
    if (!request || Offline("MessageManager::SendMessageCancelFileTrans"))
        return;
    Message_CancelFileTrans(kCommandSeqId, *request);
}

void MessageManager::slotSendAcceptFtRequest(QString sessionId, QString filePath, QString offset)
{
    // The request lives on the stack only for this call. The null and offline checks are left to
    // the send method, so the slot gives its sender no sign that a request was dropped.
    MessageAcceptFileTrans request;
    request.m_strSessionId = sessionId;
    request.m_strFileName = filePath;
    request.m_strOffset = offset;
    SendMessageAcceptFileTrans(&request);
}

void MessageManager::slotSendRejectFtRequest(QString sessionId)
{
    MessageRejectFileTrans request;
    request.m_strSessionId = sessionId;
    SendMessageRejectFileTrans(&request);
}

void MessageManager::slotSendCancelFtRequest(QString sessionId)
{
    MessageCancelFileTrans request;
    request.m_strSessionId = sessionId;
    SendMessageCancelFileTrans(&request);
}

// Only starts the query; the count arrives later through kUnreadMailEvent and siganlGetEmailNum. A
// result of 0 therefore does not promise an answer, since it is also returned while offline.
int MessageManager::requestUnReadEmailNum()
{
    if (Offline("MessageManager::requestUnReadEmailNum"))
        return 0;
    struGetUnReadEmail request;
    request.timeOut = 1000;
    request.zorvId = KovAuthMgr::GetInstance().GetUserId();
    request.token = KovAuthMgr::GetInstance().GetToken();
    request.mailUrl = UrlConfigMap::GetEmailUrl();
    request.port = QStringLiteral("80");
    request.soapAction = UnreadMailSoapAction();
    // Any nonzero result of the queueing call is folded into -1, so callers need to test for one
    // failure value only.
    return GetUnReadEmailNumFunc(kUnreadMailSeqId, &request) == 0 ? 0 : -1;
}

void MessageManager::customEvent(QEvent* event)
{
    // Custom events of other classes give null here and are ignored.
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    // The local copy keeps the bytes alive while the documents below are built from its raw
    // pointer.
    const QByteArray body = base->GetBody();
    switch (base->GetMsgId()) {
        case MESSAGE_EVENT_RECV_MESSAGE: {
            CXML document(body.constData());
            MessageRecvdMessage received;
            received.parser(&document);
            // Other chat messages end here without a signal, before the sender is looked at.
            if (received.m_strType != QLatin1String("im-em"))
                break;
            // Both sides are reduced to the bare address, because the sender may carry a resource
            // and the configured value may differ in case. Comparing the raw texts would drop
            // genuine notices.
            if (BareJid(received.m_strFrom) != BareJid(MailServiceAddress())) {
                RCS_LOG(1, "MessageManager::customEvent", "%s",
                        "A mail notice not from the mail service is dropped");
                break;
            }
            MessageNtfEMail mail;
            mail.m_strFrom = received.m_strFrom;
            mail.m_strTo = received.m_strTo;
            mail.m_strBody = received.m_strBody;
            emit signalEmailNotify(mail);
            break;
        }
        case MESSAGE_EVENT_FILE_ACCEPTED: {
            CXML document(body.constData());
            MessageFileAcceptedNotify notify;
            notify.parser(&document);
            emit signalRecvFileAccepted(notify);
            break;
        }
        case MESSAGE_EVENT_FILE_STATE: {
            CXML document(body.constData());
            MessageFileState state;
            state.parser(&document);
            emit signalRecvFileState(state);
            break;
        }
        case MESSAGE_EVENT_FILE_INVITE: {
            CXML document(body.constData());
            MessageFileInvite invite;
            invite.parser(&document);
            emit signalRecvFileTransInvite(invite);
            break;
        }
        case MESSAGE_EVENT_FILE_CLOSED: {
            CXML document(body.constData());
            MessageCloseFileTransNotify notify;
            notify.parser(&document);
            emit signalRecvCloseFileTrans(notify);
            break;
        }
        case MESSAGE_EVENT_FILE_DECLINED: {
            CXML document(body.constData());
            MessageFileOffersDeclined declined;
            declined.parser(&document);
            emit signalRecvFileOffersDeclined(declined.m_strFrom);
            break;
        }
        case MESSAGE_EVENT_EMAIL: {
            CXML document(body.constData());
            MessageNtfEMail mail;
            mail.parser(&document);
            emit signalEmailNotify(mail);
            break;
        }
        case kUnreadMailEvent: {
            QDataStream in(body);
            // The version must be set before reading and match the one the answer was written
            // with, or the fields may be decoded wrongly.
            in.setVersion(kByteStreamVersion);
            struGetUnReadEmailRes answer;
            in >> answer;
            // A body that is empty or cut short leaves the stream in an error state; no signal
            // goes out, so listeners keep the count they had.
            if (in.status() != QDataStream::Ok)
                break;
            // The signal takes a non-const reference, which a temporary cannot bind to, hence the
            // named copy. A directly connected slot could change it without touching the answer.
            QString count = answer.parameter;
            emit siganlGetEmailNum(count);
            break;
        }
        default:
            break;
    }
}
