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
//        PAGE chosen), "exit"
//   out: "login OK|FAILED text", "ret N", "created GROUP intro-bytes=N", "notice TEXT",
//        "picker-offered A,B", "invited GROUP INVITER", "applied GROUP USER info=TEXT",
//        "newmember GROUP USER WAY", "rejected GROUP reason=TEXT", "members GROUP A,B",
//        "transfer-chosen USER", "ceded GROUP USER", "box TEXT".
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/GroupWindows.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/WLineEdit.h"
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
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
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

// The program's services with boxes that print instead of waiting.
class PrintingBoxes : public KOVXU::GroupUiServices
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
    } else {
        Say(QStringLiteral("unknown ") + line);
    }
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
    // The windows come and go; the process ends on "exit" only.
    app.setQuitOnLastWindowClosed(false);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    char chatlink[XS_IDENTIFIER_SIZE] = {0};
    if (XSInitializeFrame() != 0 || XSCMLoad("chatlink.dll", 0, chatlink) != 0) {
        std::fprintf(stderr, "mirel_group_ui_client: the component did not load\n");
        return 1;
    }
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    PrintingBoxes boxes;
    KOVXU::GroupUiServices::Install(&boxes);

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

    ClientServices services;
    LoginManager manager(&services);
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
    KOVXU::GroupUiServices::Install(nullptr);
    XSCMUnload(chatlink, 1);
    XSUninitializeFrame();
    return code;
}
