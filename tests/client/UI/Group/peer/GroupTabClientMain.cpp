// mirel_group_tab_client: one account of the local operator in a process of its own with the
// program's wiring, the component, the managers and the real main window, logged in by typing the
// account and the password into the login page; the group tab is then driven over the standard
// streams by the three-account group tab test.
//
//   mirel_group_tab_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "rows" (the tab's fixed groups in order), "tree" (the enterprise branch), "row ID" (one
//        group's row), "open ID" (a double click on the group's row), "windows ID" (how many chat
//        windows of the group exist and whether one is shown), "close ID" (closes the group's
//        window), "say ID TEXT" (typed into the group's window and sent), "menu ID" (the row's
//        context menu entries), "leave ID" and "dissolve ID" (the row's context-menu entries,
//        answered yes), "treemenu ID" and "treejoin ID" (a tree group's menu, its join entry),
//        "press ID" (a press on a tree group's row, or its expansion when it has sub-groups),
//        "members ID" (its member rows), "member ID USER" (a double click on a member row),
//        "invite ID FILTER USER" (member management from the group's menu, the details window's
//        add button, the picker filtered and USER picked), "transfer ID USER" (the group's
//        "退出转让" with USER picked in the list), "tray" (the tray's double click),
//        "shot FILE" (the main window on the group tab), "quit"
//   out: "login OK|FAILED text", "panel" once the main panel shows, "rows ID:NAME,...",
//        "tree ID[ID ...] ...", "row ID unread=TEXT blink=N" or "row ID none", "opened",
//        "windows ID N shown=0|1", "closed", "said", "menu ID TEXT|TEXT...", "chosen 0|1",
//        "treemenu ID TEXT|TEXT...", "pressed ID yes|no" (no: no row), "members ID COUNT ID:TEXT,..." (the
//        first three), "profile shown|none", "invite shown=IDS chosen=IDS", "tray", "shot OK|FAILED", "box
//        TEXT" for every tip and question of the group windows (the rich text as the box shows it; "box
//        transfer IDS" for the hand-over list), "memberquit GROUP USER" when the group manager tells of a
//        member who left, "invited GROUP USER" when it tells of an invitation.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/GroupTreeView.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/Widget/LinkmanCarItem.h"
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
#include "client/logic/Notify/PendingEvents.h"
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
    void NoteMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    int AskQuestion(QWidget*, const QString&, const QString& text, int) override
    {
        Say("box " + text);
        return 1;
    }
    void ShowToolTip(const QPoint&, const QString&) override {}
    int Exec(QDialog* dialog) override
    {
        // The hand-over list picks the member the "transfer" command names.
        if (auto* transfer = qobject_cast<KOVXU::TransferGroupDlg*>(dialog)) {
            QStringList rows;
            for (int i = 0; i < transfer->tree()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = transfer->tree()->topLevelItem(i);
                rows << row->data(2, Qt::UserRole).toString();
                if (rows.last() == transferPick)
                    transfer->SLOT_SetItemIcon(row, 0);
            }
            Say("box transfer " + rows.join(QLatin1Char(',')));
            return transfer->getSelectedID().isEmpty() ? QDialog::Rejected : QDialog::Accepted;
        }
        Say("box " + BoxText(dialog));
        return QDialog::Accepted;
    }
    QString transferPick;
};

ClientUiServices* g_uiServices = nullptr;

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

// Shows the group tab and the row of a tree group (its fathers expanded); its centre. Expanding a
// father may load its members and a new group list may rebuild the model meanwhile, so rows are
// held by persistent index and looked up again.
QPoint TreeRowCentre(const QString& groupId, QStandardItem** found)
{
    GroupListWidget* tab = Tab();
    *found = nullptr;
    QStandardItem* item = tab ? tab->FindTreeItem(groupId) : nullptr;
    if (!item)
        return {};
    QList<QPersistentModelIndex> fathers;
    for (QStandardItem* up = item->parent(); up; up = up->parent())
        fathers.prepend(QPersistentModelIndex(up->index()));
    g_window->toolButtonQunzu->click();
    for (const QPersistentModelIndex& father : fathers)
        if (father.isValid())
            tab->treeView()->expand(father);
    QCoreApplication::processEvents();
    item = tab->FindTreeItem(groupId);
    *found = item;
    if (!item)
        return {};
    tab->treeView()->scrollTo(item->index());
    return tab->treeView()->visualRect(item->index()).center();
}

