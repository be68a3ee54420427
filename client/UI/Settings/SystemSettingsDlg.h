// The system settings dialog: the one modeless window in which the logged-in user changes the
// client's settings. A toolbox of four groups of page buttons on the left, fourteen pages on the
// right (the form SystemSettingsDlg.ui) and a bottom bar with "我的资料", "确定", "取消", "应用".
//
// It is made on first use (GetInstance) and lives until the main window deletes it; closing only
// hides it. Openers run initData, which reads every setting into the pages, then show it on the
// general page or on the account binding page. saveSettings writes the local settings to the
// settings store (the hot keys only when changed, handed to the main window), and while online
// the server-side ones; "应用" is enabled by every tracked change and disabled by the servers'
// answers. The password page checks the entries before the change is sent and empties its edits
// after every use. The binding page (SystemSettingsBind.cpp) binds the mobile number and e-mail
// address through the bind dialog and the microblog account through the microblog service.
//
// What it asks of the rest of the program goes through SettingsDlgServices and SettingsMicroblog.
// GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Settings/ui_SystemSettingsDlg.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTime>

class QLabel;
class QPushButton;
class QSoundEffect;
class QTimer;
class QTreeWidgetItem;

namespace KOVXU {

class HotKeyEdit;
class VideoTestDlg;

class SystemSettingsDlg : public BDialog, public Ui::SystemSettingsDlg
{
    Q_OBJECT
public:
    // Hot-key ids of the main window.
    enum { kGetMsgHotKey = 2000, kFeedsHotKey = 4000, kProbeHotKey = 2500 };

    // The one dialog, made without parent on the first call.
    static SystemSettingsDlg* GetInstance();
    // Whether the dialog has been made.
    static bool HasInstance();

    ~SystemSettingsDlg() override;

    void initData();
    void saveSettings();
    void showGeneralPage();
    void showBindAccountPage();

    // Whether something changed since the last "应用" (tests).
    bool isChanged() const { return m_bChanged; }
    HotKeyEdit* getMsgHotKeyEdit() const { return m_pGetMsgHotKeyEdit; }
    HotKeyEdit* feedsHotKeyEdit() const { return m_pFeedsHotKeyEdit; }
    // The sound file each row plays (0 friend message, 1 group message, 2 friend online, 3 system).
    QString soundFile(int row) const;
    bool soundOn(int row) const;
    QString fileTransferPath() const { return m_strFileTransferPath; }

