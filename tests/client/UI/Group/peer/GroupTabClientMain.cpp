// mirel_group_tab_client: one account of the local operator in a process of its own with the
// program's wiring, the component, the managers and the real main window, logged in by typing the
// account and the password into the login page; the group tab is then driven over the standard
// streams by the three-account group tab test.
//
//   mirel_group_tab_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "rows" (the tab's fixed groups in order), "tree" (the enterprise branch), "row ID" (one group's
//   row), "open ID" (a double
//        click on the group's row), "windows ID" (how many chat windows of the group exist and
//        whether one is shown), "close ID" (closes the group's window), "say ID TEXT" (typed into
//        the group's window and sent), "menu ID" (the row's context menu entries), "leave ID" and
//        "dissolve ID" (the row's context-menu entries, answered yes), "shot FILE" (the main window
//        on the group tab), "quit"
//   out: "login OK|FAILED text", "panel" once the main panel shows, "rows ID:NAME,...", "tree ID[ID ...]
//   ...",
//        "row ID unread=TEXT blink=N" or "row ID none", "opened", "windows ID N shown=0|1",
//        "closed", "said", "menu ID TEXT|TEXT...", "chosen 0|1", "shot OK|FAILED", "box TEXT" for
//        every tip and question of the group windows (the rich text as the box shows it),
//        "memberquit GROUP USER" when the group manager tells of a member who left.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/GroupTreeView.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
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
#include "client/logic/Panel/SessionPanelServices.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/common/TypeAsUser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cstdio>

namespace {

using KOVXU::GroupListWidget;
using KOVXU::KovChatGroupDlg;

void Say(const QString& line)
{
    std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

QString BoxText(QDialog* dialog)
{
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("linklabel")))
        return label->text();
    return dialog->windowTitle();
}

// The group windows' boxes print and agree instead of waiting for a click.
class ClientUiServices : public KOVXU::GroupUiServices
{
public:
    int ShowTip(QWidget*, const QString&, const QString& text, int) override
    {
        Say("box " + text);
        return 1;
    }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    int AskQuestion(QWidget*, const QString&, const QString& text, int) override
    {
        Say("box " + text);
        return 1;
    }
    void ShowToolTip(const QPoint&, const QString&) override {}
    int Exec(QDialog* dialog) override
    {
        Say("box " + BoxText(dialog));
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
    // Menus open without their own event loop; the test chooses the entry.
    void PopupMenu(QMenu* menu, const QPoint& at, bool) override { menu->popup(at); }
};

QPointer<KOVXU::KovMainWindow> g_window;

GroupListWidget* Tab()
{
    return g_window ? g_window->fixedGroupList : nullptr;
}

QList<KovChatGroupDlg*> WindowsOf(const QString& groupId)
{
    QList<KovChatGroupDlg*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* chat = qobject_cast<KovChatGroupDlg*>(w))
            if (chat->groupId() == groupId)
                found << chat;
    return found;
}

// Shows the group tab and the row of the group; its centre in the view's viewport.
QPoint RowCentre(const QString& groupId, bool* found)
{
    GroupListWidget* tab = Tab();
    QStandardItem* item = tab ? tab->FindGroupItem(groupId) : nullptr;
    *found = item != nullptr;
    if (!item)
        return {};
    g_window->toolButtonQunzu->click();
    QCoreApplication::processEvents();
    tab->treeView()->scrollTo(item->index());
    return tab->treeView()->visualRect(item->index()).center();
}

