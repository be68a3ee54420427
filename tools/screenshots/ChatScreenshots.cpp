// mirel_chat_screenshots: the one-to-one chat window rendered offscreen with the style sheets into
// a folder (scripts/screenshots runs it after mirel_screenshots): a conversation with an online
// friend, the same window while the user is offline, one for a blacklisted peer, the call panel in
// each of its styles, the incoming-call tip and the voice-record indicator; the group chat window
// of a fixed group and of a chat bar.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Widget/Input/VoiceRecordWidget.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace {

// The one-to-one chat window with a short conversation, over canned answers of a signed-in user
// and an online friend.
class ShotChatServices : public KOVXU::ChatWindowServices
{
public:
    QString MyUserId() override { return "wangfang"; }
    QString MyShowName() override { return "王芳"; }
    QString MyDisplayName() override { return "王芳"; }
    QString MyPhotoUrl() override { return QString(); }
    QString MySignature() override { return QString(); }
    QString MyFacePath() override
    {
        return smallHeads.isEmpty() ? "../Resources/Face/FriendPortrait/PortraitID_5.png"
                                    : smallHeads + "/own.png";
    }
    int MyStatus() override { return status; }
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    bool PeerPresence(const QString&, int& status) override
    {
        status = smallHeads.isEmpty() ? 7 : 8;
        return true;
    }
    bool IsFriend(const QString&) override { return true; }
    bool PeerSummaryStatus(const QString&, int& status) override
    {
        status = smallHeads.isEmpty() ? 7 : 8;
        return true;
    }
    QString PeerHeadPath(const QString&) override
    {
        if (!smallHeads.isEmpty())
            return smallHeads + "/peer.png";
        return "../Resources/Face/FriendPortrait/PortraitID_2.png";
    }
    bool HasBlackList() override { return true; }
    bool IsBlacklisted(const QString& id) override { return id == blocked; }
    bool IsSecretary(const QString&) override { return false; }
    int SendOneToOneMessage(const MessageSendMsgRequest&) override { return 0; }
    void SendMessageReport(const CMessage&, const QString&) override {}
    void AddPendingReport(const CMessage&, const QString&) override {}
    bool IsInPeerList(const QString&) override { return false; }
    void ReleasePeerReports(const QString&) override {}
    void RemovePeer(const QString&) override {}
    void ResendMessage(const QString&, const QString&, const QString&) override {}
    int GetMessageByIndex(const CMessageIndex&, CMessage&) override { return -1; }
    bool SaveNotice(const QString&, const QString&, int, bool) override { return true; }
    bool AutoReplyOnAway() override { return false; }
    QString AutoReplyContent() override { return QString(); }
    bool MediaBusy() override { return false; }
    void ClaimMedia(MediaObserver*, int) override {}
    bool OpenLocalFile(const QString&) override { return false; }
    bool ShowInFolder(const QString&) override { return false; }
    void ShowTip(QWidget*, const QString&, const QString&, int) override {}
    void ShowMessage(QWidget*, const QString&, const QString&, int) override {}
    bool Ask(QWidget*, const QString&, const QString&) override { return true; }

    int status = 7;
    QString blocked;
    // A folder with 40 x 40 heads of both sides, the peer offline; empty: the usual heads.
    QString smallHeads;
};

ShotChatServices g_services;

// A call that the VoIP client takes (session 7), with no sound and no friend list.
class ShotVoipServices : public KOVXU::VoipCallServices
{
public:
    int CallNew(const QByteArray&) override { return 7; }
    int AcceptCall(int) override { return 1; }
    void CloseCall(int) override {}
    void SetSpeakerVolume(int) override {}
    void SetMicVolume(int) override {}
    int SpeakerVolume() override { return 70; }
    int MicVolume() override { return 50; }
    int StartRing(const QByteArray&) override { return 1; }
    void StopRing() override {}
    QString PeerShowName(const QString&) override { return QString::fromUtf8("李娜"); }
    void MarkFriendHermit(const QString&) override {}
    void StartFriendHermitTimer(const QString&) override {}
    bool MediaRecordingOrPreviewing() override { return false; }
    // The machine that takes the pictures may have no sound card: the call goes on as with one.
    bool HasSoundDevices() override { return true; }
};

ShotVoipServices g_voip;

