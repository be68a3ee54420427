#include "client/UI/Group/KovChatGroupDlg.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace KOVXU {

namespace {

GroupChatWindowServices* Services()
{
    return GroupChatWindowServices::instance();
}

QString Utf(const char* text)
{
    return QString::fromUtf8(text);
}

const char kPolicyMark[] = ":/Icon/Skins_1/Icon/icon_RightMenuHook.png";
const char kReceiveIcon[] = "../Resources/Skins_1/Icon/icon_ShieldOrReceive.png";
const char kRejectIcon[] = "../Resources/Skins_1/Icon/icon_RejectMsg.png";
const char kIntroPlaceholder[] = "../Resources/Skins_1/Background/Dlg_FGroup_PublicNotice.png";

// The entries of the settings menu, in construction order.
struct SettingsEntry
{
    const char* name;
    const char* text;
    bool toolTip;
};
const SettingsEntry kSettingsEntries[] = {
    {"actionSetNotice", "设置_群公告", false},
    {"actionLookFGrpDetailsFromDlg", "查看/修改群资料", true},
    {"actionAlterFGrpNoteFromDlg", "修改我的群名片", true},
    {"actionChangeFGrpHeadPicFromDlg", "更换群头像", false},
    {"actionFGrpMemberMangerFromDlg", "成员管理", true},
    {"actionDeleteFGrpFromDlg", "解散该群", true},
    {"actionDropOutFGrpFromDlg", "退出该群", true},
};
// The five message policies 1 to 5.
const SettingsEntry kPolicyEntries[] = {
    {"action_open", "自动弹出消息", true},       {"action_recvAndTi", "接收并提示消息", true},
    {"action_recvNoTi", "接收不提示消息", true}, {"action_noTiBut", "不提示消息只显示数目", true},
    {"action_NoRecv", "完全阻止消息", true},
};

bool IsPreassignedType(int type)
{
    return type == 4 || type == 5;
}

}  // namespace

