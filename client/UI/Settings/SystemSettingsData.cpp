// Loading the settings into the pages and saving them: the local settings of the settings store,
// the saved account, the start-up entry, the server-side settings and the answers of the
// servers; the hot keys' check, saving and hand-back.
#include "client/UI/Settings/HotKeyEdit.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SettingsValues.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/KovSetting.h"
#include "client/db/SettingKeys.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

namespace KOVXU {

using namespace SettingsValues;

namespace {

const char kDefaultAutoReply[] = "您好，我现在有事不在，一会再跟您联系。";

struct SoundRow
{
    const char* optionKey;
    const char* fileKey;
    const char* name;
    const char* fallback;
};

const SoundRow kSoundRows[] = {
    {"FriendMsgSoundOption", "FriendMsgSoundFile", "friendmsg.wav", "../Resources/Audio/newMessage.wav"},
    {"GroupMessageSoundOption", "GroupMessageSoundFile", "groupmsg.wav", "../Resources/Audio/msg.wav"},
    {"FriendOnlineSoundOption", "FriendOnlineSoundFile", "friendonline.wav", "../Resources/Audio/Global.wav"},
    {"SystemMessageSoundOption", "SystemMessageSoundFile", "system.wav", "../Resources/Audio/shake.wav"},
};

struct HotKeyRow
{
    int id;
    const char* key;
    const char* fallback;
};

const HotKeyRow kGetMsgRow = {SystemSettingsDlg::kGetMsgHotKey, "ShortCutKeyForGetMsg", "CTRL+ALT+Z"};
const HotKeyRow kFeedsRow = {SystemSettingsDlg::kFeedsHotKey, "ShortCutKeyForFeeds", "CTRL+ALT+T"};

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

QString StoredHotKey(const HotKeyRow& row)
{
    return ReadText(L(row.key), L(row.fallback));
}

// "hh:mm" to the form the server setting takes.
QString DndTime(const QTime& time)
{
    return QStringLiteral("0000-00-00 ") + time.toString(QStringLiteral("hh:mm"));
}

}  // namespace

void SystemSettingsDlg::initData()
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    clearPasswords();
    // The broadcast receive setting is asked at once as well as when its page opens, so that the
    // page shows the server's value; until it is known the box is disabled and not saved.
    m_nFeedReject = -1;
    recvBroadcast->setEnabled(false);
    if (!services->IsOffline()) {
        services->RequestGetSelfInfo();
        services->QueryFeedConfig();
    }
    fillBindRows(false);