// The group chat window's answers: the user is the owner of a group of three, two of them online.
class ShotGroupServices : public KOVXU::ForwardingGroupChatServices
{
public:
    QString MyUserId() override { return "wangfang"; }
    bool IsOffline() override { return false; }
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    int MyAffiliation(const QString&) override { return 4; }
    int GroupType(const QString&) override { return 2; }
    QString GroupName(const QString& groupId) override
    {
        return groupId == "bar" ? "周末聚餐" : "项目评审组";
    }
    QString MemberDisplayName(const QString&, const QString& userId) override
    {
        return userId == "lina" ? "李娜" : userId == "zhaolei" ? "赵磊" : "王芳";
    }
    int OnlineMembers(const QString&) override { return 2; }
    int TotalMembers(const QString&) override { return 3; }
    int MsgPolicy(const QString&) override { return 2; }
    QList<CMessage> UnreadMessages(const QString&) override { return {}; }
    void MarkRead(const QString&) override {}
};

QString g_dataRoot;

QString DataRoot()
{
    return g_dataRoot;
}

// The fixed group in a private user database, for the window's member panel: the user owns it, and
// of its three members two are online.
bool StoreGroup()
{
    CUser::GetInstance()->Init(QStringLiteral("sys-shot"), QStringLiteral("wangfang"), QStringLiteral("tok"),
                               7);
    if (DBAPI::init("sys-shot") != 1)
        return false;
    CGroupDetail group;
    group.m_strGroupID = QStringLiteral("review");
    group.m_strGroupName = QString::fromUtf8("项目评审组");
    group.m_nGroupType = GroupType_Closed;
    group.m_nAffiliation = Affiliation_Owner;
    group.m_strGroupDesc = QString::fromUtf8("每周四下午四点评审，资料提前一天发到群里。");
    CGroup::Save2DB(group);
    const char* const members[][2] = {{"wangfang", "王芳"}, {"lina", "李娜"}, {"zhaolei", "赵磊"}};
    GroupMemberVec stored;
    for (const auto& m : members) {
        CGroupMemberDetail member;
        member.m_strUserID = QString::fromLatin1(m[0]);
        member.m_strNick = QString::fromUtf8(m[1]);
        member.m_nAffiliation = stored.isEmpty() ? Affiliation_Owner : Affiliation_Member;
        stored << member;
    }
    CGroup::SaveGroupMembers2DB(group.m_strGroupID, stored);
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    mgr->LoadGroupSummaryMapFromDB();
    const int presence[] = {7, 7, 8};
    for (int i = 0; i < 3; ++i)
        mgr->SetMemberPresence(group.m_strGroupID, stored.at(i).m_strUserID, presence[i]);
    return true;
}

// A group window of the fixed group or of the chat bar, with a short conversation.
std::unique_ptr<QWidget> GroupWindow(bool chatBar)
{
    GetEmotionTable();
    const QString id = chatBar ? "bar" : "review";
    auto w = std::make_unique<KOVXU::KovChatGroupDlg>(nullptr);
    w->setChatIdAndType(id, chatBar ? 0 : 1);
    if (chatBar)
        w->showAddMemberButton(true);
    w->setChatID(id);
    w->setPreassignMode(false);
    w->setFGroupID(id);
    if (chatBar) {
        w->setHeadIcon("../Resources/Skins_1/Background/FGroup_DefaultHead_0.png");
        w->setDisplayName("周末聚餐");
    } else {
        w->setChatInfo({id, "项目评审组", "../Resources/Skins_1/Background/FGroup_DefaultHead_0.png",
                        "每周四下午四点评审，资料提前一天发到群里。"});
        // The stored members, as the panel shows them once the group service answered.
        w->FGroupListWidget->readFGroupMemberList(id);
    }
    w->show();
    const QString today = QDateTime::currentDateTime().toString("yyyy-MM-dd ");
    const auto text = [&](const char* mid, const char* from, const char* body, const char* time) {
        CMessage m;
        m.m_strMsgID = mid;
        m.m_strBody = QString::fromUtf8(body);
        m.m_strTime = today + time;
        m.m_iMsgContentType = 1;
        m.m_eType = MessageKind_Group;
        m.m_bNewArrival = false;
        m.m_fromMessagePartner = CMessagePartner(from, Partner_GroupMember, id);
        CMessagePartner own("wangfang", Partner_User);
        own.SetGroupID(id);
        m.m_toMessagePartner = own;
        return m;
    };
    w->appendMessage(text("g1", "lina", "资料我放在群文件里了[smile]", "15:02:10"));
    w->appendMessage(text("g2", "zhaolei", "好的，我四点前看完", "15:03:40"));
    w->xLeftChatWidget->onClickedSendPushButton("g3", "收到，四点见[ok]", QString());
    // The messages are shown from the event loop.
    for (int i = 0; i < 20 && w->queuedCount() > 0; ++i)
        QCoreApplication::processEvents();
    return std::unique_ptr<QWidget>(std::move(w));
}

