// mirel_group_chat_client: one account of the local operator in a process of its own with the
// program's login road, the component, the group and message managers, the media transfers and a
// real group chat window on one group, driven over its standard streams by the three-account group
// chat test. The client is the window's opener: it leaves and dissolves the group when the window
// asks, closes the window when that succeeded or the group was dissolved, and passes member
// changes and received messages of the group to the open window.
//
//   mirel_group_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD GROUP
//
//   in:  "type TEXT" (typed into the input box), "send" (the send button), "picture PATH" (the
//        picture as the input panel's attachment), "has TEXT" (the view shows TEXT), "from NAME TEXT"
//        (a message of the view shows both the sender name NAME and TEXT), "first" (the text of the
//        view's first message), "scripted" (whether anything of a peer's text ran or became markup),
//        "held" (the messages held back for the group while its window is closed), "close", "open", "policy
//        N" (the input panel's policy menu, entry N), "leave" and "dissolve" (the group-settings menu's
//        entries), "panel" (the member panel's ids and the count label), "shot FILE", "quit"
//   out: "login OK|FAILED text", "ready" when the window's view has loaded, "recv BODY" for each
//        received message of the group, "picture SHA256" for each received picture once its file is
//        in, "status N ID" for each own message the message manager reports, "has 0|1",
//        "from 0|1", "first TEXT", "scripted 0|1", "held N", "closed", "opened", "policy-changed N
//        stored=N", "left", "dissolved", "window-closed notice=TEXT" when the group's dissolution
//        closed the window, "memberquit USER", "panel IDS label=TEXT", "shot OK|FAILED", "box TEXT".
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/RcsClientApp.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/MessageMediaTransfers.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/common/TypeAsUser.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

class ClientServices : public DefaultLoginServices
{
public:
    bool ShutDownHost() override { return true; }
};

class UserEnvironment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return CUser::GetInstance()->GetUserID(); }
};

// The program's window services with menus that stay in the process's hands and boxes that
// print instead of waiting.
class ClientGroupServices : public KOVXU::ForwardingGroupChatServices
{
public:
    int SendGroupMessage(const QString& localId, const QString& groupId, const QString& text,
                         const CMultiMediaInfo& media) override
    {
        const int result = ForwardingGroupChatServices::SendGroupMessage(localId, groupId, text, media);
        Say(QStringLiteral("sending %1 %2").arg(localId).arg(result));
        return result;
    }
    bool OpenLocalFile(const QString&) override { return false; }
    void ShowTip(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    bool Ask(QWidget*, const QString&, const QString& text) override
    {
        Say("box " + text);
        return true;
    }
    void ShowToolTip(const QPoint&, const QString& text, QWidget*) override { Say("box " + text); }
    // Menus open without their own event loop; the test chooses the entry.
    void PopupMenu(QMenu* menu, const QPoint& at, bool) override { menu->popup(at); }
};

// With GROUP_DEBUG set: the group and message events as the bus delivers them, on stderr.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (base && !qgetenv("GROUP_DEBUG").isEmpty())
            std::fprintf(stderr, "event 0x%x %s\n", base->GetMsgId(), base->GetBody().constData());
    }
};

QString g_group;
QPointer<KOVXU::KovChatGroupDlg> g_window;
// What the main window holds back for the group while its window is closed.
QList<CMessage> g_held;

QWebFrame* Frame()
{
    g_window->xLeftChatWidget->msgListWidget
        ->flushInserts();  // the page as it is once the event loop comes round
    return g_window->xLeftChatWidget->msgListWidget->webView->page()->mainFrame();
}

QString ShownText()
{
    return Frame()->toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
}