    // The checked strength class of a new password: 0 bad length, 1 illegal character, 2 weak,
    // 3 strong, 4 medium.
    static int checkPasswordStrength(const QString& password);

signals:
    void signalToPersonalSettings();
    void signalToMainPainSet();
    void signalHotKeyTomainWindow(int id, QString text);
    // The preview column asked to play a file (also when no audio device is there).
    void soundPlayed(const QString& path);

public slots:
    void slot_setHotKeyBackToSys(int id);
    void on_leftbuttonGroupPage1_clicked(int id);
    void on_leftbuttonGroupPage2_clicked(int id);
    void on_leftbuttonGroupPage3_clicked(int id);
    void on_leftbuttonGroupPage4_clicked(int id);
    void on_DelayTimerTimeout();
    void on_toolBoxIndexChanged(int index);
    void on_bottomButtonGroup_clicked(int id);
    void on_pushButtonPersonal_clicked();
    void on_pushButtonChangeOk_clicked();
    void on_pushButtonMobileBind_clicked();
    void on_pushButtonEmailBind_clicked();
    void on_pushButtonSinaBind_clicked();
    void SlotGetMyDetailInfoResult(bool ok, QString text);
    void on_fileButton_clicked();
    void on_treeWidgetSounditemClicked(QTreeWidgetItem* item, int column);
    void on_checkBoxSoundClosed_checked();
    void on_treeWidgetitemClicked(QTreeWidgetItem* item, int column);
    void SlotAutoReplyTextChanged();
    void on_checkBoxNoDisturb_clicked();
    void on_checkBoxLeave_clicked();
    void on_timeEditFrom_clicked(const QTime& time);
    void on_pushButtonOpenSelfFloder_clicked();
    void on_pushButtonChangeFileTSDir_clicked();
    void SlotpushButtonVideoSet();
    void SlotpushButtonAudioSet();
    void onVideoTestDlgDestory(QObject* object);
    void SlotBindMobileOk(const QString& number);
    void SlotBindEmailOk(const QString& address);
    void SlotUnBindMobileOk();
    void SlotUnBindEmailOk();
    void SlotModifyPwdResult(bool ok, QString reason);
    void SlotSMSDNDInit(bool ok, QString& text);
    void SlotSetConfigResponse(int result, int value);
    void SlotQueryConfigResponse(int result, int value);
    void SlotQueryComConfigResponse(bool ok);
    void SlotModityMsgPlcyResult(bool ok, QString text);
    void SlotQueryOffLineMsgPcReceivingPropertyResult(bool ok, bool receive);
    void slot_SetHotKeyTextToItem(bool ctrl, bool shift, bool alt, int key);
    void slot_NetworkStatus(int status);
    void Slot_ChangeApplyButtonStatus(bool);
    void Slot_ChangeApplyButtonStatus(const QString&);

protected:
    void customEvent(QEvent* event) override;

private:
    SystemSettingsDlg();
    void initWidgets();
    void initSoundList();
    void markChanged();
    void clearChanged();
    void clearPasswords();
    void showFileTransferPath();
    void openVideoTestDlg(int page);
    // Do-not-disturb controls after the period's answer or a profile: they follow the home
    // location; the period's answer also sets the times.
    void applyDndControls(bool fromDndAnswer);
    // recvBroadcast shows `reject` as the server holds it and becomes usable (online).
    void showFeedReject(int reject);
    // The period's times ("hh:mm") into the two edits; a time that does not read is left out.
    void setDndTimes(const QString& begin, const QString& end);
    void connectChangeTracking();
    void fillBindRows(bool fromProfile);
    void updateSinaBindState();
    void onBindOrUnBindResult(bool result, const QString& platform);
    void setSinaRow(bool bound);
    QString microblogAuthUrl() const;
    void play(const QString& path);
    // The offline tip of the binding and password buttons.
    void showOfflineTip(const QString& text);

    QPointer<VideoTestDlg> m_pVideoTestDlg;
    QList<QTreeWidgetItem*> m_listSoundItem;
    QLabel* m_pFriendMsgFileLabel;
    QLabel* m_pGroupMsgFileLabel;
    QLabel* m_pFriendOnlineFileLabel;
    QLabel* m_pSystemMsgFileLabel;
    QPushButton* m_pFriendMsgFileButton;
    QPushButton* m_pGroupMsgFileButton;
    QPushButton* m_pFriendOnlineFileButton;
    QPushButton* m_pSystemMsgFileButton;
    QString m_strSelectedSoundFile;
    QString m_strFriendMsgSound;
    QString m_strGroupMsgSound;
    QString m_strFriendOnlineSound;
    QString m_strSystemMsgSound;
    bool m_bFriendMsgSoundOn;
    bool m_bGroupMsgSoundOn;
    bool m_bFriendOnlineSoundOn;
    bool m_bSystemMsgSoundOn;
    bool m_bMailTipOn;
    QString m_strBindMobile;
    QString m_strBindEmail;
    QString m_strToBeBindEmail;
    QString m_strFileTransferPath;
    HotKeyEdit* m_pGetMsgHotKeyEdit;
    HotKeyEdit* m_pFeedsHotKeyEdit;
    int m_nNetStatus;
    // The server's broadcast receive setting as last answered in this opening ("rejectFeed": 0
    // receives, 1 rejects), -1 until an answer came. Until then recvBroadcast is disabled and a
    // save leaves the server's value alone.
    int m_nFeedReject = -1;
    QTimer* m_pDelayTimer;
    bool m_bChanged;
    bool m_bTrackingConnected = false;
    QSoundEffect* m_pSound = nullptr;
};

}  // namespace KOVXU
