// mirel_group_ui_client: one account of the local operator with the program's login road, the
// friend and group managers and the group windows (offscreen), in a process of its own, driven
// over its standard streams by the group-window tests. The boxes print their texts instead of
// waiting for a click.
//
//   mirel_group_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "create NAME|INTRO" (the creation dialog; a closed group), "invite GROUP USER" (the
//        creation notice's "添加成员", the picker with USER checked), "accept GROUP" (an
//        invitation), "apply GROUP TEXT" (the find dialog's join window), "agree USER" and
//        "refuse USER" (the open answer window of USER's request), "members GROUP" (a fresh
//        member list from the server), "transfer GROUP PAGE ROW" (the hand-over list: ROW of
//        PAGE chosen), "details GROUP" (the details window of a group of the user's),
//        "edit GROUP NAME|CATEGORY|INTRO|LOGO" (its fields and a picture file as the logo, drawn
//        when missing, then
//        "应用"), "card GROUP TEXT" (the own card, then "应用"), "notice GROUP TEXT" (published),
//        "panel GROUP" (the member panel), "kick GROUP USER" (the panel's "移除成员" on USER,
//        confirmed after the rows re-sorted), "find GROUP TEXT" (the find dialog's group page:
//        search, "查看群资料", "申请入群" in the details window, TEXT in the join window), "exit"
//   out: "login OK|FAILED text", "ret N", "created GROUP intro-bytes=N", "notice TEXT",
//        "picker-offered A,B", "invited GROUP INVITER", "applied GROUP USER info=TEXT",
//        "newmember GROUP USER WAY", "rejected GROUP reason=TEXT", "members GROUP A,B",
//        "transfer-chosen USER", "ceded GROUP USER", "box TEXT", "details GROUP name=N
//        editable=0|1 card=C notices=TEXT", "submitted GROUP ok|ERROR", "config-update GROUP
//        name=N bulletin=B logo=FILE|none", "card-set GROUP USER NICK", "panel GROUP A,B",
//        "kick-moved USER FROM TO", "removed GROUP USER", "kicked GROUP", "searched-view GROUP
//        owner=USER ok=TEXT".
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GCMemberWidget.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/GroupWindows.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/app/ProgramWindowServices.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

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
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

LoginManager* loginManager = nullptr;
QString pendingNotice;
// Runs while a confirmation is open, before it is answered.
std::function<void()> whileConfirming;

// The program's services with boxes that print instead of waiting.
class PrintingBoxes : public KOVXU::GroupUiServices
{
public:
    LoginManager* Login() override { return loginManager; }
    int Exec(QDialog* dialog) override
    {
        if (auto* tip = qobject_cast<KOVXU::TipDlg*>(dialog)) {
            for (QLabel* label : tip->findChildren<QLabel*>())
                if (label->text().contains(QLatin1String("GMID")))
                    Say("box " + label->text());
            if (whileConfirming)
                whileConfirming();
            whileConfirming = nullptr;
            return 1;
        }
        if (auto* composer = qobject_cast<KOVXU::FSendNoticeDlg*>(dialog)) {
            composer->textEdit->setPlainText(pendingNotice);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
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
};

// With GROUP_DEBUG set, every group notification goes to the standard error stream.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (base && base->GetMsgId() >= 0x5001 && base->GetMsgId() <= 0x501E &&
            !qgetenv("GROUP_DEBUG").isEmpty())
            std::fprintf(stderr, "event 0x%x %s\n", base->GetMsgId(), base->GetBody().constData());
    }
};

QPointer<KOVXU::CreateFGrpNoticeDlg> notice;
QMap<QString, QPointer<KOVXU::FGroupDetailsDlg>> details;
QMap<QString, QPointer<KOVXU::GCMemberWidget>> panels;
QString joinText;

QString PanelIds(KOVXU::GCMemberWidget* panel)
{
    QStringList ids;
    for (int i = 0; i < panel->memberModel()->rowCount(); ++i)
        ids << panel->memberModel()->item(i)->data(KOVXU::kMemberIdRole).toString();
    ids.sort();
    return ids.join(QLatin1Char(','));
}

void SayDetails(const QString& group)
{
    KOVXU::FGroupDetailsDlg* dlg = details.value(group);
    if (!dlg) {
        Say("ret 0");
        return;
    }
    const QString notices = dlg->form()->historyGroupNotice->webFrame()->toPlainText().simplified();
    Say(QStringLiteral("details %1 name=%2 editable=%3 card=%4 stored=%5 notices=%6")
            .arg(group, dlg->form()->FGroupNameLineEdit->realText())
            .arg(dlg->form()->FGroupNameLineEdit->isEnabled() ? 1 : 0)
            .arg(dlg->form()->lineEdit->realText(), CGroup(group).GetGroupBulletin(), notices));
}
QString createdName;
QMap<QString, QPointer<KOVXU::AdmReceiveInFGrpDlg>> answers;

