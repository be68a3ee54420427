// The chat file transfer manager MessageManager: the program's front for the person-to-person
// file transfers of the XMPP component's message service (offer, accept, reject and cancel; the
// invitation, accepted, progress and closed notices that come back) and for the unread mail count
// of the signed-in user. The commands are thin wrappers over the message API; the incoming side
// turns application events of the bus into Qt signals. It keeps no transfer state: the session id
// of a transfer is its identity and the chat window tracks the transfers. GUI thread only.
//
// Mail notices that come as chat messages of type "im-em" are believed only from the mail
// service's address ([Domain] MailServiceJID), so a peer cannot raise the new-mail popup.
#pragma once

#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

Q_DECLARE_METATYPE(MessageFileInvite)
Q_DECLARE_METATYPE(MessageFileAcceptedNotify)
Q_DECLARE_METATYPE(MessageCloseFileTransNotify)
Q_DECLARE_METATYPE(MessageFileState)
Q_DECLARE_METATYPE(MessageNtfEMail)
Q_DECLARE_METATYPE(MessageSendFileResultEvent)

class MessageManager : public QObject
{
    Q_OBJECT
public:
    // Sequence id of the unread mail query.
    static constexpr qint32 kUnreadMailSeqId = 1001;
    // Event of the unread mail answer (posted by the authentication worker for code "0" only).
    static constexpr qint32 kUnreadMailEvent = 0x4014;

    // The process-wide manager, made on the first call and kept until the process ends.
    static MessageManager* GetInstance();
    // The program uses GetInstance; a test makes managers of its own. Attached to the event bus
    // for its whole life.
    MessageManager();
    ~MessageManager() override;

    // Offers a file (command 301). While the user is offline nothing goes out and `answer` stays
    // empty; otherwise it holds the component's ret, session id and size, the peer and the path.
    void SendMessageSendFile(MessageSendFile* request, MessageSendFileResultEvent* answer);
    // Commands 302, 303 and 304; dropped while the user is offline.
    void SendMessageAcceptFileTrans(MessageAcceptFileTrans* request);
    void SendMessageRejectFileTrans(MessageRejectFileTrans* request);
    void SendMessageCancelFileTrans(MessageCancelFileTrans* request);

    // Queues the unread mail query: 0 when the user is offline or the query was queued, -1 when it
    // could not be queued.
    int requestUnReadEmailNum();

    // The address mail notices come from: [Domain] MailServiceJID, by default "mailservice" at
    // the XMPP domain.
    static QString MailServiceAddress();
    // The SOAP action of the unread mail query: [Email] CheckUserUnreadMailNumAction.
    static QString UnreadMailSoapAction();

signals:
    // Declared for the windows that connect them; nothing emits these four.
    void signalRecvMessage(MessageRecvdMessage message);
    void signalSendMessageCallBack(MessageSendMessageResponse response);
    void signalRecvMessageReport(MessageRecvReadReport report);
    void signalRecvFileTransInvite(MessageFileInvite invite);
    void signalRecvFileAccepted(MessageFileAcceptedNotify notify);
    void signalRecvCloseFileTrans(MessageCloseFileTransNotify notify);
    void signalRecvFileState(MessageFileState state);
    // The peer (its address) whose further file offers are declined as busy.
    void signalRecvFileOffersDeclined(QString from);
    void signalSendFileResult(MessageSendFileResultEvent result);
    void signalEmailNotify(MessageNtfEMail mail);
    void siganlGetEmailNum(QString& count);

public slots:
    void slotSendAcceptFtRequest(QString sessionId, QString filePath, QString offset);
    void slotSendRejectFtRequest(QString sessionId);
    void slotSendCancelFtRequest(QString sessionId);

protected:
    void customEvent(QEvent* event) override;
};