KovChatGroupDlg::KovChatGroupDlg(QWidget* parent) : BChatDialog(parent)
{
    setupUi(mWorkWidget);
    connect(videoWidget_2, &VideoWidget::signalRequestDownloadVideo, this,
            &KovChatGroupDlg::slotDownloadVideoFile, Qt::QueuedConnection);
    connect(videoWidget_2, &VideoWidget::signalStartRecodVedio, this, &KovChatGroupDlg::slotStartVedio);
    GroupChatWindowServices* services = Services();
    connect(services, &GroupChatWindowServices::NetworkStatus, this, &KovChatGroupDlg::slotNetStatus);
    setWindowTitle(tr("群组聊天"));

    m_bShownOnce = false;
    xLeftChatWidget->setChatMode(1);
    m_strRecordingFile.clear();
    m_iRecordSeconds = 0;
    m_iVideoUploadState = 0;

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(0);
    connect(&m_showTimer, &QTimer::timeout, this, &KovChatGroupDlg::drainShowQueue);

    buildMenus();

    connect(this, &BChatDialog::signalClickedDisplayNameLabel, this,
            &KovChatGroupDlg::onClickedDisplayNameToLookFGrpDetails);
    connect(this, &BChatDialog::signalClickedIcon, this,
            &KovChatGroupDlg::onClickedDisplayNameToLookFGrpDetails);
    connect(this, &BChatDialog::signalClickButton, this, &KovChatGroupDlg::onClickTitleBarFunctionButton);
    connect(this, &BChatDialog::signalMousePressed, this, &KovChatGroupDlg::onMousePressedChatBaseDlg);

    MsgChatWidget* area = xLeftChatWidget;
    connect(area, &MsgChatWidget::signalToSendedText, this, &KovChatGroupDlg::onClickSendMsgPushButton);
    connect(area, &MsgChatWidget::signalToSendedVoiceRecordFile_2, this,
            &KovChatGroupDlg::onSendRecordAudioFile);
    connect(area, &MsgChatWidget::signalSendEmoji, this, &KovChatGroupDlg::onSendEmojiFile);
    connect(area, &MsgChatWidget::signalClickButtonAtInputWidget, this,
            &KovChatGroupDlg::onXLeftChatWidgetFunctionButtonClicked);
    connect(area, &MsgChatWidget::signalClickedLinkUrl_toPalyAudio, this,
            &KovChatGroupDlg::onClickedLinkUrl_toPalyAudio);
    connect(area, &MsgChatWidget::signalClickedLinkUrl_toPalyVideo, this,
            &KovChatGroupDlg::onClickedLinkUrl_toPalyVideo);
    connect(area, &MsgChatWidget::signalClickedLinkUrl_toOpenImage, this,
            &KovChatGroupDlg::onClickedLinkUrl_toOpenImage);
    connect(area, &MsgChatWidget::signalClickedLinkUrl_toReSend, this,
            &KovChatGroupDlg::onClickedLinkUrl_toReSend);
    connect(area, &MsgChatWidget::signalShareFriendChatWidget, this,
            &KovChatGroupDlg::slotShareFriendChatGroupDlg);
    connect(area, &MsgChatWidget::signalShareBroadcast, this,
            &KovChatGroupDlg::slotShareBroadcastChatGroupDlg);
    connect(area, &MsgChatWidget::signalLoadFinished, this, &KovChatGroupDlg::onLoadFinished);
    connect(area, &MsgChatWidget::signalLookGroupDetails, this, &KovChatGroupDlg::slotLookGroupInfo);

    MsgHistoryListWidget* history = historyMsgListWidget;
    connect(history, &MsgHistoryListWidget::signalClickedLinkUrl_toDelete_aMsgHistory, this,
            &KovChatGroupDlg::onClickedLinkUrl_toDelete_aMsgHistory);
    connect(history, &MsgHistoryListWidget::signalClickedAudioFileFromMsgHistory, this,
            &KovChatGroupDlg::onClickedLinkUrl_toPalyAudio);
    connect(history, &MsgHistoryListWidget::signalClickedVidoFileFromMsgHistory, this,
            &KovChatGroupDlg::onClickedLinkUrl_toPalyVideo);
    connect(history, &MsgHistoryListWidget::signalShareHistoryFriendChatWidget, this,
            &KovChatGroupDlg::slotShareFriendChatGroupDlg);
    connect(history, &MsgHistoryListWidget::signalShareHistoryBroadcast, this,
            &KovChatGroupDlg::slotShareBroadcastChatGroupDlg);
    connect(history, &MsgHistoryListWidget::signalHistoryDeleted, this, &KovChatGroupDlg::slotHistoryDeleted);
    connect(history, &MsgHistoryListWidget::signalGrupHistoryClear, this,
            &KovChatGroupDlg::slotGrupHistoryClear);
    connect(history, &MsgHistoryListWidget::signalDoubleMsgBody, area, &MsgChatWidget::slotGetMessageBody);

    connect(buttonGroup, &Q3ButtonGroup::clicked, this, &KovChatGroupDlg::onRightButtonGroupClicked);
    for (XPushButton* tab : {msgHistoryPushButton, videoPushButton})
        connect(tab, &XPushButton::clickedX, this, qOverload<bool>(&KovChatGroupDlg::onRightButtonClickedX));

    GCMemberWidget* members = FGroupListWidget;
    connect(members, &GCMemberWidget::siganlUpdateOnlineNumber, this, &KovChatGroupDlg::onUpdateMemberNumber);
    connect(members, &GCMemberWidget::signalUpdateUserNickName, this, &KovChatGroupDlg::onUpdateUserNickName);
    connect(members, &GCMemberWidget::sig_openFriendProInfo, this, &KovChatGroupDlg::sig_openFriendProInfo);
    connect(members, &GCMemberWidget::sig_chatWithGMebmber, this, &KovChatGroupDlg::sig_chatWithGMebmber);
    connect(members, &GCMemberWidget::signalLookSelfDetails, this, &KovChatGroupDlg::signalLookSelfDetails);
    connect(members, &GCMemberWidget::sig_alterFGroupMemberNoteInfo, this,
            [this](const QString& groupId, int page, bool flag) {
                emit signalLookFGrpDetails(groupId, page, flag);
            });

    connect(services, &GroupChatWindowServices::GroupConfigSubmitted, this,
            &KovChatGroupDlg::onAlterFGroupInfo);
    connect(services, &GroupChatWindowServices::GroupConfigUpdated, this,
            &KovChatGroupDlg::onFGroupUpdateInfo);
    connect(services, &GroupChatWindowServices::GroupConfigUpdated, this,
            &KovChatGroupDlg::onRecvGroupUpdateInfomation);
    connect(services, &GroupChatWindowServices::MsgPolicyChanged, this, &KovChatGroupDlg::slotChangeMsgIcon);
    connect(services, &GroupChatWindowServices::MediaEvent, this, &KovChatGroupDlg::slotMediaEvent);
    connect(services, &GroupChatWindowServices::MediaRecordFinished, this,
            &KovChatGroupDlg::slotMediaRecordFinished);
    connect(services, &GroupChatWindowServices::MediaUploadEvent, this,
            &KovChatGroupDlg::onMessageMultiMediaFileUploadEvent);
    connect(videoWidget_2, &VideoWidget::signalSendRecordedVideoFile, this,
            &KovChatGroupDlg::onSendRecordVideoFile);

    services->RegisterNetListener(this);

    xRightWidget->setFixedWidth(160);
    resize(580, 500);
    setMinimumWidth(580);
    msgHistoryPushButton->hide();
    videoPushButton->hide();
    setRecordButtons(services->MediaIdle());

    m_strOpenVideoLink.clear();
    form().voipButton->hide();
    m_strNoticeBarText.clear();
    m_bShowNoticeBar = false;
    m_bHasNotice = false;
    m_bElideNoticeOnResize = true;
}

