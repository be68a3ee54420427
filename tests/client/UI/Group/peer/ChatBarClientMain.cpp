// mirel_chat_bar_client: one account of the local operator in a process of its own with the
// program's wiring, the component, the managers and the real main window, logged in by typing the
// account and the password into the login page; the group tab's chat bars, its create menu, its
// group look-up and the join-request answer windows are then driven over the standard streams by
// the three-account chat-bar test.
//
//   mirel_chat_bar_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "group NAME" (the create menu's "创建群" with the name typed and a category chosen),
//        "groups" (the names of the user's groups), "bars" (the chat-bar rows in order), "create ID,ID..."
//        (the create menu's "创建聊吧" with those friends ticked in the picker), "open ID" (a double click on
//        the chat bar's row), "row ID" (its unread text and the blink phases seen since the row came),
//        "windows ID", "first ID" (the first message the window shows), "say ID TEXT", "close ID", "rename ID
//        NAME", "leave ID", "dissolve ID" (the row's context-menu entries, answered yes), "lookup ID" (the
//        tab's group look-up), "apply ID TEXT" (the looked-up group's join request), "answers" (the open
//        answer windows), "reject USER" (the answer window of the user's request), "shot FILE" (the main
//        window on the chat-bar page), "shotwin ID FILE" (the chat bar's window), "quit"
//   out: "login OK|FAILED text", "panel", "group made|none", "groups NAME,...", "bars ID:NAME,...",
//   "created|no picker", "opened|no row",
//        "row ID unread=TEXT blink=P,P,..." or "row ID none", "windows ID N shown=0|1",
//        "first TEXT", "said", "closed", "chosen 0|1", "lookup", "apply applied|none",
//        "answers N USER...", "rejected|no window", "shot OK|FAILED", and "box TEXT" for every tip
//        and question of the group windows.
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupSessionWidget.h"
#include "client/UI/Group/GroupTreeView.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/SessionListWidget.h"
#include "client/UI/Group/ui_GroupListWidget.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/app/ProgramWiring.h"
#include "client/app/StartupOptions.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/common/TypeAsUser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWebKit/QWebElement>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <cstdio>