// The group tab frame's part after the creation dialog: the request, then the notice.
void CreateFromDialog(const QStringList& texts)
{
    CGroupDetail group;
    group.m_nGroupType = 2;
    group.m_strGroupName = texts.value(0).trimmed();
    group.m_strGroupLabel = texts.value(1);
    group.m_strGroupDesc = texts.value(2);
    group.m_nGroupSort = static_cast<qint16>(texts.value(3).toInt());
    createdName = group.m_strGroupName;
    Say(QStringLiteral("intro-bytes %1").arg(GbkText::ToByteArray(group.m_strGroupDesc).size()));
    Say(QStringLiteral("ret %1").arg(CGroupMgr::GetInstance()->Request_CreateGroup(group, QString())));
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString first = line.section(QLatin1Char(' '), 1, 1);
    const QString second = line.section(QLatin1Char(' '), 2, 2);
    if (command == QLatin1String("create")) {
        const QString rest = line.section(QLatin1Char(' '), 1);
        auto* dlg = new KOVXU::CreateFGroupDlg;
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dlg, &KOVXU::CreateFGroupDlg::signalGetUiDataToCreateFGroup, &CreateFromDialog);
        dlg->show();
        dlg->nameEdit()->setText(rest.section(QLatin1Char('|'), 0, 0));
        dlg->introEdit()->setPlainText(rest.section(QLatin1Char('|'), 1));
        dlg->createButton()->click();
    } else if (command == QLatin1String("invite")) {
        // "添加成员" in the notice, then the member picker for the group.
        if (!notice) {
            Say("ret 0");
            return;
        }
        notice->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        auto* picker = new KOVXU::ChoiceGroupMembers(nullptr);
        picker->setUsedType(1);
        picker->setGroupID(first);
        picker->initData();
        picker->show();
        Say(QStringLiteral("picker-offered ") + picker->shownIds().join(QLatin1Char(',')));
        QObject::connect(picker, &KOVXU::ChoiceGroupMembers::signalSelectedFriendMap,
                         [](const QMap<QString, QStringList>& members, const QString& group) {
                             Say(QStringLiteral("ret %1").arg(CGroup(group).Request_InviteGroup(
                                 members.keys(), QStringLiteral("join us"))));
                         });
        if (LinkmanCarItem* row = picker->row(second))
            row->setChecked(true);
        picker->form().pushButtonOk->click();
    } else if (command == QLatin1String("accept")) {
        Say(QStringLiteral("ret %1").arg(
            CGroupMgr::GetInstance()->Request_AcceptInviteGroup(first, CGroupMemberDetail())));
    } else if (command == QLatin1String("apply")) {
        KOVXU::GroupFindWindows windows;
        QWidget* w =
            windows.CreateJoinRequestDlg(nullptr, first, QStringLiteral("apply to ") + first, QString());
        auto* join = qobject_cast<KOVXU::ASkEnterFGeoupDlg*>(w);
        join->show();
        join->textEdit()->setPlainText(line.section(QLatin1Char(' '), 2));
        join->sendButton()->click();
        Say(QStringLiteral("ret 1"));
    } else if (command == QLatin1String("agree") || command == QLatin1String("refuse")) {
        KOVXU::AdmReceiveInFGrpDlg* dlg = answers.value(first);
        if (!dlg) {
            Say("ret 0");
            return;
        }
        dlg->onClickedDlgBottomButtonGroup(command == QLatin1String("agree") ? 0 : 1);
        Say(QStringLiteral("ret 1"));
    } else if (command == QLatin1String("members")) {
        Say(QStringLiteral("ret %1").arg(CGroup::Request_GetMemberList(first, 1, 50)));
    } else if (command == QLatin1String("transfer")) {
        KOVXU::TransferGroupDlg dlg;
        dlg.setGroupID(first);
        dlg.initMemberList();
        for (int page = 1; page < second.toInt(); ++page)
            dlg.clicklabelNextGroupButton();
        const int row = line.section(QLatin1Char(' '), 3, 3).toInt();
        if (QTreeWidgetItem* item = dlg.tree()->topLevelItem(row))
            emit dlg.tree()->itemClicked(item, 3);
        dlg.okButton()->click();
        // The opener's part after "确定": the question, then the hand-over to the chosen member.
        const QString chosen = dlg.getSelectedID();
        Say(QStringLiteral("transfer-chosen ") + chosen);
        if (dlg.result() != QDialog::Accepted || chosen.isEmpty() ||
            chosen == CUser::GetInstance()->GetUserID() ||
            KOVXU::GroupUiServices::Get().AskQuestion(
                &dlg, QString(), QString::fromUtf8("此操作将转让群，确定继续？"), 1) != 1) {
            Say("ret 0");
            return;
        }
        Say(QStringLiteral("ret %1").arg(CGroup(first).Request_TransferGroup(
            CGroupMember(first, chosen).GetDetail(), QStringLiteral("New owner!"))));
    } else if (command == QLatin1String("details")) {
        if (KOVXU::FGroupDetailsDlg* open = details.value(first))
            open->close();
        auto* dlg = new KOVXU::FGroupDetailsDlg;
        dlg->setFGroupID(first);
        dlg->initGroupType(first);
        dlg->initMessagePolicy(first);
        dlg->show();
        details.insert(first, dlg);
        // The notices page is looked at, as the user does with its button.
        dlg->selectPage(4);
        // The notices page shows its text once its page has loaded: asked again for up to 6 s.
        const QString group = first;
        auto* tries = new int(0);
        auto* poll = new QTimer(dlg);
        QObject::connect(poll, &QTimer::timeout, [group, tries, poll] {
            KOVXU::FGroupDetailsDlg* open = details.value(group);
            const bool shown =
                open && !open->form()->historyGroupNotice->webFrame()->toPlainText().trimmed().isEmpty();
            if (shown || CGroup(group).GetGroupBulletin().isEmpty() || ++*tries >= 20) {
                poll->stop();
                delete tries;
                SayDetails(group);
            }
        });
        poll->start(300);
    } else if (command == QLatin1String("edit")) {
        KOVXU::FGroupDetailsDlg* dlg = details.value(first);
        const QStringList parts = line.section(QLatin1Char(' '), 2).split(QLatin1Char('|'));
        if (!dlg || parts.size() != 4) {
            Say("ret 0");
            return;
        }
        dlg->form()->FGroupNameLineEdit->setText(parts.at(0));
        dlg->form()->byTypeComboBox->setCurrentIndex(parts.at(1).toInt());
        dlg->form()->FGrpBriefPlainTextEdit->setPlainText(parts.at(2));
        // A picture of the user's own; one is drawn when the file is not there yet.
        if (!QFileInfo::exists(parts.at(3))) {
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            picture.save(parts.at(3));
        }
        dlg->onGetChangedHeadPicture(parts.at(3), QString());
        dlg->form()->pushButtonApply->click();
        Say(QStringLiteral("ret %1").arg(dlg->form()->pushButtonApply->isEnabled() ? 0 : 1));
    } else if (command == QLatin1String("card")) {
        KOVXU::FGroupDetailsDlg* dlg = details.value(first);
        if (!dlg) {
            Say("ret 0");
            return;
        }
        dlg->form()->lineEdit->setText(line.section(QLatin1Char(' '), 2));
        dlg->form()->pushButtonApply->setEnabled(true);
        dlg->form()->pushButtonApply->click();
        Say(QStringLiteral("ret %1").arg(dlg->form()->pushButtonApply->isEnabled() ? 0 : 1));
    } else if (command == QLatin1String("notice")) {
        KOVXU::FGroupDetailsDlg* dlg = details.value(first);
        if (!dlg) {
            Say("ret 0");
            return;
        }
        pendingNotice = line.section(QLatin1Char(' '), 2);
        dlg->form()->pushButtonSendNotice->click();
        Say(QStringLiteral("ret 1"));
    } else if (command == QLatin1String("panel")) {
        auto* panel = new KOVXU::GCMemberWidget;
        panel->resize(260, 600);
        panel->show();
        const QString group = first;
        QObject::connect(panel, &KOVXU::GCMemberWidget::siganlUpdateOnlineNumber,
                         [panel, group] { Say(QStringLiteral("panel %1 %2").arg(group, PanelIds(panel))); });
        panels.insert(first, panel);
        panel->setFGroupID(first);
    } else if (command == QLatin1String("kick")) {
        KOVXU::GCMemberWidget* panel = panels.value(first);
        QStandardItem* row = panel ? panel->findMemberItem(second) : nullptr;
        if (!row) {
            Say("ret 0");
            return;
        }
        const int from = row->row();
        panel->onMemberTreeViewCustomContextMenuRequested(panel->treeView->visualRect(row->index()).center());
        panel->memberMenu()->hide();
        // While the confirmation is open the member list turns upside down: every row's key is
        // replaced and the rows re-sort.
        const QString user = second;
        whileConfirming = [panel, user, from] {
            QStandardItemModel* model = panel->memberModel();
            for (int i = 0; i < model->rowCount(); ++i)
                model->item(i)->setData(QStringLiteral("%1").arg(9999 - i, 4, 10, QLatin1Char('0')),
                                        KOVXU::kMemberSortRole);
            model->sort(0);
            Say(QStringLiteral("kick-moved %1 %2 %3")
                    .arg(user)
                    .arg(from)
                    .arg(panel->findMemberItem(user)->row()));
        };
        panel->onMemberRightMenuTriggered(panel->actionDeleteFromFGroup);
        Say("ret 1");
    } else if (command == QLatin1String("find")) {
        joinText = line.section(QLatin1Char(' '), 2);
        KOVXU::FindFriendDlg* find = KOVXU::FindFriendDlg::GetInstance();
        find->show();
        find->setSearchType(1);
        find->findChild<QLineEdit*>(QStringLiteral("groupKeyword"))->setText(first);
        find->findChild<QPushButton*>(QStringLiteral("groupSearch"))->click();
        Say("ret 1");
    } else {
        Say(QStringLiteral("unknown ") + line);
    }
}

