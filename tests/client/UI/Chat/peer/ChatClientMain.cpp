// mirel_chat_client: one account of the local operator in a process of its own with the
// program's login road, current user, friend and message managers and a real one-to-one chat
// window for one peer, driven over its standard streams by the two-process chat test.
//
//   mirel_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD PEER
//
// ROOT is a private folder (program folder ROOT/bin with its conf/config.ini, user data ROOT/data).
//   in:  "type TEXT" (typed into the window's input box), "send" (a click on the send button),
//        "has TEXT" (whether the message view shows TEXT), "scripted" (whether anything of a
//        peer's text ran or became markup in the page), "shot FILE" (the window as a picture),
//        "peerstatus" (the friend manager's status of the peer), "offer PATH" (a file offered through the
//        window), "accept" (a click on the accept button of the first row of the file page), "files" (the
//        files of the receive folder), "quit"
//   out: "login OK|FAILED text", "ready" once the friends are known and the window has loaded,
//        "recv BODY" for each received message of the peer, "status N" for each status the message
//        manager reports, "has 0|1", "scripted 0|1", "shot OK|FAILED", "peerstatus N", "offered N" (offers
//        under way), "invite NAME" for each invitation of the peer, "accepting PATH|none", "ftaccepted ID",
//        "ftclosed ID CODE" for each closed transfer, "files NAME|NAME..." (sorted).
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/app/StartupOptions.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "platform/win/Registry.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The own user id of the message records: the current user's.
class UserEnvironment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return CUser::GetInstance()->GetUserID(); }
};

QPointer<KOVXU::KovChatDlg> g_window;

// With CHAT_DEBUG set: the send results and received messages as the bus delivers them.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (base && (base->GetMsgId() == 0x4003 || base->GetMsgId() == 0x4007))
            Say(QStringLiteral("event 0x%1 ").arg(base->GetMsgId(), 0, 16) +
                QString::fromUtf8(base->GetBody()).replace(QLatin1Char(10), QLatin1Char(32)));
    }
};

QWebFrame* Frame()
{
    return g_window->msgWidget->msgListWidget->webView->page()->mainFrame();
}