bool Save(QWidget* widget, const QString& output, const char* name)
{
    const QString file = output + "/" + name + ".png";
    shots::CheckLayout(widget, QString::fromLatin1(name));
    if (widget->grab().save(file)) {
        std::printf("%s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "chat screenshots: cannot write %s\n", qPrintable(file));
    return false;
}

std::unique_ptr<QWidget> ChatWindow(const char* peer)
{
    GetEmotionTable();
    auto w = std::make_unique<KOVXU::KovChatDlg>(nullptr);
    w->setTitleData({peer, "../Resources/Face/FriendPortrait/PortraitID_2.png", "李娜", "今天也要加油"});
    w->setPrecenceStatus("7");
    // The first show loads the view's page; what arrives afterwards is shown at once.
    w->show();
    const QString today = QDateTime::currentDateTime().toString("yyyy-MM-dd ");
    const auto text = [&](const char* id, const char* body, const char* time) {
        CMessage m;
        m.m_strMsgID = id;
        m.m_strBody = QString::fromUtf8(body);
        m.m_strTime = today + time;
        m.m_iMsgContentType = 1;
        m.m_fromMessagePartner = CMessagePartner("lina", Partner_User);
        return m;
    };
    w->appendRecvMessage(text("r1", "下午的评审改到四点了[smile]", "15:02:10"), "李娜");
    w->appendRecvMessage(text("r2", "资料我放在 www.example.com/review 了，<草稿> 版本", "15:02:40"), "李娜");
    w->msgWidget->onClickedSendPushButton("o1", "收到，我四点准时到[ok]", QString());
    CMessage own;
    own.m_strMsgID = "o1";
    w->onReceiveMessageReport(own, MessageStatus_Read);
    w->msgWidget->richTextWidget->setMsgText("顺便带上投影仪的转接头");
    return std::unique_ptr<QWidget>(std::move(w));
}

// The file page beside the chat: an offer of the peer, a file of the user's under way and one
// waiting for a free place.
void ShowFilePage(KOVXU::KovChatDlg* w)
{
    MessageFileInvite invite;
    invite.m_strSessionId = "ft-in";
    invite.m_strFileName = QString::fromUtf8("评审资料.pdf");
    invite.m_strFileSize = "2411724";
    invite.m_strFileDate = "2026-12-01 10:00:00";
    w->appendFileTSWidget(invite);
    w->fileTsTab->addFsItem("ft-out", "../Resources/Css/DefaultSheet.css", 524288, 0, 1, QString(), 1);
    w->fileTsTab->recvAcceptfileNotify("ft-out", 0);
    for (int i = 0; i < 3; ++i)
        w->fileTsTab->recvAcceptftStateNotify("ft-out", 196608);
    w->fileTsTab->addFsItem("../Resources/Css/KovSheet_0.css", "ft-queued");
    w->onShowRightWidget(1, 1);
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
    // The windows ask the program's own services; the scenes install their stand-ins over them.
    ProgramWindowServices windowServices;
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    if (!QDir().mkpath(output))
        return 1;
    KOVXU::ChatWindowServices::setInstance(&g_services);
    struct Shot
    {
        const char* name;
        int status;
        const char* blocked;
    } shots[] = {{"chat-window", 7, ""},
                 {"chat-window-offline", 8, ""},
                 {"chat-window-offline-small-heads", 8, ""},
                 {"chat-window-blacklisted", 7, "lina"},
                 {"chat-window-files", 7, ""}};
    int failed = 0;
    for (const Shot& shot : shots) {
        g_services.status = shot.status;
        g_services.blocked = QString::fromLatin1(shot.blocked);
        // Heads as a server may hand them out, smaller than the 100-pixel head labels.
        QTemporaryDir heads;
        g_services.smallHeads.clear();
        if (qstrcmp(shot.name, "chat-window-offline-small-heads") == 0 && heads.isValid()) {
            QPixmap(QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_5.png"))
                .scaled(40, 40)
                .save(heads.path() + "/own.png");
            QPixmap(QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_2.png"))
                .scaled(40, 40)
                .save(heads.path() + "/peer.png");
            g_services.smallHeads = heads.path();
        }
        std::unique_ptr<QWidget> widget = ChatWindow("lina");
        if (qstrcmp(shot.name, "chat-window-files") == 0)
            ShowFilePage(static_cast<KOVXU::KovChatDlg*>(widget.get()));
        widget->show();
        QCoreApplication::processEvents();
        const QString file = output + "/" + shot.name + ".png";
        shots::CheckLayout(widget.get(), QString::fromLatin1(shot.name));
        if (widget->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "chat screenshots: cannot write %s\n", qPrintable(file));
            ++failed;
        }
        // The window deletes itself when closed.
        static_cast<KOVXU::KovChatDlg*>(widget.release())->ForceClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The call page in each style: a call placed from the window, then the panel's styles (0 is
    // the window after the call, whose page has closed).
    KOVXU::VoipCallServices::setInstance(&g_voip);
    const char* const styleShots[] = {"chat-call-style-0", "chat-call-style-1", "chat-call-style-2",
                                      "chat-call-style-3", "chat-call-style-4"};
    for (int style = 4; style >= 0; --style) {
        std::unique_ptr<QWidget> widget = ChatWindow("lina");
        auto* chat = static_cast<KOVXU::KovChatDlg*>(widget.get());
        chat->form().voipButton->click();
        if (style == 4)
            chat->voipcallwidget->slt_Accept();
        else
            chat->voipcallwidget->setStyle(style);
        if (style == 4) {
            for (int i = 0; i < 83; ++i)
                chat->voipcallwidget->slt_UpdateTimer();
        }
        widget->show();
        QCoreApplication::processEvents();
        if (!Save(widget.get(), output, styleShots[style]))
            ++failed;
        chat->voipcallwidget->setStyle(0);
        static_cast<KOVXU::KovChatDlg*>(widget.release())->ForceClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        KOVXU::VoipCallTipDlg tip;
        tip.SetLabelText(QString::fromUtf8("李娜 来电……"));
        tip.show();
        QCoreApplication::processEvents();
        if (!Save(&tip, output, "voip-call-tip"))
            ++failed;
        tip.hide();
    }
    {
        KOVXU::VoiceRecordWidget indicator;
        for (int i = 0; i < 12; ++i)
            indicator.onTimerOut();
        indicator.show();
        QCoreApplication::processEvents();
        if (!Save(&indicator, output, "voice-record-indicator"))
            ++failed;
    }
    KOVXU::VoipCallServices::setInstance(nullptr);

    // The group chat window: a fixed group the user owns, and a chat bar.
    {
        QTemporaryDir data;
        g_dataRoot = data.path() + "/";
        SetUserDataRootSource(&DataRoot);
        if (!StoreGroup()) {
            std::fprintf(stderr, "chat screenshots: no user database\n");
            ++failed;
        }
        ShotGroupServices groups;
        KOVXU::GroupChatWindowServices::setInstance(&groups);
        CGroupSummary bar;
        bar.m_strGroupID = "bar";
        bar.m_nGroupType = 3;
        bar.m_nAffiliation = 4;
        CGroupMgr::GetInstance()->InsertGroupSummary(bar);
        for (const bool chatBar : {false, true}) {
            std::unique_ptr<QWidget> widget = GroupWindow(chatBar);
            QCoreApplication::processEvents();
            if (!Save(widget.get(), output, chatBar ? "group-chat-window-chatbar" : "group-chat-window"))
                ++failed;
            widget->close();
            widget.release();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        KOVXU::GroupChatWindowServices::setInstance(nullptr);
    }
    KOVXU::ChatWindowServices::setInstance(nullptr);
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
