// mirel_media_client: one account of the local operator with the program's login road, the
// message manager with the upload and download services behind it, and the chat file transfer
// manager, in a process of its own (each holds one login), driven over its standard streams by
// the two-account media tests.
//
//   mirel_media_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
// ROOT is a private folder (program folder ROOT/bin with its conf/config.ini, user data ROOT/data).
//   in:  "picture PEER PATH MSGID": sends the picture to PEER;
//        "offer PEER PATH": offers the file to PEER (at the peer's bare address);
//        "accept SESSION PATH": takes an offered file into PATH;
//        "row PEER MSGID": the stored message;
//        "quit"
//   out: "login OK|FAILED text"; "offer RET SESSION"; "row MSGID STATUS URL SIZE FILE" (a dash for
//        a message that is not stored); and per signal "status MSGID S", "upload MSGID RESULT",
//        "shown MSGID NEW OK FILE", "invite SESSION SIZE NAME", "accepted SESSION OFFSET",
//        "closed SESSION CODE REASON".
#include "client/core/DirectoryLayout.h"
#include "client/core/RcsClientApp.h"
#include "client/db/DBMessage.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/MessageMediaTransfers.h"
#include "client/logic/Transfer/UploadService.h"
#include "platform/win/Registry.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Environment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return CUser::GetInstance()->GetUserID(); }
};

// The account's answers with the transfer services behind the media; every peer counts as a
// friend (the friend logic is not part of this client).
class MediaServices : public UserMessageServices
{
public:
    bool IsFriend(const QString&) const override { return true; }
    int UploadMessageFile(const QString& path, int kind, CMessage* message, const QString& transferId,
                          int number) override
    {
        return UploadMessageMedia(path, kind, message, transferId, number);
    }
    int DownloadFile(qint32 type, const QString& url, const QString& path, const TransferContext& context,
                     const QString& transferId, qint32 number) override
    {
        return DownloadMessageMedia(type, url, path, context, transferId, number);
    }
};

class MediaLoginServices : public DefaultLoginServices
{
public:
    void InitCurrentUser(const QString& sysId, const QString& userId, const QString& token, int show) override
    {
        DefaultLoginServices::InitCurrentUser(sysId, userId, token, show);
        static MediaServices services;
        MessageManagerServices::Set(&services);
    }
    bool ShutDownHost() override { return true; }
};

QString Jid(const QString& account)
{
    return account + QStringLiteral("@mirel.test/pc");
}

void Run(const QStringList& words)
{
    const QString command = words.value(0);
    if (command == QLatin1String("picture")) {
        MessageSendMsgRequest request;
        request.m_strFrom = CUser::GetInstance()->GetUserID();
        request.m_strTo = words.value(1);
        request.m_strType = QStringLiteral("chat");
        request.m_strImage = words.value(2);
        request.m_strMsgId = words.value(3);
        CMessageMgr::GetInstance()->SendOneToOneMessage(request);
    } else if (command == QLatin1String("offer")) {
        MessageSendFile offer;
        offer.m_strFrom = Jid(CUser::GetInstance()->GetUserID());
        offer.m_strTo = words.value(1) + QStringLiteral("@mirel.test");
        offer.m_strFile = words.value(2);
        MessageSendFileResultEvent answer;
        MessageManager::GetInstance()->SendMessageSendFile(&offer, &answer);
        Say(QStringLiteral("offer %1 %2").arg(answer.m_strRet, answer.m_strSessionId));
    } else if (command == QLatin1String("accept")) {
        MessageManager::GetInstance()->slotSendAcceptFtRequest(words.value(1), words.value(2),
                                                               QStringLiteral("0"));
    } else if (command == QLatin1String("row")) {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), words.value(1), words.value(2), row);
        if (row.msgID.isEmpty()) {
            Say(QStringLiteral("row -"));
            return;
        }
        CMessage message;
        message.ConvertFromDB(row);
        const CMultiMediaInfo& media = message.m_multiMediaInfo;
        Say(QStringLiteral("row %1 %2 %3 %4 %5")
                .arg(row.msgID)
                .arg(row.msgStatus)
                .arg(media.m_strUrl, media.m_strFileSize, CMessage::GetMsgMultiMediaFilePath(media)));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_media_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;

    QCoreApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    RegisterMessageMetaTypes();
    RegisterTransferMetaTypes();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;

    static Environment environment;
    MessageEnvironment::Set(&environment);
    CUploadService::GetInstance();
    CDownloadService::GetInstance();
    CMessageMgr* messages = CMessageMgr::GetInstance();
    MessageManager* files = MessageManager::GetInstance();
    QObject::connect(messages, &CMessageMgr::Signal_MessageStatus, [](const CMessage& m, MessageStatus s) {
        Say(QStringLiteral("status %1 %2").arg(m.m_strMsgID).arg(s));
    });
    QObject::connect(messages, &CMessageMgr::Signal_MessageMultiMediaFileUploadEvent,
                     [](const CMessage& m, UploadFileResult r, bool) {
                         Say(QStringLiteral("upload %1 %2").arg(m.m_strMsgID).arg(r));
                     });
    QObject::connect(messages, &CMessageMgr::Signal_RecvMessage, [](const CMessage& m) {
        Say(QStringLiteral("shown %1 %2 %3 %4")
                .arg(m.m_strMsgID)
                .arg(m.m_bNewArrival ? 1 : 0)
                .arg(m.m_multiMediaInfo.m_bDownloadOk ? 1 : 0)
                .arg(m.m_multiMediaInfo.m_strSrcFile));
    });
    QObject::connect(files, &MessageManager::signalRecvFileTransInvite, [](const MessageFileInvite& i) {
        Say(QStringLiteral("invite %1 %2 %3").arg(i.m_strSessionId, i.m_strFileSize, i.m_strFileName));
    });
    QObject::connect(files, &MessageManager::signalRecvFileAccepted, [](const MessageFileAcceptedNotify& n) {
        Say(QStringLiteral("accepted %1 %2").arg(n.m_strSessionId, n.m_strOffset));
    });
    QObject::connect(
        files, &MessageManager::signalRecvCloseFileTrans, [](const MessageCloseFileTransNotify& n) {
            Say(QStringLiteral("closed %1 %2 %3").arg(n.m_strSessionId, n.m_strStatusCode, n.m_strReason));
        });

    MediaLoginServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands(
        [](const QString& line) { Run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts)); });
    const int code = app.exec();
    chatlink.Stop();
    return code;
}