// Types text as a user does: printable ASCII as key presses, everything else as the committed
// text of an input method (how Chinese reaches a text box).
void Type(QWidget* box, const QString& text)
{
    box->setFocus();
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &commit);
        }
    }
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    }
    if (!g_window) {
        Say(QStringLiteral("no window"));
        return;
    }
    if (command == QLatin1String("type")) {
        Type(g_window->msgWidget->richTextWidget->textEdit, rest);
        Say(QStringLiteral("typed"));
    } else if (command == QLatin1String("send")) {
        QTest::mouseClick(g_window->msgWidget->richTextWidget->sendMsgToolButton, Qt::LeftButton);
        Say(QStringLiteral("sent"));
    } else if (command == QLatin1String("has")) {
        // Blanks of message bodies are shown as no-break spaces.
        const QString shown = Frame()->toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
        Say(QStringLiteral("has %1").arg(shown.contains(rest) ? 1 : 0));
    } else if (command == QLatin1String("scripted")) {
        const bool ran =
            Frame()->evaluateJavaScript(QStringLiteral("typeof window.pwned !== 'undefined'")).toBool();
        const int markup =
            Frame()
                ->evaluateJavaScript(QStringLiteral("document.getElementById('msg_root').querySelectorAll("
                                                    "'script,[onerror],[onload],[onclick],b').length"))
                .toInt();
        Say(QStringLiteral("scripted %1").arg(ran || markup > 0 ? 1 : 0));
    } else if (command == QLatin1String("peerstatus")) {
        Say(QStringLiteral("peerstatus %1")
                .arg(CFriendMgr::GetInstance()->GetFriendSummaryInfo(g_window->target()).GetStatus()));
    } else if (command == QLatin1String("offer")) {
        g_window->slotfileTransferRequested({rest});
        // A refused offer says why: the end of the page's text.
        const int running = g_window->runningOffers();
        Say(QStringLiteral("offered %1").arg(running) +
            (running ? QString() : QStringLiteral(" ") + Frame()->toPlainText().right(80).simplified()));
    } else if (command == QLatin1String("accept")) {
        const QStringList keys = g_window->fileTsTab->keys();
        KOVXU::FileTsItem* row = keys.isEmpty() ? nullptr : g_window->fileTsTab->item(keys.first());
        if (!row) {
            Say(QStringLiteral("accepting none"));
            return;
        }
        QTest::mouseClick(row->bt_accept, Qt::LeftButton);
        Say(QStringLiteral("accepting ") + g_window->ftRecvPaths().value(keys.first()));
    } else if (command == QLatin1String("files")) {
        const QDir folder(KOVXU::ChatWindowServices::instance()->FileReceiveFolder());
        Say(QStringLiteral("files ") + folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'));
    } else if (command == QLatin1String("shot")) {
        g_window->raise();
        QCoreApplication::processEvents();
        Say(QStringLiteral("shot %1").arg(g_window->grab().save(rest) ? "OK" : "FAILED"));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: mirel_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD PEER\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test"))
        return 1;

    QApplication app(argc, argv);
    // The program's working folder is its own folder, so "../Resources/" is the built resource tree.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    RegisterMessageMetaTypes();
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    BusWatch watch;
    if (qEnvironmentVariableIsSet("CHAT_DEBUG"))
        KovEventMgr::GetInstance()->Attach(&watch);
    UserEnvironment environment;
    MessageEnvironment::Set(&environment);

    const QString peer = QString::fromLocal8Bit(argv[6]);
    CMessageMgr* messages = CMessageMgr::GetInstance();
    QObject::connect(messages, &CMessageMgr::Signal_RecvMessage, [peer](const CMessage& message) {
        if (message.GetPeerUserID() != peer || !g_window)
            return;
        Say(QStringLiteral("recv ") + message.m_strBody);
        g_window->appendRecvMessage(message, g_window->displayName());
    });
    QObject::connect(messages, &CMessageMgr::Signal_MessageStatus,
                     [](const CMessage& message, MessageStatus status) {
                         Say(QStringLiteral("status %1 %2 %3")
                                 .arg(status)
                                 .arg(message.m_toMessagePartner.GetUserID(), message.m_strMsgID));
                     });

    // The file transfers of the peer reach the window, as the friends list routes them.
    MessageManager* transfers = MessageManager::GetInstance();
    QObject::connect(transfers, &MessageManager::signalRecvFileTransInvite,
                     [](const MessageFileInvite& invite) {
                         if (!g_window)
                             return;
                         Say(QStringLiteral("invite ") + invite.m_strFileName);
                         g_window->appendFileTSWidget(invite);
                     });
    QObject::connect(transfers, &MessageManager::signalRecvFileAccepted,
                     [](const MessageFileAcceptedNotify& notify) {
                         if (!g_window)
                             return;
                         Say(QStringLiteral("ftaccepted ") + notify.m_strSessionId);
                         g_window->RecvFtAcceptedNotify(notify);
                     });
    QObject::connect(transfers, &MessageManager::signalRecvFileState, [](const MessageFileState& state) {
        if (g_window)
            g_window->RecvFtStateNotify(state);
    });
    QObject::connect(
        transfers, &MessageManager::signalRecvCloseFileTrans, [](const MessageCloseFileTransNotify& notify) {
            if (!g_window)
                return;
            g_window->RecvFtCloseNotify(notify);
            Say(QStringLiteral("ftclosed %1 %2").arg(notify.m_strSessionId, notify.m_strStatusCode));
        });

    auto openWindow = [peer] {
        if (g_window)
            return;
        g_window = new KOVXU::KovChatDlg(nullptr);
        QObject::connect(g_window->msgWidget, &KOVXU::MsgChatWidget::signalLoadFinished,
                         [] { Say("ready"); });
        const QString name = peer.left(1).toUpper() + peer.mid(1);
        g_window->setTitleData({peer, QString(), name, QStringLiteral("Mirel")});
        // The peer is online, as its presence would tell the friend manager and the window.
        CFriendMgr::GetInstance()->SetFriendShowStatus(peer, 7);
        g_window->setPrecenceStatus(QStringLiteral("7"));
        g_window->show();
    };
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, openWindow);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QObject::connect(friends, &CFriendMgr::signalFriendListChanged, openWindow);

    LoginManager* manager = LoginManager::GetInstance();
    QObject::connect(manager, &LoginManager::SigLoginResult, [&](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
        if (result != E_LOGIN_SUCCESS)
            return;
        // Received files go to the client's own folder (the user's FileTransferPath setting).
        KovSetting::GetInstance()->SetStringValue(QStringLiteral("FileTransferPath"), root + "/recv",
                                                  KovSetting::kUserScope);
        // The friends of the account, as the program's start-up wires the friend manager in.
        friends->Init(CUser::GetInstance()->GetSysID());
        friends->ReqToGetFriendsList();
        fallback.start(15000);
    });
    const qint32 show = 7;
    const QString account = QString::fromLocal8Bit(argv[4]);
    const QString password = QString::fromLocal8Bit(argv[5]);
    manager->Login(account, password, &show);
    // A login whose first request the operator never answered (it can come while the operator's
    // servers are still starting) is cancelled and asked again, every 20 s.
    bool answered = false;
    QObject::connect(manager, &LoginManager::SigLoginResult, [&answered] { answered = true; });
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (answered) {
            retry.stop();
            return;
        }
        manager->CancleLogin();
        manager->Login(account, password, &show);
    });
    retry.start(20000);

    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    if (g_window)
        g_window->ForceClose();
    chatlink.Stop();
    return code;
}