    // Short-message do-not-disturb: only a number of the operator's own network can use it.
    bool flag = false;
    QString begin, end;
    services->GetSMSDNDInfo(flag, begin, end);
    const QString home = services->GetHomeLocation();
    const bool otherNetwork = (home == QLatin1String("0") && m_strBindEmail.isEmpty()) ||
                              (home == QLatin1String("2") && !m_strBindMobile.isEmpty());
    if (!otherNetwork && home == QLatin1String("1") && !m_strBindMobile.isEmpty()) {
        checkBoxNoDisturb->setChecked(flag);
        checkBoxNoDisturb->setEnabled(flag);
        timeEditFrom->setEnabled(flag);
        timeEditTo->setEnabled(flag);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s", "<<<绑定了Norvane手机号！>>>");
    } else {
        checkBoxNoDisturb->setChecked(false);
        checkBoxNoDisturb->setEnabled(false);
        timeEditFrom->setEnabled(false);
        timeEditTo->setEnabled(false);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s",
                otherNetwork ? "<<<未绑定手机号，或者绑定了异网手机号！>>>" : "<<<其他情况！>>>");
    }
    setDndTimes(begin, end);

    // Friend-add policy.
    const int privacy = services->GetFriendPrivacy();
    const int confirm = services->GetAutoConfirmFriend();
    if (privacy == 1 && confirm == 2) {
        radioButton_3->setChecked(true);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s", "允许任何人（默认）!");
    } else if (privacy == 2 && confirm == 2) {
        radioButton_4->setChecked(true);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s",
                "仅允许通讯录中联系人加我（针对手机用户有效）!");
    } else if (privacy == 1 && confirm == 1) {
        radioButton_5->setChecked(true);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s", "需要验证信息!");
    } else if (privacy == 3 && confirm == 2) {
        radioButton_6->setChecked(true);
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::initData", "%s", "不允许任何人加我为好友!");
    }

    checkBoxStranger->setChecked(services->GetAutoConfirm());
    services->QueryComConfig();

    checkBoxAutoRun->setChecked(services->IsAutoRun());
    bool remembers = false, autoLogin = false;
    if (services->GetAccountAutoLogin(remembers, autoLogin) && remembers) {
        checkBoxLogin->setEnabled(true);
        checkBoxLogin->setChecked(autoLogin);
    } else {
        checkBoxLogin->setEnabled(false);
    }

    checkBoxWeb->setChecked(ReadInt(L("PopMiniWebPortalOnLoginSuccess"), 1) == 1);
    checkBoxForefront->setChecked(ReadInt(L("AlwaysOnFront"), 1) == 1);
    checkBoxHide->setChecked(KovSetting::GetInstance()->GetIntValue(L("AutoHideOnDockSide"),
                                                                    GetAutoHideOnDockSide(),
                                                                    KovSetting::kUserScope) == 1);
    if (ReadInt(L("MirelExitPolicyOnCloseMainGui"), 0) == 0)
        radioButtonMinimize->setChecked(true);
    else
        radioButtonExit->setChecked(true);
    checkBoxSoundClosed->setChecked(ReadInt(L("CloseAllSounds"), 0) == 1);

    QString* paths[] = {&m_strFriendMsgSound, &m_strGroupMsgSound, &m_strFriendOnlineSound,
                        &m_strSystemMsgSound};
    QLabel* labels[] = {m_pFriendMsgFileLabel, m_pGroupMsgFileLabel, m_pFriendOnlineFileLabel,
                        m_pSystemMsgFileLabel};
    bool* switches[] = {&m_bFriendMsgSoundOn, &m_bGroupMsgSoundOn, &m_bFriendOnlineSoundOn,
                        &m_bSystemMsgSoundOn};
    for (int row = 0; row < 4; ++row) {
        QString label;
        ReadSound(L(kSoundRows[row].fileKey), L(kSoundRows[row].name), *paths[row], label);
        labels[row]->setText(label);
    }
    for (int row = 0; row < 4; ++row) {
        const bool on = ReadInt(L(kSoundRows[row].optionKey), 1) != 0;
        m_listSoundItem[row]->setText(2, on ? QStringLiteral("开启") : QStringLiteral("关闭"));
        *switches[row] = on;
    }

    // The chat windows read the automatic reply from these two keys.
    textEditAutoReply->setPlainText(KovSetting::GetInstance()->GetStringValue(
        L("AutoReplyOnAwayContent"), L(kDefaultAutoReply), KovSetting::kUserScope));
    checkBoxAutoReply->setChecked(ReadInt(L("AutoReplyOption"), 1) == 1);

    m_strFileTransferPath = NormalizeFolder(
        ReadText(L("FileTransferPath"), SettingKeys::DefaultFileTransferPath(*KovSetting::GetInstance())));
    showFileTransferPath();

    const int place = services->GetUserDataPathType();
    if (place == 1) {
        radioButtonInstallPath->setChecked(true);
        radioButtonMyDocument->setEnabled(false);
    } else if (place == 2) {
        radioButtonInstallPath->setEnabled(false);
        radioButtonMyDocument->setChecked(true);
    }

    const int away = ReadInt(L("AwayOnNoInputOption"), 1);
    checkBoxLeave->setChecked(away != 0);
    spinBox->setValue(ReadInt(L("AwayLimitTime"), 10));
    spinBox->setEnabled(away != 0);
    checkBoxBusy->setChecked(ReadInt(L("BusyOnRunOtherFullScreenApp"), 1) == 1);
    const int tip = ReadInt(L("UserFriendOnlineTip"), 2);
    if (tip == 2)
        rbAllFriendTip->setChecked(true);
    else if (tip == 1)
        rbCloseFriendTip->setChecked(true);
    if (KovSetting::GetInstance()->GetIntValue(L("ShortCutKeyForMsg"), GetShortCutKeyForMsg(),
                                               KovSetting::kUserScope) != 0)
        radioButtonCtrlEnter->setChecked(true);
    else
        radioButtonEnter->setChecked(true);

    m_pGetMsgHotKeyEdit->setText(StoredHotKey(kGetMsgRow));
    m_pFeedsHotKeyEdit->setText(StoredHotKey(kFeedsRow));

    pushButtonApply->setEnabled(false);
    connectChangeTracking();

    SettingsMicroblog* microblog = SettingsMicroblog::instance();
    microblog->SetSecondListener([this] { updateSinaBindState(); });
    updateSinaBindState();
}