KovChatGroupDlg::~KovChatGroupDlg()
{
    // A voice clip this window started stops with it.
    if (!m_strPlayingAudioFile.isEmpty() && Services()->PlayingAudioFile() == m_strPlayingAudioFile)
        Services()->StopPlaying();
    Services()->UnregisterNetListener(this);
}

void KovChatGroupDlg::buildMenus()
{
    m_bIsFGrpManager = false;
    xLeftChatWidget->richTextWidget->msgSetButton->show();
    m_pFGrpSettingMenu = new QMenu(this);
    m_pFGrpMsgSettingMenu = new QMenu(tr("群消息设置"), m_pFGrpSettingMenu);
    m_pFGrpMsgSettingMenu->setObjectName(QStringLiteral("FGrpMsgSettingMenu"));
    auto make = [this](const SettingsEntry& entry) {
        auto* action = new QAction(tr(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        if (entry.toolTip)
            action->setToolTip(tr(entry.text));
        return action;
    };
    for (const SettingsEntry& entry : kSettingsEntries)
        m_settingsOrder.append(make(entry));
    for (const SettingsEntry& entry : kPolicyEntries)
        m_pFGrpMsgSettingMenu->addAction(make(entry));
    // Notice, details, card, picture, the policy sub-menu, members, dissolve, leave.
    for (int i = 0; i < 4; ++i)
        m_pFGrpSettingMenu->addAction(m_settingsOrder.at(i));
    m_pFGrpSettingMenu->addMenu(m_pFGrpMsgSettingMenu);
    for (int i = 4; i < m_settingsOrder.size(); ++i)
        m_pFGrpSettingMenu->addAction(m_settingsOrder.at(i));

    connect(m_pFGrpSettingMenu, &QMenu::triggered, this, &KovChatGroupDlg::onFGrpSettingMenu);
    connect(m_pFGrpMsgSettingMenu, &QMenu::triggered, this, &KovChatGroupDlg::onFGroupMsgSettingMenu);
    connect(xLeftChatWidget->richTextWidget->msgSetButton, &QPushButton::clicked, this,
            &KovChatGroupDlg::onmsgSetButtonClicked);
    showNoticePlaceholder();
    RefreshButtonStatus();
}

QAction* KovChatGroupDlg::settingsAction(const char* objectName) const
{
    const QString name = QString::fromLatin1(objectName);
    for (QAction* action : m_settingsOrder)
        if (action->objectName() == name)
            return action;
    for (QAction* action : m_pFGrpMsgSettingMenu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QList<QAction*> KovChatGroupDlg::policyActions() const
{
    return m_pFGrpMsgSettingMenu->actions();
}

int KovChatGroupDlg::markedPolicy() const
{
    const QList<QAction*> actions = policyActions();
    for (int i = 0; i < actions.size(); ++i)
        if (!actions.at(i)->icon().isNull())
            return i + 1;
    return 0;
}

// ---- Binding ------------------------------------------------------------------------------------

void KovChatGroupDlg::setFGroupID(const QString& groupId)
{
    GroupChatWindowServices* services = Services();
    FGroupListWidget->setFGroupID(groupId);
    xLeftChatWidget->setTargetId(groupId);
    xLeftChatWidget->setMyNickName(services->MemberDisplayName(groupId, services->MyUserId()));
    m_strFGroupID = groupId;
    if (FGroupListWidget->isChatBar())
        rightTopWidget->hide();
    const int affiliation = services->MyAffiliation(groupId);
    if (affiliation == 3 || affiliation == 4)
        m_bIsFGrpManager = true;
    onUpdateMemberNumber(QString(), groupId, FGroupListWidget->isChatBar());
    QString title = services->GroupName(groupId);
    if (title.isEmpty())
        title = groupId;
    setWindowTitle(title);
    const QList<CMessage> unread = services->UnreadMessages(groupId);
    for (const CMessage& message : unread)
        appendMessage(message);
    if (!unread.isEmpty())
        services->MarkRead(groupId);
}

void KovChatGroupDlg::setChatID(const QString& groupId)
{
    xLeftChatWidget->setViewGroupId(groupId);
    historyMsgListWidget->setGroupID(groupId);
}

void KovChatGroupDlg::setHeadIcon(const QString& path)
{
    BChatDialog::setHeadIcon(path, 0, 0);
}

void KovChatGroupDlg::setChatInfo(const QStringList& info)
{
    if (info.size() < 3)
        return;
    m_strFGroupID = info.at(0);
    setDisplayName(info.at(1));
    setHeadIcon(info.at(2));
    // Three texts: the group has no introduction (the placeholder shows).
    setBulletin(info.value(3));
}

void KovChatGroupDlg::setBulletin(const QString& text)
{
    if (text.isEmpty()) {
        showNoticePlaceholder();
        return;
    }
    labelPublicNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelPublicNotice->setTextFormat(Qt::PlainText);
    labelPublicNotice->setText(WrapTextByWidth(text, 137, labelPublicNotice->fontMetrics()));
}

void KovChatGroupDlg::showNoticePlaceholder()
{
    labelPublicNotice->setAlignment(Qt::AlignCenter);
    labelPublicNotice->setPixmap(QPixmap(QString::fromLatin1(kIntroPlaceholder)));
}

void KovChatGroupDlg::setPreassignMode(bool on)
{
    m_bShowNoticeBar = on;
    xLeftChatWidget->setWarningVisible(on);
}

void KovChatGroupDlg::removeMember(const QString& userId)
{
    FGroupListWidget->removeMember(userId);
}

void KovChatGroupDlg::updateMemberName(const QString& userId, const QString& name)
{
    FGroupListWidget->setMemberDisplayName(userId, name);
}

void KovChatGroupDlg::insertMember(const CGroupMemberDetail& member)
{
    FGroupListWidget->setMemberDisplayName(member.m_strUserID, member.m_strNick);
}

// ---- Title bar, settings and the message policy ----------------------------------------------------

void KovChatGroupDlg::onClickedDisplayNameToLookFGrpDetails(const QString& id)
{
    if (id == m_strFGroupID)
        emit signalLookFGrpDetails(m_strFGroupID, 0, false);
}

void KovChatGroupDlg::slotLookGroupInfo(const QString& id, int lookType)
{
    if (id == m_strFGroupID)
        emit signalLookFGrpDetails(id, lookType, false);
}

void KovChatGroupDlg::onClickTitleBarFunctionButton(int index, const QString& id)
{
    if (id != m_strFGroupID)
        return;
    if (index == 0) {
        emit signalAddMemberFromDlg(m_strFGroupID, QString());
        if (m_bIsFGrpManager)
            emit signalAddMember2TmpGroup(m_strFGroupID);
    } else if (index == 1) {
        pruneSettingsMenu();
        updateMsgPolicyChecks(m_strFGroupID);
        Services()->PopupMenu(m_pFGrpSettingMenu, QPoint(x() + 100, y() + 55), false);
    }
}

void KovChatGroupDlg::pruneSettingsMenu()
{
    const bool preassigned = IsPreassignedType(Services()->GroupType(m_strFGroupID));
    // The entries kept for the role and type, in menu order; the rest leave the one menu.
    QStringList kept;
    if (m_bIsFGrpManager && preassigned)
        kept = QStringList{QStringLiteral("actionSetNotice"), QStringLiteral("actionAlterFGrpNoteFromDlg")};
    else if (m_bIsFGrpManager)
        kept = QStringList{
            QStringLiteral("actionLookFGrpDetailsFromDlg"), QStringLiteral("actionAlterFGrpNoteFromDlg"),
            QStringLiteral("actionChangeFGrpHeadPicFromDlg"), QStringLiteral("actionFGrpMemberMangerFromDlg"),
            QStringLiteral("actionDeleteFGrpFromDlg")};
    else if (preassigned)
        kept = QStringList{QStringLiteral("actionLookFGrpDetailsFromDlg")};
    else
        kept = QStringList{QStringLiteral("actionLookFGrpDetailsFromDlg"),
                           QStringLiteral("actionAlterFGrpNoteFromDlg"),
                           QStringLiteral("actionDropOutFGrpFromDlg")};
    for (QAction* action : m_settingsOrder)
        if (!kept.contains(action->objectName()))
            m_pFGrpSettingMenu->removeAction(action);
    // A member's "退出该群" is always the last entry.
    if (!m_bIsFGrpManager && kept.contains(QStringLiteral("actionDropOutFGrpFromDlg"))) {
        QAction* leave = settingsAction("actionDropOutFGrpFromDlg");
        m_pFGrpSettingMenu->removeAction(leave);
        m_pFGrpSettingMenu->addAction(leave);
    }
}

void KovChatGroupDlg::offlineTip(const char* text)
{
    Services()->ShowTip(this, Utf("提示"), Utf(text), 2);
}

void KovChatGroupDlg::onFGrpSettingMenu(QAction* action)
{
    if (!action)
        return;
    const QString name = action->objectName();
    const bool offline = Services()->IsOffline();
    const char* memberRefusal = "您已经处于离线状态，暂时无法进行成员管理，请上线后再次尝试！";
    if (name == QLatin1String("actionLookFGrpDetailsFromDlg")) {
        emit signalLookFGrpDetails(m_strFGroupID, 0, false);
    } else if (name == QLatin1String("actionAlterFGrpNoteFromDlg")) {
        if (offline)
            offlineTip("您已经处于离线状态，暂时无法修改群名片，请上线后再次尝试！");
        else
            emit signalLookFGrpDetails(m_strFGroupID, 2, false);
    } else if (name == QLatin1String("actionChangeFGrpHeadPicFromDlg")) {
        if (offline)
            offlineTip("您已经处于离线状态，暂时无法修改群头像，请上线后再次尝试！");
        else
            emit signalLookFGrpDetails(m_strFGroupID, 2, true);
    } else if (name == QLatin1String("actionDeleteFGrpFromDlg")) {
        if (offline)
            offlineTip("您已经处于离线状态，暂时无法解散群，请上线后再次尝试！");
        else
            emit signalAdmDeleteFGrpFromDlg(m_strFGroupID);
    } else if (name == QLatin1String("actionDropOutFGrpFromDlg")) {
        if (offline)
            offlineTip("您已经处于离线状态，暂时无法退出群，请上线后再次尝试！");
        else
            emit signalMemberDrogOutFGrpFromDlg(m_strFGroupID);
    } else if (name == QLatin1String("actionFGrpMemberMangerFromDlg")) {
        if (offline)
            offlineTip(memberRefusal);
        else
            emit signalLookFGrpDetails(m_strFGroupID, 1, false);
    } else if (name == QLatin1String("actionSetNotice")) {
        if (offline)
            offlineTip(memberRefusal);
        else
            emit signalLookFGrpDetails(m_strFGroupID, 4, false);
    }
}

void KovChatGroupDlg::updateMsgPolicyChecks(const QString& groupId)
{
    int policy = Services()->MsgPolicy(groupId);
    if (policy == 0)
        policy = 2;
    if (policy < 1 || policy > 5)
        return;
    const QList<QAction*> actions = policyActions();
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setIcon(i + 1 == policy ? QIcon(QString::fromLatin1(kPolicyMark)) : QIcon());
}

void KovChatGroupDlg::onmsgSetButtonClicked()
{
    updateMsgPolicyChecks(m_strFGroupID);
    Services()->PopupMenu(m_pFGrpMsgSettingMenu, Services()->CursorPos(), true);
}

void KovChatGroupDlg::onFGroupMsgSettingMenu(QAction* action)
{
    const int policy = policyActions().indexOf(action) + 1;
    if (policy < 1)
        return;
    if (Services()->IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法设置，请上线后再次尝试！");
        return;
    }
    // The answer comes back as the group manager's policy signal.
    Services()->RequestMsgPolicy(m_strFGroupID, policy);
}

void KovChatGroupDlg::updateMsgPolicyIcon(const CGroupDetail& detail)
{
    if (detail.m_strGroupID != m_strFGroupID)
        return;
    const int policy = detail.m_nMsgPolicy;
    const char* icon = policy >= 0 && policy <= 2   ? kReceiveIcon
                       : policy >= 3 && policy <= 6 ? kRejectIcon
                                                    : nullptr;
    if (!icon)
        return;
    m_strPolicyIcon = QString::fromLatin1(icon);
    xLeftChatWidget->richTextWidget->msgSetButton->setIcon(QIcon(m_strPolicyIcon));
}

void KovChatGroupDlg::slotChangeMsgIcon(const CGroupDetail& detail)
{
    updateMsgPolicyIcon(detail);
}

// ---- Group picture, introduction, member count ---------------------------------------------------

void KovChatGroupDlg::chooseHeadPicture(const CGroupDetail& detail)
{
    const bool preassigned = IsPreassignedType(detail.m_nGroupType);
    const QString folder = GetClientPath(kPathSkinBackground);
    const QString fallback = folder + (preassigned ? QStringLiteral("PGroup_DefaultHead_0.png")
                                                   : QStringLiteral("FGroup_DefaultHead_0.png"));
    const QString logo = detail.m_strLogoPath;
    if (logo.isEmpty() || !QFileInfo::exists(logo)) {
        setHeadIcon(fallback);
        return;
    }
    if (!preassigned) {
        setHeadIcon(logo);
        return;
    }
    const QString composed = MakePublicGroupHeadPic(logo, detail.m_strGroupID);
    setHeadIcon(composed.isEmpty() ? folder + QStringLiteral("PGroup_DefaultHead_0.png") : composed);
}

void KovChatGroupDlg::onAlterFGroupInfo(const QString&, const CGroupDetail& detail)
{
    if (detail.m_strGroupID != m_strFGroupID)
        return;
    setDisplayName(detail.m_strGroupName);
    if (detail.m_nGroupType == 3)
        return;
    chooseHeadPicture(detail);
    // The panel is the group's introduction, the description the window opened with; the
    // bulletin is a notice of its own, shown in the notice bar.
    setBulletin(detail.m_strGroupDesc);
}

void KovChatGroupDlg::onFGroupUpdateInfo(const CGroupDetail& detail)
{
    if (detail.m_strGroupID != m_strFGroupID)
        return;
    setDisplayName(detail.m_strGroupName);
    if (detail.m_nGroupType == 3)
        return;
    chooseHeadPicture(detail);
}

void KovChatGroupDlg::onRecvGroupUpdateInfomation(const CGroupDetail& detail)
{
    if (detail.m_strGroupID == m_strFGroupID)
        setBulletin(detail.m_strGroupDesc);
}

void KovChatGroupDlg::onUpdateMemberNumber(const QString&, const QString& groupId, bool isChatBar)
{
    if (groupId != m_strFGroupID)
        return;
    const QString label = isChatBar ? tr("聊吧成员") : tr("群成员");
    FGroupMemberNumberLabel->setText(label +
                                     QStringLiteral("(%1)").arg(QStringLiteral("%1/%2")
                                                                    .arg(Services()->OnlineMembers(groupId))
                                                                    .arg(Services()->TotalMembers(groupId))));
}

void KovChatGroupDlg::onUpdateUserNickName(const QString& name)
{
    xLeftChatWidget->setMyNickName(name);
}

// ---- Right-hand panel ------------------------------------------------------------------------------

void KovChatGroupDlg::onShowRightWidget(int page, int subPage)
{
    const int w = width();
    const int h = height();
    setMinimumWidth(0);
    const int left = widgetLLeft->width();
    int target = 0;
    int minimum = 0;
    if (page == 1) {
        xRightWidget->setFixedWidth(280);
        target = std::max(left + 282, 700);
        minimum = 700;
    } else {
        xRightWidget->setFixedWidth(160);
        target = std::max(left + 162, 580);
        minimum = 580;
    }
    const int targetHeight = std::max(h, 500);
    QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : target;
    if (std::abs(w - available) < 3 || target > available)
        target = available;
    resize(target, targetHeight);
    setMinimumWidth(std::min(minimum, available));
    stackedWidget->setCurrentIndex(page == 1 ? 1 : 0);
    if (page != 1)
        return;
    stackedWidget_2->setCurrentIndex(subPage == 1 ? 1 : 0);
    XPushButton* tab = subPage == 1 ? videoPushButton : msgHistoryPushButton;
    tab->show();
    tab->setChecked(true);
}

void KovChatGroupDlg::onRightButtonGroupClicked(int id)
{
    if (id >= 0 && id <= 2 && id < stackedWidget_2->count())
        stackedWidget_2->setCurrentIndex(id);
}

// ---- Button states and lifetime ----------------------------------------------------------------------

void KovChatGroupDlg::RefreshButtonStatus()
{
    const bool enabled = !Services()->IsOffline();
    setFunctionButtonsEnabled(enabled);
    for (const char* name :
         {"actionAlterFGrpNoteFromDlg", "actionChangeFGrpHeadPicFromDlg", "actionDeleteFGrpFromDlg",
          "actionDropOutFGrpFromDlg", "actionFGrpMemberMangerFromDlg"})
        if (QAction* action = settingsAction(name))
            action->setEnabled(enabled);
    m_pFGrpMsgSettingMenu->setEnabled(enabled);
    xLeftChatWidget->setToolButtonsEnabled(enabled);
    videoWidget_2->setSendVideoButtonEnabled(enabled);
    FGroupListWidget->setMemberActionsEnabled(enabled);
}

void KovChatGroupDlg::NetStatusChange(int status)
{
    RCS_LOG(2, "KovChatGroupDlg::NetStatusChange", "NetStatus:%d", status);
    RefreshButtonStatus();
}

void KovChatGroupDlg::showEvent(QShowEvent* event)
{
    if (!m_bShownOnce) {
        xLeftChatWidget->resetView();
        m_bShownOnce = true;
        const QList<CMessage> waiting = m_lstPendingMsg;
        m_lstPendingMsg.clear();
        // What waited for the first show goes into the page as soon as it is all queued there,
        // not at the view's next insertion of a burst.
        m_flushWhenDrained = !waiting.isEmpty();
        for (const CMessage& message : waiting)
            appendMessage(message);
    }
    if (m_bHasNotice)
        refitNoticeBar();
    BChatDialog::showEvent(event);
}

void KovChatGroupDlg::closeEvent(QCloseEvent* event)
{
    videoWidget_2->close();
    BChatDialog::closeEvent(event);
}

void KovChatGroupDlg::reject()
{
    videoWidget_2->close();
    BChatDialog::reject();
}

void KovChatGroupDlg::resizeEvent(QResizeEvent* event)
{
    BChatDialog::resizeEvent(event);
    if (m_bHasNotice && m_bElideNoticeOnResize)
        refitNoticeBar();
}

bool KovChatGroupDlg::eventFilter(QObject* watched, QEvent* event)
{
    return BChatDialog::eventFilter(watched, event);
}

}  // namespace KOVXU