namespace {

using KOVXU::KovChatGroupDlg;
using KOVXU::SessionListWidget;

void Say(const QString& line)
{
    std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

QString g_renameTo;

// The group windows' boxes print and agree instead of waiting for a click; the rename dialog
// takes the name the test gave.
class ClientUiServices : public KOVXU::GroupUiServices
{
public:
    int ShowTip(QWidget*, const QString&, const QString& text, int) override
    {
        Say("box " + text);
        return 1;
    }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    void NoteMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    int AskQuestion(QWidget*, const QString&, const QString& text, int) override
    {
        Say("box " + text);
        return 1;
    }
    void ShowToolTip(const QPoint&, const QString&) override {}
    int Exec(QDialog* dialog) override
    {
        if (auto* input = qobject_cast<KOVXU::XInPutDlg*>(dialog)) {
            input->lineEdit->setText(g_renameTo);
            return QDialog::Accepted;
        }
        Say("box " + dialog->windowTitle());
        return QDialog::Accepted;
    }
};

class ClientChatServices : public KOVXU::ForwardingGroupChatServices
{
public:
    bool OpenLocalFile(const QString&) override { return false; }
    void ShowTip(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    bool Ask(QWidget*, const QString&, const QString& text) override
    {
        Say("box " + text);
        return true;
    }
    void ShowToolTip(const QPoint&, const QString&, QWidget*) override {}
    void PopupMenu(QMenu* menu, const QPoint& at, bool) override { menu->popup(at); }
};

QPointer<KOVXU::KovMainWindow> g_window;
// The blink phases each chat bar's row showed, in order, each change once.
QHash<QString, QList<int>> g_phases;

KOVXU::GroupSessionWidget* Frame()
{
    return g_window ? g_window->GrpSenWidget : nullptr;
}

SessionListWidget* Bars()
{
    return Frame() ? Frame()->sessionListWidget() : nullptr;
}

template <typename W>
QList<W*> TopLevels()
{
    QList<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(w))
            found << typed;
    return found;
}

QList<KovChatGroupDlg*> WindowsOf(const QString& groupId)
{
    QList<KovChatGroupDlg*> found;
    for (KovChatGroupDlg* chat : TopLevels<KovChatGroupDlg>())
        if (chat->groupId() == groupId)
            found << chat;
    return found;
}

// Shows the chat-bar page and the row of the chat bar; its centre in the view's viewport.
QPoint RowCentre(const QString& groupId, bool* found)
{
    SessionListWidget* bars = Bars();
    QStandardItem* item = bars ? bars->onFindItem(groupId) : nullptr;
    *found = item != nullptr;
    if (!item)
        return {};
    g_window->toolButtonQunzu->click();
    QTest::mouseClick(Frame()->pushButton_4, Qt::LeftButton);
    QCoreApplication::processEvents();
    bars->treeView()->scrollTo(item->index());
    return bars->treeView()->visualRect(item->index()).center();
}

bool ChooseFromMenu(const QString& groupId, const char* actionName)
{
    bool found = false;
    const QPoint at = RowCentre(groupId, &found);
    if (!found)
        return false;
    SessionListWidget* bars = Bars();
    QTest::mouseClick(bars->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    bars->onSessionTreeViewCustomContextMenuRequested(at);
    QMenu* menu = bars->contextMenu();
    bool chosen = false;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(actionName) && a->isEnabled()) {
            menu->hide();
            a->trigger();
            chosen = true;
            break;
        }
    menu->hide();
    return chosen;
}

QString FirstMessage(KovChatGroupDlg* window)
{
    window->xLeftChatWidget->msgListWidget
        ->flushInserts();  // the page as it is once the event loop comes round
    QWebFrame* frame = window->xLeftChatWidget->msgListWidget->webView->page()->mainFrame();
    const QWebElement first = frame->findFirstElement(QStringLiteral("div[id^=\"msg_\"]:not(#msg_root)"));
    return first.toPlainText().replace(QChar(0xA0), QLatin1Char(' ')).simplified();
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString id = line.section(QLatin1Char(' '), 1, 1);
    const QString rest = line.section(QLatin1Char(' '), 2);
    SessionListWidget* bars = Bars();
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (!bars) {
        Say(QStringLiteral("no tab"));
    } else if (command == QLatin1String("bars")) {
        QStringList rows;
        for (int i = 0; i < bars->model()->rowCount(); ++i)
            rows << bars->model()->item(i)->data(34).toString() + QLatin1Char(':') +
                        bars->model()->item(i)->text();
        Say(QStringLiteral("bars ") + rows.join(QLatin1Char(',')));
    } else if (command == QLatin1String("create")) {
        g_window->toolButtonQunzu->click();
        QTest::mouseClick(Frame()->pButtonCreate, Qt::LeftButton);
        QMenu* menu = Frame()->createMenu();
        menu->hide();
        bars->createAction()->trigger();
        const QList<KOVXU::ChoiceGroupMembers*> pickers = TopLevels<KOVXU::ChoiceGroupMembers>();
        if (pickers.isEmpty()) {
            Say(QStringLiteral("no picker"));
            return;
        }
        KOVXU::ChoiceGroupMembers* picker = pickers.last();
        for (const QString& member : id.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            LinkmanCarItem* row = picker->row(member);
            if (!row) {
                Say(QStringLiteral("no friend %1 among %2")
                        .arg(member, picker->shownIds().join(QLatin1Char(' '))));
                return;
            }
            row->setChecked(true);
        }
        QTest::mouseClick(picker->form().pushButtonOk, Qt::LeftButton);
        Say(QStringLiteral("created"));
    } else if (command == QLatin1String("group")) {
        g_window->toolButtonQunzu->click();
        Frame()->groupListWidget()->form()->actionCreateGroupGroup->trigger();
        KOVXU::CreateFGroupDlg* dialog = nullptr;
        for (KOVXU::CreateFGroupDlg* w : TopLevels<KOVXU::CreateFGroupDlg>())
            if (w->isVisible())
                dialog = w;
        if (!dialog) {
            Say(QStringLiteral("group none"));
            return;
        }
        dialog->nameEdit()->setText(id);
        dialog->categoryBox()->setCurrentIndex(1);
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        Say(QStringLiteral("group made"));
    } else if (command == QLatin1String("groups")) {
        QStringList rows;
        QStandardItem* mine = Frame()->groupListWidget()->model()->item(0);
        for (int i = 0; mine && i < mine->rowCount(); ++i)
            rows << mine->child(i)->text();
        Say(QStringLiteral("groups ") + rows.join(QLatin1Char(',')));
    } else if (command == QLatin1String("open")) {
        bool found = false;
        const QPoint at = RowCentre(id, &found);
        if (found) {
            QTest::mouseClick(bars->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(bars->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        Say(found ? QStringLiteral("opened") : QStringLiteral("no row"));
    } else if (command == QLatin1String("row")) {
        // The user looks at the chat-bar page: its rows blink only while it shows.
        g_window->toolButtonQunzu->click();
        QTest::mouseClick(Frame()->pushButton_4, Qt::LeftButton);
        QStandardItem* item = bars->onFindItem(id);
        QStringList phases;
        for (int p : g_phases.value(id))
            phases << QString::number(p);
        if (!item)
            Say(QStringLiteral("row %1 none").arg(id));
        else
            Say(QStringLiteral("row %1 unread=%2 blink=%3")
                    .arg(id, item->data(35).toString(), phases.join(QLatin1Char(','))));
        if (!qgetenv("GROUP_DEBUG").isEmpty())
            std::fprintf(stderr, "policy %d\n", CGroupMgr::GetInstance()->GetGroupMsgPolicy(id));
    } else if (command == QLatin1String("windows")) {
        const QList<KovChatGroupDlg*> windows = WindowsOf(id);
        bool shown = false;
        for (KovChatGroupDlg* w : windows)
            shown = shown || w->isVisible();
        Say(QStringLiteral("windows %1 %2 shown=%3").arg(id).arg(windows.size()).arg(shown ? 1 : 0));
    } else if (command == QLatin1String("first")) {
        const QList<KovChatGroupDlg*> windows = WindowsOf(id);
        Say(QStringLiteral("first ") + (windows.isEmpty() ? QString() : FirstMessage(windows.first())));
    } else if (command == QLatin1String("say")) {
        const QList<KovChatGroupDlg*> windows = WindowsOf(id);
        if (windows.isEmpty()) {
            Say(QStringLiteral("no window"));
            return;
        }
        mireltest::TypeAsUser(windows.first()->xLeftChatWidget->richTextWidget->textEdit, rest);
        QTest::mouseClick(windows.first()->xLeftChatWidget->richTextWidget->sendMsgToolButton,
                          Qt::LeftButton);
        Say(QStringLiteral("said"));
    } else if (command == QLatin1String("close")) {
        for (KovChatGroupDlg* w : WindowsOf(id))
            w->close();
        Say(QStringLiteral("closed"));
    } else if (command == QLatin1String("rename") || command == QLatin1String("leave") ||
               command == QLatin1String("dissolve")) {
        g_renameTo = rest;
        const char* action = command == QLatin1String("rename")  ? "actionSetTmpGroupName"
                             : command == QLatin1String("leave") ? "actionQuitTmpSeesion"
                                                                 : "actionDeleteTmpSession";
        Say(QStringLiteral("chosen %1").arg(ChooseFromMenu(id, action) ? 1 : 0));
    } else if (command == QLatin1String("lookup")) {
        Frame()->lookupProfile(id);
        Say(QStringLiteral("lookup"));
    } else if (command == QLatin1String("apply")) {
        KOVXU::FGroupDetailsDlg* details = Frame()->lookupWindow(id);
        if (!details) {
            Say(QStringLiteral("apply none"));
            return;
        }
        details->onDialogBottomButtonGroupClicked(0);
        QCoreApplication::processEvents();
        KOVXU::ASkEnterFGeoupDlg* join = nullptr;
        for (KOVXU::ASkEnterFGeoupDlg* w : TopLevels<KOVXU::ASkEnterFGeoupDlg>())
            if (w->groupID() == id && w->isVisible())
                join = w;
        if (!join) {
            Say(QStringLiteral("apply none"));
            return;
        }
        join->textEdit()->setPlainText(rest);
        QTest::mouseClick(join->sendButton(), Qt::LeftButton);
        Say(QStringLiteral("apply applied"));
    } else if (command == QLatin1String("answers")) {
        QStringList who;
        for (KOVXU::AdmReceiveInFGrpDlg* w : TopLevels<KOVXU::AdmReceiveInFGrpDlg>())
            if (w->isVisible())
                who << w->applicantId() + QLatin1Char('@') + w->groupId();
        Say(QStringLiteral("answers %1 %2").arg(who.size()).arg(who.join(QLatin1Char(' '))));
    } else if (command == QLatin1String("reject")) {
        KOVXU::AdmReceiveInFGrpDlg* answer = Frame()->answerWindow(id);
        if (!answer) {
            Say(QStringLiteral("no window"));
            return;
        }
        answer->onClickedDlgBottomButtonGroup(1);
        Say(QStringLiteral("rejected"));
    } else if (command == QLatin1String("shot")) {
        g_window->toolButtonQunzu->click();
        QTest::mouseClick(Frame()->pushButton_4, Qt::LeftButton);
        g_window->raise();
        QTest::qWait(400);  // the page slide ends
        Say(QStringLiteral("shot %1").arg(g_window->grab().save(id) ? "OK" : "FAILED"));
    } else if (command == QLatin1String("shotwin")) {
        const QList<KovChatGroupDlg*> windows = WindowsOf(id);
        const bool saved = !windows.isEmpty() && windows.first()->grab().save(rest);
        Say(QStringLiteral("shot %1").arg(saved ? "OK" : "FAILED"));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_chat_bar_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("XmppDomain"), QStringLiteral("mirel.test"));
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("GroupXmppDomain"),
                      QStringLiteral("@group.mirel.test"));
    LoginManager::SetAutoLoginSuppressed(true);

    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QFile::link(QDir(QCoreApplication::applicationDirPath() + "/../Resources").absolutePath(),
                root + "/Resources");
    app.setQuitOnLastWindowClosed(false);
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    RegisterMessageMetaTypes();
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    char chatlink[XS_IDENTIFIER_SIZE] = {0};
    if (XSInitializeFrame() != 0 || XSCMLoad("chatlink.dll", 0, chatlink) != 0) {
        std::fprintf(stderr, "mirel_chat_bar_client: the component did not load\n");
        return 1;
    }
    KovEventMgr::GetInstance();
    CMessageMgr::GetInstance();
    MessageManager::GetInstance();
    // The program's parts wired as the program wires them; this client's doubles go over some of
    // the windows' services (the chat window's forward to the program's).
    ProgramWiring wiring;
    ClientUiServices uiServices;
    KOVXU::GroupUiServices::Install(&uiServices);
    ClientChatServices chatServices;
    KOVXU::GroupChatWindowServices::setInstance(&chatServices);
    int code = 0;
    {
        KOVXU::KovMainWindow window;
        g_window = &window;
        wiring.MainWindowMade();
        window.show();
        QObject::connect(
            LoginManager::GetInstance(), &LoginManager::SigLoginResult,
            [](E_Login_Result result, const QString& text) {
                Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
            });
        if (!qgetenv("GROUP_DEBUG").isEmpty()) {
            QObject::connect(CMessageMgr::GetInstance(), &CMessageMgr::Signal_RecvMessage,
                             [](const CMessage& m) {
                                 std::fprintf(stderr, "message kind %d group %s policy %d\n", m.m_eType,
                                              qPrintable(m.GetPeerGroupID()), m.m_iGroupPolicy);
                             });
            QObject::connect(CGroupMgr::GetInstance(), &CGroupMgr::Signal_GroupConfigUpdate,
                             [](const CGroupDetail& d) {
                                 std::fprintf(stderr, "configupdate %s %s\n", qPrintable(d.m_strGroupID),
                                              qPrintable(d.m_strGroupName));
                             });
        }
        // Every change of a row's blink phase, as the painter would see it.
        QStandardItemModel* model = window.GrpSenWidget->sessionListWidget()->model();
        QObject::connect(model, &QStandardItemModel::itemChanged, [](QStandardItem* item) {
            QList<int>& seen = g_phases[item->data(34).toString()];
            const QVariant phase = item->data(50);
            if (phase.isValid() && (seen.isEmpty() || seen.last() != phase.toInt()))
                seen << phase.toInt();
        });
        QTimer::singleShot(0, [&window, argv] {
            QTest::keyClicks(window.accountEditor, QString::fromLocal8Bit(argv[4]));
            QTest::keyClicks(window.PasswordlineEdit->lineEdit(), QString::fromLocal8Bit(argv[5]));
            QTest::mouseClick(window.LoginPushButton, Qt::LeftButton);
        });
        QTimer panelWatch;
        QObject::connect(&panelWatch, &QTimer::timeout, [&window, &panelWatch] {
            if (window.CurrentPage() == KOVXU::KovMainWindow::kMainPanel) {
                panelWatch.stop();
                Say(QStringLiteral("panel"));
            }
        });
        panelWatch.start(100);
        const mireltest::CommandReader commands([](const QString& line) { Run(line); });
        code = app.exec();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KovChatGroupDlg*>(w))
                delete w;
        LoginManager::GetInstance()->Logout();
        LoginManager::GetInstance()->StopClients();
    }
    KOVXU::GroupChatWindowServices::setInstance(nullptr);
    KOVXU::GroupUiServices::Install(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