void SystemSettingsDlg::saveSettings()
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    if (!services->IsOffline()) {
        // The broadcast setting goes to the server only once the box shows the server's value
        // and the user changed it: a box that was never filled would turn the broadcasts off.
        const bool feedKnown = m_nFeedReject != -1;
        if (feedKnown && recvBroadcast->isChecked() != (m_nFeedReject == 0))
            services->SetFeedConfig(!recvBroadcast->isChecked());
        if (checkBoxStranger->isChecked() != services->GetAutoConfirm())
            services->SetComConfig(feedKnown ? (recvBroadcast->isChecked() ? 1 : 0) : -1, true,
                                   checkBoxStranger->isChecked());
        services->SetSMSDNDInfo(checkBoxNoDisturb->isChecked(), DndTime(timeEditFrom->time()),
                                DndTime(timeEditTo->time()));
        int privacy = -1, confirm = -1;
        if (radioButton_3->isChecked()) {
            privacy = 1;
            confirm = 2;
        } else if (radioButton_5->isChecked()) {
            privacy = 1;
            confirm = 1;
        } else if (radioButton_6->isChecked()) {
            privacy = 3;
            confirm = 2;
        } else if (radioButton_4->isChecked()) {
            privacy = 2;
            confirm = 2;
        }
        services->RequestUpdateSelfInfo(QString(), QString(), -1, privacy, confirm);
    }
    services->SetAutoRun(checkBoxAutoRun->isChecked());
    services->SetAccountAutoLogin(checkBoxLogin->isChecked());

    WriteInt(L("PopMiniWebPortalOnLoginSuccess"), checkBoxWeb->isChecked() ? 1 : 0);
    WriteInt(L("AlwaysOnFront"), checkBoxForefront->isChecked() ? 1 : 0);
    WriteInt(L("AutoHideOnDockSide"), checkBoxHide->isChecked() ? 1 : 0);
    WriteInt(L("MirelExitPolicyOnCloseMainGui"), radioButtonMinimize->isChecked() ? 0 : 1);

    QString* paths[] = {&m_strFriendMsgSound, &m_strGroupMsgSound, &m_strFriendOnlineSound,
                        &m_strSystemMsgSound};
    const bool switches[] = {m_bFriendMsgSoundOn, m_bGroupMsgSoundOn, m_bFriendOnlineSoundOn,
                             m_bSystemMsgSoundOn};
    QString stored[4];
    for (int row = 0; row < 4; ++row)
        stored[row] = SoundToStore(*paths[row], L(kSoundRows[row].name), L(kSoundRows[row].fallback));
    WriteInt(L("CloseAllSounds"), checkBoxSoundClosed->isChecked() ? 1 : 0);
    for (int row = 0; row < 4; ++row)
        WriteInt(L(kSoundRows[row].optionKey), switches[row] ? 1 : 0);
    for (int row = 0; row < 4; ++row)
        WriteText(L(kSoundRows[row].fileKey), stored[row]);
    WriteInt(L("MailTipSwitch"), m_bMailTipOn ? 1 : 0);
    // The switch also under the key the chat windows read, and the text under its own key: the
    // key "AutoReplyOnAway" is the chat's switch and never holds the text.
    WriteInt(L("AutoReplyOption"), checkBoxAutoReply->isChecked() ? 1 : 0);
    KovSetting::GetInstance()->SetBoolValue(L("AutoReplyOnAway"), checkBoxAutoReply->isChecked(),
                                            KovSetting::kUserScope);
    WriteText(L("AutoReplyOnAwayContent"), textEditAutoReply->toPlainText());
    WriteText(L("FileTransferPath"), m_strFileTransferPath);

    WriteInt(L("AwayOnNoInputOption"), checkBoxLeave->isChecked() ? 1 : 0);
    WriteInt(L("AwayLimitTime"), spinBox->value());
    WriteInt(L("BusyOnRunOtherFullScreenApp"), checkBoxBusy->isChecked() ? 1 : 0);
    WriteInt(L("UserFriendOnlineTip"), rbAllFriendTip->isChecked() ? 2 : 1);
    WriteInt(L("ShortCutKeyForMsg"), radioButtonCtrlEnter->isChecked() ? 1 : 0);

    for (const auto& pair :
         {std::make_pair(&kGetMsgRow, m_pGetMsgHotKeyEdit), std::make_pair(&kFeedsRow, m_pFeedsHotKeyEdit)}) {
        const QString text = pair.second->text();
        if (text != StoredHotKey(*pair.first)) {
            WriteText(L(pair.first->key), text);
            emit signalHotKeyTomainWindow(pair.first->id, text);
        }
    }

    KovSetting::GetInstance()->WriteAllSetting2DB();
    emit signalToMainPainSet();
}

