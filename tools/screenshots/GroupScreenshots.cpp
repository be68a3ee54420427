// mirel_group_screenshots: the group windows rendered offscreen with the style sheets into a folder
// (scripts/screenshots runs it after the other screenshot programs): the contact picker adding
// members with two chosen, the tree groups' picker, the paged member lists, the notice group
// choice, group creation and its notice, the join request, its answer and the group card; the
// member panel and the five pages of the group details window over a group stored in a private
// user database, and the details of a found group.
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/ChoiceGroupTreeMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/FGrpTipsWidget.h"
#include "client/UI/Group/GCMemberWidget.h"
#include "client/UI/Group/GroupSessionWidget.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/SelectGroupDlg.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/app/StartupOptions.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

#include <cstdio>
#include <utility>

namespace {

// Renders the group windows from two sources of data. The pickers, member lists and group tree ask
// SceneServices, which answers from maps filled in its constructor, while the later scenes read a
// temporary user database that StoreScene fills and the group manager loads. Main installs the
// services before it builds a window, and closes the database before its directory goes away. Each
// window is put into a state, passed to Save and destroyed, and failures are counted for the exit
// status.
QString Portrait(int n)
{
    return QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_%1.png").arg(n);
}

// Friends, a group of 14 and an enterprise tree, as the managers would give them.
class SceneServices : public KOVXU::GroupUiServices
{
public:
    // Fills the three maps once; the overrides below only read them, so the answers stay the same
    // for the whole run.
    SceneServices()
    {
        const char* const names[][2] = {{"lina", "李娜"},     {"zhangwei", "张伟"}, {"liuyang", "刘洋"},
                                        {"chenjing", "陈静"}, {"wanglei", "王磊"},  {"zhaomin", "赵敏"}};
        FriendSectionInfo work;
        work.m_strSectionID = "0";
        work.m_strName = QString::fromUtf8("我的好友");
        // Portrait numbers run from 2 to 7 for the six friends.
        int n = 2;
        for (const auto& p : names) {
            CFriendSummary f;
            f.m_strUserID = QString::fromUtf8(p[0]);
            f.m_strNickName = QString::fromUtf8(p[1]);
            f.m_strFacePath = Portrait(n++);
            work.m_mapMembers.insert(f.m_strUserID, f);
        }
        m_sections.insert("0", work);
        // Fourteen members with IDs 13800001000 to 13800001013. The six names repeat with the
        // index appended, so member 6 has the first name followed by 6, and portraits repeat after
        // eight, so member 8 has the picture of member 0. The first two members get affiliations
        // of their own, 4 and 3, and the other twelve share 2.
        for (int i = 0; i < 14; ++i) {
            CGroupMemberSummary m;
            m.m_strUserID = QStringLiteral("1380000%1").arg(1000 + i);
            m.m_strNick = QString::fromUtf8(names[i % 6][1]) + QString::number(i);
            m.m_strLogoPath = Portrait(2 + i % 8);
            m.m_nAffiliation = i == 0 ? 4 : (i == 1 ? 3 : 2);
            m_members.insert(m.m_strUserID, m);
        }
        // Each row holds a group ID, its parent's ID, a flag for having children and a name. The
        // flag has to agree with the parent column: 100 and 101 are named as parents and carry
        // "1", the other three carry "0". The root has an empty parent.
        const char* const tree[][4] = {{"100", "", "1", "总公司"},
                                       {"101", "100", "1", "研发中心"},
                                       {"102", "101", "0", "客户端组"},
                                       {"103", "101", "0", "服务端组"},
                                       {"104", "100", "0", "市场部"}};
        for (const auto& t : tree) {
            CTreeGroupItem item;
            item.groupid = t[0];
            item.fatherid = t[1];
            item.ifhasson = t[2];
            item.groupname = QString::fromUtf8(t[3]);
            m_trees.insert(item.groupid, item);
        }
    }
    QMap<QString, FriendSectionInfo> FriendSections() override { return m_sections; }
    // Only "g1" has members; any other ID gives an empty map, so the windows under test have to be
    // set to "g1".
    QMap<QString, CGroupMemberSummary> GroupMembers(const QString& id) override
    {
        return id == QLatin1String("g1") ? m_members : QMap<QString, CGroupMemberSummary>();
    }
    // Shows the bare user ID in place of a looked-up name.
    QString MemberDisplayName(const QString&, const QString& userId) override { return userId; }
    QStringList TreeGroupIds() override { return m_trees.keys(); }
    // value() gives a default-made item for an unknown ID instead of adding one to the map.
    CTreeGroupItem TreeGroup(const QString& id) override { return m_trees.value(id); }
    bool IsOffline() const override { return false; }
    // There is no login in these scenes, so a caller gets null here.
    LoginManager* Login() override { return nullptr; }
    // The same account that StoreScene logs in and stores as the group's owner, so both data
    // sources agree on who the user is.
    QString UserId() const override { return QStringLiteral("13900000000"); }

private:
    QMap<QString, FriendSectionInfo> m_sections;
    QMap<QString, CGroupMemberSummary> m_members;
    QMap<QString, CTreeGroupItem> m_trees;
};

QString g_dataRoot;

// Read at each call, so the root follows g_dataRoot. Main sets the variable before installing this
// function and removes the function again once the database is closed.
QString DataRoot()
{
    return g_dataRoot;
}

// A group of the user's in the user database: "20001", owned by the user, with ten members.
bool StoreScene()
{
    // The user is set up before the database is opened, and both use the system ID "sys-shot".
    CUser::GetInstance()->Init(QStringLiteral("sys-shot"), QStringLiteral("13900000000"),
                               QStringLiteral("tok"), 7);
    // init reports success with 1; any other value means there is no database to fill, and nothing
    // is stored.
    if (DBAPI::init("sys-shot") != 1)
        return false;
    CGroupDetail group;
    group.m_strGroupID = QStringLiteral("20001");
    group.m_strGroupName = QString::fromUtf8("读书会");
    group.m_nGroupType = GroupType_Closed;
    group.m_nAffiliation = Affiliation_Owner;
    group.m_strGroupLabel = QString::fromUtf8("读书,分享,周末");
    group.m_strGroupDesc = QString::fromUtf8("每月一本书，周末线下交流。");
    group.m_strBulletin = QString::fromUtf8("本周六下午两点在图书馆三楼活动室交流《百年孤独》。");
    group.m_nGroupSort = 14;
    group.m_strLogoPath = QStringLiteral("../Resources/Face/GrpPortrait/PortraitID_3.png");
    // The group's record and its member list are stored by separate calls, linked by the group ID.
    CGroup::Save2DB(group);
    const char* const names[] = {"李娜", "张伟", "刘洋", "陈静", "王磊", "赵敏", "孙丽", "周杰", "吴芳"};
    GroupMemberVec members;
    CGroupMemberDetail self;
    self.m_strUserID = QStringLiteral("13900000000");
    self.m_strNick = QString::fromUtf8("群主小林");
    self.m_nAffiliation = Affiliation_Owner;
    // The user goes in first, so the nine others sit at indexes 1 to 9.
    members << self;
    for (int i = 0; i < 9; ++i) {
        CGroupMemberDetail m;
        m.m_strUserID = QStringLiteral("1380000%1").arg(1000 + i);
        m.m_strNick = QString::fromUtf8(names[i]);
        // With the user as owner, this makes one owner, one admin and eight plain members.
        m.m_nAffiliation = i == 0 ? Affiliation_Admin : Affiliation_Member;
        members << m;
    }
    CGroup::SaveGroupMembers2DB(group.m_strGroupID, members);
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    // The manager reads the database here, so both saves have to come before it.
    mgr->LoadGroupSummaryMapFromDB();
    // Presence is given to the manager after loading and is not part of the stored records. There
    // is one value for each of the nine names; the i + 1 below skips the user, so presence[0] goes
    // to 13800001000.
    const int presence[] = {7, 4, 7, 8, 1, 8, 3, 7, 8};
    for (int i = 0; i < 9; ++i)
        mgr->SetMemberPresence(group.m_strGroupID, members.at(i + 1).m_strUserID, presence[i]);
    return true;
}

// Shows the widget, handles pending events, checks the layout under the file's base name and
// writes the grab. The result tells only whether the file was written. Main also passes a menu to
// it, since any widget will do.
bool Save(QWidget* widget, const QString& file)
{
    widget->show();
    QCoreApplication::processEvents();
    shots::CheckLayout(widget, QFileInfo(file).completeBaseName());
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "group screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Resolved before the working directory changes below, so a relative argument keeps the
    // caller's meaning.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The style sheets and portraits are named relative to the program's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    if (!QDir().mkpath(output))
        return 1;
    SceneServices services;
    // Comes before the first window, because the windows ask this object for friends, members and
    // groups. It is a local of main, so it has to stay installed no longer than main runs.
    KOVXU::GroupUiServices::Install(&services);
    int failed = 0;
    {
        KOVXU::ChoiceGroupMembers picker(nullptr);
        // The picker lives on the stack. With this attribute on, closing it would make Qt delete
        // an object that was not allocated with new.
        picker.setAttribute(Qt::WA_DeleteOnClose, false);
        picker.setUsedType(1);
        picker.setTitle(QString::fromUtf8("选择群成员"));
        // Rows are looked up by user ID, so these must be IDs from the friends in SceneServices.
        for (const char* id : {"lina", "wanglei"})
            picker.row(QString::fromLatin1(id))->setChecked(true);
        failed += Save(&picker, output + "/group-member-picker.png") ? 0 : 1;
        // Typed after the first picture, so the two files show the same picker before and after
        // filtering. Of the six friend IDs, lina and liuyang contain this text.
        picker.form().lineEditSearch->setText(QStringLiteral("li"));
        failed += Save(&picker, output + "/group-member-picker-filter.png") ? 0 : 1;
    }
    {
        KOVXU::ChoiceGroupMembers bar(nullptr);
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setUsedType(3);
        bar.form().lineEditName->setText(QString::fromUtf8("周末爬山"));
        bar.row(QStringLiteral("liuyang"))->setChecked(true);
        failed += Save(&bar, output + "/group-chatbar-picker.png") ? 0 : 1;
    }
    {
        KOVXU::ChoiceGroupTreeMembers tree(nullptr);
        tree.setAttribute(Qt::WA_DeleteOnClose, false);
        tree.setUsedType(1);
        tree.setTitle(QString::fromUtf8("添加群成员"));
        tree.form().lineEditName->setText(QStringLiteral("13800001234"));
        failed += Save(&tree, output + "/group-tree-picker.png") ? 0 : 1;
    }
    {
        KOVXU::DelMemberListDlg removal;
        removal.setGroupID("g1");
        // Fills the list for the group set just before, so the ID has to come first.
        removal.initMemberList();
        // The second row exists because "g1" has fourteen members; an empty group would give null
        // here.
        removal.tree()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        failed += Save(&removal, output + "/group-remove-members.png") ? 0 : 1;
        KOVXU::TransferGroupDlg transfer;
        transfer.setGroupID("g1");
        transfer.initMemberList();
        // Emits the tree's own signal to stand for a click on the third row, so the dialog reacts
        // without a mouse event.
        emit transfer.tree()->itemClicked(transfer.tree()->topLevelItem(2), 3);
        failed += Save(&transfer, output + "/group-transfer.png") ? 0 : 1;
        CFriendMap users;
        // Nine found users with IDs 13900002000 to 13900002008 and portraits 2 to 10. They are
        // given to the dialog directly and not through the services.
        for (int i = 0; i < 9; ++i) {
            CFriendSummary u;
            u.m_strUserID = QStringLiteral("1390000%1").arg(2000 + i);
            u.m_strNickName = QString::fromUtf8("用户%1").arg(i);
            u.m_strFacePath = Portrait(2 + i);
            users.insert(u.m_strUserID, u);
        }
        KOVXU::SearchMemberListDlg search;
        search.setSearchResult(users);
        search.initMemberList();
        failed += Save(&search, output + "/group-search-results.png") ? 0 : 1;
    }
    {
        KOVXU::SelectGroupDlg select;
        // The tree is built from this group downwards; "100" is the root of the table in
        // SceneServices.
        select.SetRootGroupID("100");
        select.InitGroupTree();
        select.groupTree()->expandAll();
        for (const char* id : {"102", "104"}) {
            // The tree is searched by label, so the ID is first turned into the group's name.
            // Wrapping the literal in QByteArray makes the comparison go by text and not by
            // pointer. MatchRecursive is needed because both groups lie below the root, and
            // top-level rows alone would not include them.
            const auto rows = select.groupTree()->findItems(
                QString::fromUtf8(id == QByteArray("102") ? "客户端组" : "市场部"), Qt::MatchRecursive);
            if (!rows.isEmpty()) {
                rows.first()->setCheckState(0, Qt::Checked);
                // Passes the checked row on by hand, so the dialog's selection takes it in without
                // a click.
                select.GetSelectedItems(rows.first(), 0);
            }
        }
        failed += Save(&select, output + "/group-notice-select.png") ? 0 : 1;
    }
    {
        KOVXU::CreateFGroupDlg create;
        create.nameEdit()->setText(QString::fromUtf8("读书会"));
        create.labelEdit()->setText(QString::fromUtf8("读书,分享"));
        create.introEdit()->setPlainText(QString::fromUtf8("每月一本书，周末线下交流。"));
        create.categoryBox()->setCurrentIndex(14);
        failed += Save(&create, output + "/group-create.png") ? 0 : 1;
        KOVXU::CreateFGrpNoticeDlg notice;
        notice.setSuccess(true);
        // The text comes from the dialog's own SuccessText, so the picture shows the real wording
        // for group 20001.
        notice.setNoticeText(KOVXU::CreateFGrpNoticeDlg::SuccessText("20001", QString::fromUtf8("读书会")));
        failed += Save(&notice, output + "/group-create-notice.png") ? 0 : 1;
    }
    {
        auto* join = new KOVXU::ASkEnterFGeoupDlg;
        join->setGroupText(QString::fromUtf8("您将申请加入群:读书会"), QString());
        join->textEdit()->setPlainText(QString::fromUtf8("我是李娜，想加入读书会"));
        failed += Save(join, output + "/group-join-request.png") ? 0 : 1;
        delete join;
        auto* answer = new KOVXU::AdmReceiveInFGrpDlg;
        // The nickname ends in a bold tag on purpose: the picture shows how the dialog displays
        // markup that comes from another user's name.
        answer->setApplyInfo({Portrait(3), QString::fromUtf8("张伟<b>"), QStringLiteral("zhangwei"),
                              QString::fromUtf8("你好，我是张伟，同事介绍来的。"), QStringLiteral("20001"),
                              QString::fromUtf8("读书会")});
        failed += Save(answer, output + "/group-join-answer.png") ? 0 : 1;
        delete answer;
    }
    {
        KOVXU::FGrpTipsWidget* card = KOVXU::FGrpTipsWidget::instance();
        card->fill(
            "20001", QString::fromUtf8("读书会"), QString(),
            QString::fromUtf8("本周六下午两点在图书馆三楼活动室交流《百年孤独》，欢迎大家参加，请提前报名。"),
            QString::fromUtf8("读书,分享,周末"));
        failed += Save(card, output + "/group-card.png") ? 0 : 1;
        // The card is a shared instance and is released through its own function instead of
        // delete.
        KOVXU::FGrpTipsWidget::destroyInstance();
    }
    {
        // The window and the panel read the real group logic: a group stored in a private database.
        QTemporaryDir data;
        g_dataRoot = data.path() + "/";
        SetUserDataRootSource(&DataRoot);
        // A failure is counted and the stored-group scenes are skipped, but the cleanup at the end
        // of the block still runs.
        if (!StoreScene()) {
            std::fprintf(stderr, "group screenshots: no user database\n");
            ++failed;
        } else {
            auto* panel = new KOVXU::GCMemberWidget;
            panel->resize(200, 400);
            panel->setFGroupID(QStringLiteral("20001"));
            // The panel reads the members stored by StoreScene; the group ID is the one used
            // there.
            panel->readFGroupMemberList(QStringLiteral("20001"));
            failed += Save(panel, output + "/group-member-panel.png") ? 0 : 1;
            delete panel;
            // The group tab frame with both pages (two chat bars beside the group) and its create menu.
            for (const auto& bar : {std::make_pair("30101", "聊吧:群主小林，李娜，张伟"),
                                    std::make_pair("30102", "周末爬山")}) {
                CGroupDetail chatBar;
                chatBar.m_strGroupID = QString::fromLatin1(bar.first);
                chatBar.m_strGroupName = QString::fromUtf8(bar.second);
                chatBar.m_nGroupType = GroupType_ChatBar;
                // The fifth character of the ID decides the role: 30101 ends in 1 and becomes the
                // user's own chat bar, 30102 one the user only belongs to. A new ID in this list
                // needs at least five characters.
                chatBar.m_nAffiliation = bar.first[4] == '1' ? Affiliation_Owner : Affiliation_Member;
                CGroup::Save2DB(chatBar);
            }
            // Loaded again because the two chat bars were stored after the manager's first load.
            CGroupMgr::GetInstance()->LoadGroupSummaryMapFromDB();
            auto* frame = new KOVXU::GroupSessionWidget;
            frame->resize(280, 480);
            frame->slot_NetworkStatus(1);
            // Called directly, with an empty string, in place of the answer to a list request; the
            // next line does the same for the chat bars.
            frame->groupListWidget()->onGetGroupListResult(QString());
            frame->sessionListWidget()->onGetTmpGroupListResult(QString());
            failed += Save(frame, output + "/group-tab-groups.png") ? 0 : 1;
            // The chat-bar page through its button, after the page's slide.
            frame->pushButton_4->click();
            QElapsedTimer slide;
            slide.start();
            // The page change is animated, and its timers run only while events are handled. Each
            // pass handles events for up to 20 ms; after 2 seconds the wait ends, so a slide that
            // never settles cannot hang the program.
            while (!frame->slideIdle() && slide.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            failed += Save(frame, output + "/group-tab-chat-bars.png") ? 0 : 1;
            // popup() returns at once, where exec() would wait for a choice. At a frame width of
            // 280 the menu opens at x 200, y 31 inside the frame.
            frame->createMenu()->popup(frame->mapToGlobal(QPoint(frame->width() - 80, 31)));
            failed += Save(frame->createMenu(), output + "/group-tab-create-menu.png") ? 0 : 1;
            // Closes the popup before the frame it came from is deleted.
            frame->createMenu()->hide();
            delete frame;
            auto* details = new KOVXU::FGroupDetailsDlg;
            // The dialog is deleted by hand below, so closing it must not delete it first.
            details->setAttribute(Qt::WA_DeleteOnClose, false);
            details->setFGroupID(QStringLiteral("20001"));
            details->initGroupType(QStringLiteral("20001"));
            details->initMessagePolicy(QStringLiteral("20001"));
            const char* const pages[] = {"info", "members", "card", "settings", "notices"};
            // The names follow the page indexes, so page 2 is saved as group-details-card.png.
            // Reordering the window's pages means reordering this list.
            for (int page = 0; page < 5; ++page) {
                details->selectPage(page);
                failed += Save(details, output + "/group-details-" + pages[page] + ".png") ? 0 : 1;
            }
            delete details;
            // Unlike group 20001 this one is not in the database; the dialog gets all it shows
            // from this object.
            GroupSearchItem found;
            found.group.m_strGroupID = QStringLiteral("30002");
            found.group.m_strGroupName = QString::fromUtf8("周末爬山");
            found.group.m_strGroupLabel = QString::fromUtf8("户外,登山");
            found.group.m_strGroupDesc = QString::fromUtf8("每周六早上八点出发。");
            found.group.m_nGroupSort = 6;
            found.group.m_strLogoPath = QStringLiteral("PortraitID_5");
            found.owner.m_strUserID = QStringLiteral("13800001005");
            auto* searched = new KOVXU::FGroupDetailsDlg;
            searched->setAttribute(Qt::WA_DeleteOnClose, false);
            searched->setApplyMode(1);
            searched->showSearchedGroup(found);
            // Editing is switched off after the group's fields are filled and before the picture
            // is taken.
            searched->setEditable(false);
            failed += Save(searched, output + "/group-details-found.png") ? 0 : 1;
            delete searched;
        }
        // The database lies in the temporary directory, which is removed at the end of this block,
        // so it is closed first. The root function is withdrawn too, since the path it returns is
        // about to disappear.
        DBAPI::closeUserDatabase();
        SetUserDataRootSource(nullptr);
    }
    // Withdraws the pointer while services still exists.
    KOVXU::GroupUiServices::Install(nullptr);
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