// The enterprise branch as nested text: id[children], placeholders left out.
QString TreeShape(QStandardItem* node)
{
    QStringList parts;
    for (int i = 0; node && i < node->rowCount(); ++i) {
        QStandardItem* row = node->child(i);
        const QString id = row->data(KOVXU::kRoleGroupId).toString();
        if (id == QLatin1String("10000test"))
            continue;
        const QString inner = TreeShape(row);
        parts << (inner.isEmpty() ? id : id + QLatin1Char('[') + inner + QLatin1Char(']'));
    }
    return parts.join(QLatin1Char(' '));
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString id = line.section(QLatin1Char(' '), 1, 1);
    const QString rest = line.section(QLatin1Char(' '), 2);
    GroupListWidget* tab = Tab();
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (!tab) {
        Say(QStringLiteral("no tab"));
    } else if (command == QLatin1String("rows")) {
        QStringList rows;
        QStandardItem* mine = tab->model()->item(0);
        for (int i = 0; mine && i < mine->rowCount(); ++i)
            rows << mine->child(i)->data(KOVXU::kRoleGroupId).toString() + QLatin1Char(':') +
                        mine->child(i)->text();
        Say(QStringLiteral("rows ") + rows.join(QLatin1Char(',')));
    } else if (command == QLatin1String("tree")) {
        Say(QStringLiteral("tree ") + TreeShape(tab->model()->item(1)));
    } else if (command == QLatin1String("row")) {
        QStandardItem* item = tab->FindGroupItem(id);
        if (!item)
            Say(QStringLiteral("row %1 none").arg(id));
        else
            Say(QStringLiteral("row %1 unread=%2 blinking=%3")
                    .arg(id, item->data(KOVXU::kRoleUnread).toString())
                    .arg(tab->flickerList().contains(id) ? 1 : 0));
    } else if (command == QLatin1String("open")) {
        bool found = false;
        const QPoint at = RowCentre(id, &found);
        if (found) {
            QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        Say(found ? QStringLiteral("opened") : QStringLiteral("no row"));
    } else if (command == QLatin1String("windows")) {
        const QList<KovChatGroupDlg*> windows = WindowsOf(id);
        bool shown = false;
        for (KovChatGroupDlg* w : windows)
            shown = shown || w->isVisible();
        Say(QStringLiteral("windows %1 %2 shown=%3").arg(id).arg(windows.size()).arg(shown ? 1 : 0));
    } else if (command == QLatin1String("close")) {
        for (KovChatGroupDlg* w : WindowsOf(id))
            w->close();
        Say(QStringLiteral("closed"));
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
    } else if (command == QLatin1String("menu") || command == QLatin1String("leave") ||
               command == QLatin1String("dissolve")) {
        bool found = false;
        const QPoint at = RowCentre(id, &found);
        if (!found) {
            Say(QStringLiteral("no row"));
            return;
        }
        QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        tab->onTreeViewCustomContextMenuRequested(at);
        QMenu* menu = tab->contextMenu();
        if (command == QLatin1String("menu")) {
            QStringList texts;
            for (QAction* a : menu->actions())
                texts << (a->menu() ? a->menu()->title() : a->text());
            menu->hide();
            Say(QStringLiteral("menu %1 %2").arg(id, texts.join(QLatin1Char('|'))));
            return;
        }
        const QString wanted = command == QLatin1String("leave") ? QStringLiteral("actionDropOutGG")
                                                                 : QStringLiteral("actionDeleteGroupGroup");
        bool chosen = false;
        for (QAction* a : menu->actions())
            if (a->objectName() == wanted && a->isEnabled()) {
                menu->hide();
                a->trigger();
                chosen = true;
                break;
            }
        menu->hide();
        Say(QStringLiteral("chosen %1").arg(chosen ? 1 : 0));
    } else if (command == QLatin1String("shot")) {
        g_window->toolButtonQunzu->click();
        g_window->raise();
        QCoreApplication::processEvents();
        Say(QStringLiteral("shot %1").arg(g_window->grab().save(id) ? "OK" : "FAILED"));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_group_tab_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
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
    // The skin pictures lie beside the program folder, as in an installed program.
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
        std::fprintf(stderr, "mirel_group_tab_client: the component did not load\n");
        return 1;
    }
    KovEventMgr::GetInstance();
    CMessageMgr::GetInstance();
    MessageManager::GetInstance();
    ClientUiServices uiServices;
    KOVXU::GroupUiServices::Install(&uiServices);
    ClientChatServices chatServices;
    KOVXU::GroupChatWindowServices::setInstance(&chatServices);
    SessionPanelServices panel;
    PanelServices::setInstance(&panel);
    int code = 0;
    {
        ProgramWiring wiring;
        KOVXU::KovMainWindow window;
        g_window = &window;
        wiring.MainWindowMade();
        window.show();
        QObject::connect(
            LoginManager::GetInstance(), &LoginManager::SigLoginResult,
            [](E_Login_Result result, const QString& text) {
                Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
            });
        QTimer::singleShot(0, [&window, argv] {
            QTest::keyClicks(window.accountEditor, QString::fromLocal8Bit(argv[4]));
            QTest::keyClicks(window.PasswordlineEdit->lineEdit(), QString::fromLocal8Bit(argv[5]));
            QTest::mouseClick(window.LoginPushButton, Qt::LeftButton);
        });
        // Who leaves a group, as the group manager tells the tab.
        QObject::connect(
            CGroupMgr::GetInstance(), &CGroupMgr::Signal_Member_Quit,
            [](const CGroupDetail& group, const CGroupMemberDetail& member) {
                Say(QStringLiteral("memberquit %1 %2").arg(group.m_strGroupID, member.m_strUserID));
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
    PanelServices::setInstance(nullptr);
    KOVXU::GroupChatWindowServices::setInstance(nullptr);
    KOVXU::GroupUiServices::Install(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