// Opens the window on the group as the group list does for a fixed group.
void OpenWindow()
{
    if (g_window)
        return;
    auto* window = new KOVXU::KovChatGroupDlg(nullptr);
    g_window = window;
    QObject::connect(window->xLeftChatWidget, &KOVXU::MsgChatWidget::signalLoadFinished,
                     [] { Say("ready"); });
    CGroup group(g_group);
    window->setChatIdAndType(g_group, 1);
    window->setChatID(g_group);
    if (CGroupMgr::GetInstance()->GetGroupSummary(g_group).m_nAffiliation == 4)
        window->showAddMemberButton(false);
    window->setPreassignMode(false);
    window->setFGroupID(g_group);
    const CGroupDetail detail = group.GetDetail();
    window->setChatInfo({g_group, group.GetGroupName(), detail.m_strLogoPath, detail.m_strBulletin});
    window->updateMsgPolicyIcon(detail);
    // The opener leaves and dissolves; the window only asks.
    QObject::connect(window, &KOVXU::KovChatGroupDlg::signalMemberDrogOutFGrpFromDlg,
                     [](const QString& groupId) { CGroup(groupId).Request_QuitGroup(); });
    QObject::connect(window, &KOVXU::KovChatGroupDlg::signalAdmDeleteFGrpFromDlg, [](const QString& groupId) {
        CGroup(groupId).Request_DeleteGroup(QStringLiteral("done"));
    });
    QObject::connect(CGroupMgr::GetInstance(), &CGroupMgr::Response_GetGroupMember, window,
                     &KOVXU::KovChatGroupDlg::slotRefreshfromDisplayName);
    // The window asks for the held-back messages once its view has loaded; they are read then.
    QObject::connect(window, &KOVXU::KovChatGroupDlg::signalGroupGetBlockedMsg,
                     [](const QString& groupId, QList<CMessage>& messages) {
                         if (groupId != g_group)
                             return;
                         messages = g_held;
                         g_held.clear();
                         CGroup::SetMsgRecvFlag(groupId);
                     });
    window->show();
}

void CloseWindow()
{
    if (g_window)
        g_window->close();
}

