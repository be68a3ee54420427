// What the system settings dialog asks of the rest of the program besides the settings store: the
// current user (presence, bindings, home location, friend-add policy, own-profile requests), the
// server-side settings of CSettings (do-not-disturb period, common configuration, password), the
// feed manager's broadcast receive setting, the saved account's automatic login, the start-up
// entry, the place of the user data, the hot-key probe, the network status and the microblog
// gateway's binding page. The dialog reaches them through one replaceable object so that it can be
// tested without a session; the default object is the program's own (SessionSettingsDlgServices
// below), which relays the managers' answers as its signals.
//
// GUI thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace KOVXU {

class SettingsDlgServices : public QObject
{
    Q_OBJECT
public:
    ~SettingsDlgServices() override;

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it. The dialog connects to
    // the object in use when it is made.
    static SettingsDlgServices* instance();
    static void setInstance(SettingsDlgServices* services);

    // The current user.
    virtual bool IsOffline() = 0;
    virtual QString GetUserID() = 0;
    virtual QString GetPrimaryMobile() = 0;
    virtual QString GetEmail() = 0;
    virtual QString GetToBeBindValue() = 0;
    virtual QString GetHomeLocation() = 0;
    virtual int GetFriendPrivacy() = 0;
    virtual int GetAutoConfirmFriend() = 0;
    virtual void RequestGetSelfInfo() = 0;
    // An own-profile update: email and toBeBind null leave those fields unset; -1 leaves a
    // privacy value unchanged.
    virtual void RequestUpdateSelfInfo(const QString& email, const QString& toBeBind, int privacy,
                                       int friendPrivacy, int autoConfirmFriend) = 0;

    // The server-side settings (CSettings): times as "hh:mm" when read, "0000-00-00 hh:mm" when set.
    virtual bool GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) = 0;
    virtual bool SetSMSDNDInfo(bool enable, const QString& begin, const QString& end) = 0;
    virtual bool GetAutoConfirm() = 0;
    virtual bool QueryComConfig() = 0;
    // receiveFeeds -1 leaves the server's broadcast receive setting as it is.
    virtual bool SetComConfig(int receiveFeeds, bool acceptStrangers, bool autoConfirm) = 0;
    virtual bool ModifyPwd(const QString& oldPassword, const QString& newPassword) = 0;
    // The broadcast receive setting (feed manager).
    virtual void SetFeedConfig(bool reject) = 0;
    virtual void QueryFeedConfig() = 0;

    // The saved account of the current user: whether it remembers the password, its automatic
    // login, and a new automatic-login value written back (its time stamp kept).
    virtual bool GetAccountAutoLogin(bool& remembersPassword, bool& autoLogin) = 0;
    virtual void SetAccountAutoLogin(bool autoLogin) = 0;

    // The start-up entry, the place of the user data (1 program folder, 2 documents) and its root.
    virtual bool IsAutoRun() = 0;
    virtual void SetAutoRun(bool on) = 0;
    virtual int GetUserDataPathType() = 0;
    virtual QString GetUserDataRoot() = 0;

    // Whether the combination is free for a hot key (flags 1 Alt, 2 Control, 4 Shift).
    virtual bool IsHotKeyReg(QWidget* window, int id, unsigned modifiers, unsigned virtualKey) = 0;

    // The microblog gateway's binding page: whether it is there (a GET with a browser's user agent,
    // answered within 10 s), and the page shown in the program's web page dialog titled `title`,
    // modal over `parent`, until the user closes it. The address carries the login token.
    virtual bool ProbeBindPage(const QString& url) = 0;
    virtual void OpenBindPage(QWidget* parent, const QString& title, const QString& url) = 0;

signals:
    void SigModifyPwdResult(bool ok, QString text);
    void SigModityMsgPlcyResult(bool ok, QString text);
    void SigQueryDNDRule(bool ok, QString& text);
    void SigQueryMsgPlcyResult(bool ok, bool receiveOnPc);
    void SigSetComConfig(bool ok);
    void signalSetConfigResponse(int result, int value);
    void signalQueryConfigResponse(int result, int value);
    void SigGetMyDetailInfoResult(bool ok, QString text);
    // 1 online, -1 connection lost, 3 offline.
    void SigNetworkStatus(int status);
};

// The program's services: the current user, CSettings, the feed manager, the account store, the
// start-up entry, the X11 hot-key probe, the HTTP client and the web page dialog.
class SessionSettingsDlgServices : public SettingsDlgServices
{
    Q_OBJECT
public:
    SessionSettingsDlgServices();

    bool IsOffline() override;
    QString GetUserID() override;
    QString GetPrimaryMobile() override;
    QString GetEmail() override;
    QString GetToBeBindValue() override;
    QString GetHomeLocation() override;
    int GetFriendPrivacy() override;
    int GetAutoConfirmFriend() override;
    void RequestGetSelfInfo() override;
    void RequestUpdateSelfInfo(const QString& email, const QString& toBeBind, int privacy, int friendPrivacy,
                               int autoConfirmFriend) override;
    bool GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) override;
    bool SetSMSDNDInfo(bool enable, const QString& begin, const QString& end) override;
    bool GetAutoConfirm() override;
    bool QueryComConfig() override;
    bool SetComConfig(int receiveFeeds, bool acceptStrangers, bool autoConfirm) override;
    bool ModifyPwd(const QString& oldPassword, const QString& newPassword) override;
    void SetFeedConfig(bool reject) override;
    void QueryFeedConfig() override;
    bool GetAccountAutoLogin(bool& remembersPassword, bool& autoLogin) override;
    void SetAccountAutoLogin(bool autoLogin) override;
    bool IsAutoRun() override;
    void SetAutoRun(bool on) override;
    int GetUserDataPathType() override;
    QString GetUserDataRoot() override;
    bool IsHotKeyReg(QWidget* window, int id, unsigned modifiers, unsigned virtualKey) override;
    bool ProbeBindPage(const QString& url) override;
    void OpenBindPage(QWidget* parent, const QString& title, const QString& url) override;
};

}  // namespace KOVXU