// The texts of the context menu the tab shows at a point of its view.
QStringList MenuTexts(GroupListWidget* tab, const QPoint& at)
{
    tab->onTreeViewCustomContextMenuRequested(at);
    QStringList texts;
    for (QAction* a : tab->contextMenu()->actions())
        texts << (a->menu() ? a->menu()->title() : a->text());
    tab->contextMenu()->hide();
    return texts;
}

// Chooses the enabled entry of the menu shown at a point; false when it is not offered.
bool ChooseEntry(GroupListWidget* tab, const QPoint& at, const QStringList& names)
{
    QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    tab->onTreeViewCustomContextMenuRequested(at);
    QMenu* menu = tab->contextMenu();
    menu->hide();
    for (QAction* a : menu->actions())
        if (names.contains(a->objectName()) && a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

template <typename T>
T* TopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w))
            if (found->isVisible())
                return found;
    return nullptr;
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
    } else if (command == QLatin1String("treemenu") || command == QLatin1String("treejoin")) {
        QStandardItem* item = nullptr;
        const QPoint at = TreeRowCentre(id, &item);
        if (!item) {
            Say(QStringLiteral("no row"));
        } else if (command == QLatin1String("treemenu")) {
            Say(QStringLiteral("treemenu %1 %2").arg(id, MenuTexts(tab, at).join(QLatin1Char('|'))));
        } else {
            const bool chosen = ChooseEntry(
                tab, at, {QStringLiteral("actionJoinLowerGroup"), QStringLiteral("actionJoinToGroup")});
            Say(QStringLiteral("chosen %1").arg(chosen ? 1 : 0));
        }
    } else if (command == QLatin1String("press")) {
        // A press on a tree group's row (a leaf loads its members), or the expansion of one with
        // sub-groups.
        QStandardItem* item = nullptr;
        const QPoint at = TreeRowCentre(id, &item);
        if (item && item->data(38).toString() == QLatin1String("1")) {
            const QPersistentModelIndex row(item->index());
            tab->treeView()->collapse(row);
            if (row.isValid())
                tab->treeView()->expand(row);
        } else if (item) {
            QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        Say(QStringLiteral("pressed %1 %2").arg(id, item ? "yes" : "no"));
    } else if (command == QLatin1String("members")) {
        // The member rows of a tree group: their count and the first few "id:text".
        QStandardItem* item = tab->FindTreeItem(id);
        QStringList rows;
        for (int i = 0; item && i < item->rowCount(); ++i)
            if (item->child(i)->data(KOVXU::kRoleNodeKind).toString() == QLatin1String("1"))
                rows << item->child(i)->data(KOVXU::kRoleGroupId).toString() + QLatin1Char(':') +
                            item->child(i)->text();
        Say(QStringLiteral("members %1 %2 %3")
                .arg(id)
                .arg(rows.size())
                .arg(rows.mid(0, 3).join(QLatin1Char(','))));
    } else if (command == QLatin1String("member")) {
        // A double click on a member row of a tree group; what opens.
        QStandardItem* group = tab->FindTreeItem(id);
        QStandardItem* member = group ? GroupListWidget::FindChildItemByID(group, rest) : nullptr;
        if (!member) {
            Say(QStringLiteral("no row"));
            return;
        }
        QStandardItem* shown = nullptr;
        TreeRowCentre(id, &shown);
        if (shown)
            tab->treeView()->expand(shown->index());
        QCoreApplication::processEvents();
        group = tab->FindTreeItem(id);
        member = group ? GroupListWidget::FindChildItemByID(group, rest) : nullptr;
        if (!member) {
            Say(QStringLiteral("no row"));
            return;
        }
        tab->treeView()->scrollTo(member->index());
        const QPoint at = tab->treeView()->visualRect(member->index()).center();
        QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tab->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        Say(QStringLiteral("profile %1").arg(TopLevel<KOVXU::FriendProfileDlg>() ? "shown" : "none"));
    } else if (command == QLatin1String("invite")) {
        // "成员管理" of the group's menu, the details window's add button, the picker's filter (the
        // rest of the line: filter and the account to pick), the pick and "确定".
        bool found = false;
        const QPoint at = RowCentre(id, &found);
        if (!found || !ChooseEntry(tab, at, {QStringLiteral("actionMemberManager")})) {
            Say(QStringLiteral("invite none"));
            return;
        }
        auto* details = TopLevel<KOVXU::FGroupDetailsDlg>();
        QAbstractButton* add =
            details ? details->findChild<QAbstractButton*>(QStringLiteral("btAddMember")) : nullptr;
        if (!add) {
            Say(QStringLiteral("invite nodetails"));
            return;
        }
        add->click();
        QCoreApplication::processEvents();
        auto* picker = TopLevel<KOVXU::ChoiceGroupMembers>();
        if (!picker) {
            Say(QStringLiteral("invite nopicker"));
            return;
        }
        const QString filter = rest.section(QLatin1Char(' '), 0, 0);
        const QString pick = rest.section(QLatin1Char(' '), 1, 1);
        mireltest::TypeAsUser(picker->form().lineEditSearch, filter);
        QCoreApplication::processEvents();
        const QStringList shown = picker->shownIds();
        LinkmanCarItem* row = shown.contains(pick) ? picker->row(pick) : nullptr;
        if (row)
            row->setChecked(true);
        const QStringList chosen = picker->choicedIds();
        QTest::mouseClick(picker->form().pushButtonOk, Qt::LeftButton);
        details->close();
        Say(QStringLiteral("invite shown=%1 chosen=%2")
                .arg(shown.join(QLatin1Char(',')), chosen.join(QLatin1Char(','))));
    } else if (command == QLatin1String("transfer")) {
        // "退出转让" of the group's menu, the member named picked in the hand-over list.
        bool found = false;
        const QPoint at = RowCentre(id, &found);
        g_uiServices->transferPick = rest;
        const bool chosen = found && ChooseEntry(tab, at, {QStringLiteral("actionTransfer")});
        Say(QStringLiteral("chosen %1").arg(chosen ? 1 : 0));
    } else if (command == QLatin1String("tray")) {
        // A double click on the tray icon: the first waiting event opens.
        g_window->notices()->events()->iconIsActivedDoubleClick();
        Say(QStringLiteral("tray"));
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
    // The program's parts wired as the program wires them; this client's doubles go over some of
    // the windows' services (the chat window's forward to the program's).
    ProgramWiring wiring;
    ClientUiServices uiServices;
    g_uiServices = &uiServices;
    KOVXU::GroupUiServices::Install(&uiServices);
    ClientChatServices chatServices;
    KOVXU::GroupChatWindowServices::setInstance(&chatServices);
    int code = 0;
    {
        // Invitations as the group manager tells them, before the main window takes them.
        QObject::connect(CGroupMgr::GetInstance(), &CGroupMgr::Signal_Invited,
                         [](const CGroupDetail& g, const CGroupMemberDetail& inviter, const QString&) {
                             Say(QStringLiteral("invited %1 %2").arg(g.m_strGroupID, inviter.m_strUserID));
                         });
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
    KOVXU::GroupChatWindowServices::setInstance(nullptr);
    KOVXU::GroupUiServices::Install(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