// ---- server answers

void SystemSettingsDlg::setDndTimes(const QString& begin, const QString& end)
{
    const QTime from = QTime::fromString(begin, QStringLiteral("hh:mm"));
    const QTime to = QTime::fromString(end, QStringLiteral("hh:mm"));
    if (from.isValid())
        timeEditFrom->setTime(from);
    if (to.isValid())
        timeEditTo->setTime(to);
}

void SystemSettingsDlg::applyDndControls(bool fromDndAnswer)
{
    bool flag = false;
    QString begin, end;
    SettingsDlgServices* services = SettingsDlgServices::instance();
    services->GetSMSDNDInfo(flag, begin, end);
    if (services->GetHomeLocation() != QLatin1String("1")) {
        checkBoxNoDisturb->setChecked(false);
        checkBoxNoDisturb->setEnabled(false);
        timeEditFrom->setEnabled(false);
        timeEditTo->setEnabled(false);
    } else {
        // The box shows the period as the client knows it: a profile answer does not switch it off,
        // so a save that follows cannot turn the period off on the server unasked.
        checkBoxNoDisturb->setChecked(flag);
        checkBoxNoDisturb->setEnabled(true);
        timeEditFrom->setEnabled(fromDndAnswer ? flag : true);
        timeEditTo->setEnabled(fromDndAnswer ? flag : true);
    }
    if (fromDndAnswer)
        setDndTimes(begin, end);
}

void SystemSettingsDlg::SlotSMSDNDInit(bool, QString&)
{
    applyDndControls(true);
    clearChanged();
}

void SystemSettingsDlg::showFeedReject(int reject)
{
    m_nFeedReject = reject == 0 ? 0 : 1;
    recvBroadcast->setChecked(reject == 0);
    recvBroadcast->setEnabled(!SettingsDlgServices::instance()->IsOffline());
}

void SystemSettingsDlg::SlotQueryConfigResponse(int result, int value)
{
    if (result == 0) {
        showFeedReject(value);
        pushButtonApply->setEnabled(false);
    } else {
        pushButtonApply->setEnabled(true);
    }
}

void SystemSettingsDlg::SlotQueryComConfigResponse(bool)
{
    checkBoxStranger->setChecked(SettingsDlgServices::instance()->GetAutoConfirm());
    clearChanged();
}

void SystemSettingsDlg::SlotSetConfigResponse(int result, int value)
{
    if (result == 0) {
        KovSetting::GetInstance()->WriteAllSetting2DB();
        showFeedReject(value);
        pushButtonApply->setEnabled(false);
    } else {
        pushButtonApply->setEnabled(true);
    }
}

// ---- hot keys

void SystemSettingsDlg::slot_SetHotKeyTextToItem(bool ctrl, bool shift, bool alt, int key)
{
    auto* edit = qobject_cast<HotKeyEdit*>(sender());
    if (!edit)
        return;
    const bool getMsg = edit == m_pGetMsgHotKeyEdit;
    HotKeyEdit* other = getMsg ? m_pFeedsHotKeyEdit : m_pGetMsgHotKeyEdit;
    const unsigned flags = (ctrl ? 2u : 0u) | (shift ? 4u : 0u) | (alt ? 1u : 0u);
    if (edit->text() == StoredHotKey(getMsg ? kGetMsgRow : kFeedsRow))
        return;
    if (!SettingsDlgServices::instance()->IsHotKeyReg(this, kProbeHotKey, flags,
                                                      static_cast<unsigned>(key))) {
        edit->setText(HotKeyEdit::NoHotKey());
        return;
    }
    if (edit->text() == other->text())
        edit->setText(HotKeyEdit::NoHotKey());
}

void SystemSettingsDlg::slot_setHotKeyBackToSys(int id)
{
    if (id == kGetMsgHotKey)
        m_pGetMsgHotKeyEdit->setText(StoredHotKey(kGetMsgRow));
    else if (id == kFeedsHotKey)
        m_pFeedsHotKeyEdit->setText(StoredHotKey(kFeedsRow));
}

}  // namespace KOVXU