// Chooses a menu entry as a click does.
bool Choose(QMenu* menu, const char* objectName)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(objectName) && action->isEnabled()) {
            menu->hide();
            action->trigger();
            return true;
        }
    menu->hide();
    return false;
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    }
    if (command == QLatin1String("open")) {
        OpenWindow();
        Say(QStringLiteral("opened"));
        return;
    }
    if (command == QLatin1String("held")) {
        Say(QStringLiteral("held %1").arg(g_held.size()));
        return;
    }
    if (!g_window) {
        Say(QStringLiteral("no window"));
        return;
    }
    KOVXU::KovChatGroupDlg* w = g_window;
    if (command == QLatin1String("type")) {
        mireltest::TypeAsUser(w->xLeftChatWidget->richTextWidget->textEdit, rest);
        Say(QStringLiteral("typed"));
    } else if (command == QLatin1String("send")) {
        QTest::mouseClick(w->xLeftChatWidget->richTextWidget->sendMsgToolButton, Qt::LeftButton);
        Say(QStringLiteral("sent"));
    } else if (command == QLatin1String("picture")) {
        w->xLeftChatWidget->richTextWidget->insertPicture(rest);
        Say(QStringLiteral("attached"));
    } else if (command == QLatin1String("has")) {
        Say(QStringLiteral("has %1").arg(ShownText().contains(rest) ? 1 : 0));
    } else if (command == QLatin1String("from")) {
        const QString name = rest.section(QLatin1Char(' '), 0, 0);
        const QString text = rest.section(QLatin1Char(' '), 1);
        bool found = false;
        for (const QWebElement& block : Frame()->findAllElements(QStringLiteral("div[id^=\"msg_\"]"))) {
            const QString shown = block.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
            if (block.attribute(QStringLiteral("id")) != QLatin1String("msg_root") && shown.contains(name) &&
                shown.contains(text))
                found = true;
        }
        Say(QStringLiteral("from %1").arg(found ? 1 : 0));
    } else if (command == QLatin1String("first")) {
        const QWebElement first =
            Frame()->findFirstElement(QStringLiteral("div[id^=\"msg_\"]:not(#msg_root)"));
        Say(QStringLiteral("first ") +
            first.toPlainText().replace(QChar(0xA0), QLatin1Char(' ')).simplified());
    } else if (command == QLatin1String("scripted")) {
        const bool ran =
            Frame()->evaluateJavaScript(QStringLiteral("typeof window.pwned !== 'undefined'")).toBool();
        const int markup =
            Frame()
                ->evaluateJavaScript(QStringLiteral("document.getElementById('msg_root')."
                                                    "querySelectorAll('script,[onerror],b').length"))
                .toInt();
        Say(QStringLiteral("scripted %1").arg(ran || markup > 0 ? 1 : 0));
    } else if (command == QLatin1String("close")) {
        CloseWindow();
        Say(QStringLiteral("closed"));
    } else if (command == QLatin1String("policy")) {
        w->onmsgSetButtonClicked();
        const QList<QAction*> entries = w->policyActions();
        const int n = rest.toInt();
        if (n >= 1 && n <= entries.size())
            Choose(w->msgPolicyMenu(), entries.at(n - 1)->objectName().toLatin1().constData());
        Say(QStringLiteral("chosen"));
    } else if (command == QLatin1String("leave") || command == QLatin1String("dissolve")) {
        // The title bar's group-settings button, then the entry.
        w->onClickTitleBarFunctionButton(1, g_group);
        const bool chosen =
            Choose(w->settingsMenu(), command == QLatin1String("leave") ? "actionDropOutFGrpFromDlg"
                                                                        : "actionDeleteFGrpFromDlg");
        Say(QStringLiteral("chosen %1").arg(chosen ? 1 : 0));
    } else if (command == QLatin1String("panel")) {
        QStandardItemModel* model = w->FGroupListWidget->memberModel();
        QStringList ids;
        for (int i = 0; i < model->rowCount(); ++i)
            ids << model->item(i)->data(Qt::UserRole + 1).toString();
        ids.sort();
        Say(QStringLiteral("panel %1 label=%2")
                .arg(ids.join(QLatin1Char(',')), w->FGroupMemberNumberLabel->text()));
    } else if (command == QLatin1String("shot")) {
        w->raise();
        QCoreApplication::processEvents();
        Say(QStringLiteral("shot %1").arg(w->grab().save(rest) ? "OK" : "FAILED"));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: mirel_group_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD GROUP\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("XmppDomain"), QStringLiteral("mirel.test"));
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("GroupXmppDomain"),
                      QStringLiteral("@group.mirel.test"));
    g_group = QString::fromLocal8Bit(argv[6]);

    QApplication app(argc, argv);

    QDir::setCurrent(QCoreApplication::applicationDirPath());
    app.setQuitOnLastWindowClosed(false);
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    RegisterMessageMetaTypes();
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    char chatlink[XS_IDENTIFIER_SIZE] = {0};
    if (XSInitializeFrame() != 0 || XSCMLoad("chatlink.dll", 0, chatlink) != 0) {
        std::fprintf(stderr, "mirel_group_chat_client: the component did not load\n");
        return 1;
    }
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    UserEnvironment environment;
    MessageEnvironment::Set(&environment);
    // The program's own services for every window, once the client's parts are up as the
    // program's are when it wires them; this client installs its doubles over some.
    ProgramWindowServices programServices;
    UserMessageServices::SetTransferHooks(&UploadMessageMedia, &DownloadMessageMedia);
    // Group messages are sent and taken for the groups the group manager knows, as the program wires it.
    UserMessageServices::SetGroupHooks(
        [](const QString& groupId) { return CGroupMgr::GetInstance()->IsGroupExist(groupId); },
        [](const QString& groupId) { return CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId); });
    QObject::connect(
        CMessageMgr::GetInstance(),
        qOverload<DownloadProgressData>(&CMessageMgr::Signal_MultiMediaMessageDownloadingEvent),
        [](const DownloadProgressData& progress) { MediaProgressRegistry::GetInstance()->Update(progress); });
    SetCurrentUserIdSource([] { return CUser::GetInstance()->GetUserID(); });
    ClientGroupServices services;
    KOVXU::GroupChatWindowServices::setInstance(&services);

    // The main window's part: each received message of the group goes to its open window.
    CMessageMgr* messages = CMessageMgr::GetInstance();
    QObject::connect(messages, &CMessageMgr::Signal_RecvMessage, [](const CMessage& message) {
        if (message.GetPeerGroupID() != g_group)
            return;
        const CMultiMediaInfo& media = message.m_multiMediaInfo;
        if (media.m_eType == MultiMedia_Image && !message.m_bNewArrival) {
            QFile file(CMessage::GetMsgMultiMediaFilePath(media));
            if (file.open(QIODevice::ReadOnly))
                Say(QStringLiteral("picture ") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
        } else if (message.m_bNewArrival) {
            Say(QStringLiteral("recv ") + message.m_strBody);
        }
        if (g_window)
            g_window->appendMessage(message);
        else if (!message.m_bNewArrival || message.m_multiMediaInfo.m_eType == MultiMedia_None)
            g_held.append(message);
    });
    QObject::connect(messages, &CMessageMgr::Signal_MessageStatus,
                     [](const CMessage& message, MessageStatus status) {
                         Say(QStringLiteral("status %1 %2").arg(status).arg(message.m_strMsgID));
                     });

    // The group list's part: membership changes reach the window; leaving and dissolution close it.
    CGroupMgr* groups = CGroupMgr::GetInstance();
    QObject::connect(groups, &CGroupMgr::Response_GetGroupList, [] {
        static bool opened = false;
        if (opened)
            return;
        opened = true;
        Say(QStringLiteral("mgr-list ok"));
        OpenWindow();
    });
    QObject::connect(groups, &CGroupMgr::Signal_MsgPolicyChange, [](const CGroupDetail& group) {
        if (group.m_strGroupID == g_group)
            Say(QStringLiteral("policy-changed %1 stored=%2")
                    .arg(group.m_nMsgPolicy)
                    .arg(CGroupMgr::GetInstance()->GetGroupMsgPolicy(g_group)));
    });
    QObject::connect(groups, &CGroupMgr::Response_QuitGroup,
                     [](const CGroupSummary&, const QString& error, const QString& groupId) {
                         if (groupId != g_group || !error.isEmpty())
                             return;
                         CloseWindow();
                         Say(QStringLiteral("left"));
                     });
    QObject::connect(groups, &CGroupMgr::Response_DeleteGroup,
                     [](const QString& error, const CGroupSummary& group) {
                         if (group.m_strGroupID != g_group || !error.isNull())
                             return;
                         CloseWindow();
                         Say(QStringLiteral("dissolved"));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Deled_Group,
                     [](const CGroupSummary& group, const QString&, const QString& reason) {
                         if (group.m_strGroupID != g_group)
                             return;
                         // The group list closes the window; the message box's entry says why.
                         const bool open = !g_window.isNull();
                         CloseWindow();
                         if (open)
                             Say(QStringLiteral("window-closed notice=") +
                                 QString::fromUtf8(group.m_nGroupType == 3 ? "聊吧解散通知" : "群解散通知") +
                                 QStringLiteral(" ") + reason);
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Member_Quit,
                     [](const CGroupDetail& group, const CGroupMemberDetail& member) {
                         if (group.m_strGroupID != g_group)
                             return;
                         if (g_window)
                             g_window->removeMember(member.m_strUserID);
                         Say(QStringLiteral("memberquit ") + member.m_strUserID);
                     });

    ClientServices login;
    LoginManager manager(&login);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    delete g_window.data();
    manager.StopClients();
    UserMessageServices::SetGroupHooks(nullptr, nullptr);
    UserMessageServices::SetTransferHooks(nullptr, nullptr);
    KOVXU::GroupChatWindowServices::setInstance(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