// The find dialog's answer: the found group is chosen and its details opened; the details
// window's "申请入群" then opens the join window, whose request goes out with the text.
void OnGroupFound()
{
    KOVXU::FindFriendDlg* find = KOVXU::FindFriendDlg::GetInstance();
    auto* results = find->findChild<QListWidget*>(QStringLiteral("groupResults"));
    if (!results || results->count() == 0) {
        Say("searched-view none");
        return;
    }
    results->setCurrentRow(0);
    find->findChild<QPushButton*>(QStringLiteral("lookGroup"))->click();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dlg = qobject_cast<KOVXU::FGroupDetailsDlg*>(w);
        if (!dlg || !dlg->isVisible() || dlg->applyMode() != 1)
            continue;
        Say(QStringLiteral("searched-view %1 owner=%2 ok=%3")
                .arg(dlg->form()->FGroupIDLabel->text(), dlg->form()->FGroupCreatorLabel->text(),
                     dlg->form()->pushButtonOk->text()));
        dlg->form()->pushButtonOk->click();
        for (KOVXU::ASkEnterFGeoupDlg* join : find->findChildren<KOVXU::ASkEnterFGeoupDlg*>()) {
            if (join->isVisible()) {
                join->textEdit()->setPlainText(joinText);
                join->sendButton()->click();
                return;
            }
        }
        Say("join-window none");
        return;
    }
    Say("searched-view none");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_group_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("XmppDomain"), QStringLiteral("mirel.test"));
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("GroupXmppDomain"),
                      QStringLiteral("@group.mirel.test"));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The notices page takes its page template from the program folder, as the program does.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // The windows come and go; the process ends on "exit" only.
    app.setQuitOnLastWindowClosed(false);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    char chatlink[XS_IDENTIFIER_SIZE] = {0};
    if (XSInitializeFrame() != 0 || XSCMLoad("chatlink.dll", 0, chatlink) != 0) {
        std::fprintf(stderr, "mirel_group_ui_client: the component did not load\n");
        return 1;
    }
    // The program's own services for every window, once the client's parts are up as the
    // program's are when it wires them; this client installs its doubles over some.
    ProgramWindowServices programServices;
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    PrintingBoxes boxes;
    KOVXU::GroupUiServices::Install(&boxes);
    KOVXU::InstallGroupWindows();

    CGroupMgr* groups = CGroupMgr::GetInstance();
    QObject::connect(groups, &CGroupMgr::Response_GetGroupList, [](const QString& error) {
        Say(QStringLiteral("mgr-list ") + (error.isNull() ? QStringLiteral("ok") : error));
    });
    QObject::connect(groups, &CGroupMgr::Response_CreateGroup, [](const QString& error, const QString& id) {
        if (!error.isNull()) {
            Say("created-failed " + error);
            return;
        }
        Say(QStringLiteral("created ") + id);
        notice = new KOVXU::CreateFGrpNoticeDlg;
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setSuccess(true);
        notice->setNoticeText(KOVXU::CreateFGrpNoticeDlg::SuccessText(id, createdName));
        notice->show();
        Say(QStringLiteral("notice ") + notice->textLabel()->text());
    });
    QObject::connect(groups, &CGroupMgr::Signal_Invited,
                     [](const CGroupDetail& g, const CGroupMemberDetail& inviter, const QString&) {
                         Say(QStringLiteral("invited %1 %2").arg(g.m_strGroupID, inviter.m_strUserID));
                     });
    // An application to a group the user runs opens its answer window, as the group tab frame does.
    QObject::connect(groups, &CGroupMgr::Signal_Applyed,
                     [](const CGroupDetail& g, const CGroupMemberDetail& applicant, const QString& reason) {
                         auto* dlg = new KOVXU::AdmReceiveInFGrpDlg;
                         dlg->setApplyInfo({applicant.m_strLogoPath, applicant.m_strNick,
                                            applicant.m_strUserID, reason, g.m_strGroupID, g.m_strGroupName});
                         dlg->show();
                         answers.insert(applicant.m_strUserID, dlg);
                         Say(QStringLiteral("applied %1 %2 info=%3")
                                 .arg(g.m_strGroupID, applicant.m_strUserID, dlg->infoLabel()->text()));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_Applyed_Reject,
                     [](const CGroupDetail& g, const QString& reason) {
                         Say(QStringLiteral("rejected %1 reason=%2").arg(g.m_strGroupID, reason));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_New_Member,
                     [](const CGroupDetail& g, const CGroupMemberDetail& m, const QString& way) {
                         Say(QStringLiteral("newmember %1 %2 %3").arg(g.m_strGroupID, m.m_strUserID, way));
                     });
    QObject::connect(
        groups, &CGroupMgr::Response_GetGroupMember, [](const QString& group, int error, const QString&) {
            QStringList ids = CGroup::StoredMemberIDs(group);
            ids.sort();
            Say(QStringLiteral("members %1 %2 %3").arg(group).arg(error).arg(ids.join(QLatin1Char(','))));
        });
    QObject::connect(groups, &CGroupMgr::Response_CedeGroup,
                     [](const QString&, const CGroupDetail& g, const CGroupMemberDetail& m) {
                         Say(QStringLiteral("ceded %1 %2").arg(g.m_strGroupID, m.m_strUserID));
                     });

    QObject::connect(groups, &CGroupMgr::Response_SubmitGroupConfig,
                     [](const QString& error, const CGroupDetail& g) {
                         Say(QStringLiteral("submitted %1 %2")
                                 .arg(g.m_strGroupID, error.isNull() ? QStringLiteral("ok") : error));
                     });
    QObject::connect(groups, &CGroupMgr::Signal_GroupConfigUpdate, [](const CGroupDetail& g) {
        const QString logo = g.m_strLogoPath;
        Say(QStringLiteral("config-update %1 name=%2 bulletin=%3 logo=%4")
                .arg(g.m_strGroupID, CGroup(g.m_strGroupID).GetGroupName(),
                     CGroup(g.m_strGroupID).GetGroupBulletin(),
                     QFileInfo::exists(logo) ? logo.section(QLatin1Char('/'), -4) : QStringLiteral("none")));
    });
    QObject::connect(groups, &CGroupMgr::Signal_Change_Nick,
                     [](const QString& error, const CGroupDetail& g, const CGroupMemberDetail& m) {
                         Say(QStringLiteral("card-set %1 %2 %3 %4")
                                 .arg(g.m_strGroupID, m.m_strUserID, m.m_strNick,
                                      error.isEmpty() ? QStringLiteral("ok") : error));
                     });
    QObject::connect(groups, &CGroupMgr::Response_MemberRemove,
                     [](const QString& error, const QString& user, const QString& group) {
                         Say(QStringLiteral("removed %1 %2 %3")
                                 .arg(group, user, error.isNull() ? QStringLiteral("ok") : error));
                     });
    QObject::connect(
        groups, &CGroupMgr::Signal_MemberKicked,
        [](const QString& group, const QString&, const QString&) { Say(QStringLiteral("kicked ") + group); });
    QObject::connect(groups, &CGroupMgr::Response_SearchGroup, [](const QString&, const SearchListVec&) {
        // After the find dialog has taken the answer.
        QTimer::singleShot(0, &OnGroupFound);
    });

    ClientServices services;
    LoginManager manager(&services);
    loginManager = &manager;
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands([](const QString& line) {
        if (line == QLatin1String("exit") || line == QLatin1String("quit")) {
            QCoreApplication::quit();
            return;
        }
        Run(line);
    });
    const int code = app.exec();
    manager.StopClients();
    KOVXU::RemoveGroupWindows();
    KOVXU::GroupUiServices::Install(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
