// The logged-in user's settings that live on the operator's servers: the short-message
// do-not-disturb period, the offline-message policy and the common configuration (feed-and-settings
// server), and the password, invitations and bindings (portal server, CSettingsPortal.cpp). Each
// change or query is one request that returns at once; its result comes back as an application
// event of the bus, handled in customEvent on the GUI thread, and reaches the windows as one
// signal per operation. The do-not-disturb period is also kept in the user's configuration table
// ("dndstatus", "dndbtime", "dndetime") as local times; on the wire its times are UTC.
//
// Time texts are "0000-00-00 HH:mm"; the windows get and may pass the short form "hh:mm".
// Everything runs on the GUI thread; there is no lock.
#pragma once

#include "client/services/Portal/PortalAccountDocuments.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <memory>

class SettingsServices;
struct CUserHooks;

typedef QVector<Res_Invite_DesUser> qvecUserRes;

class CSettings : public QObject
{
    Q_OBJECT
public:
    // Message ids of the results handled here.
    enum {
        kInvite = 0xA001,
        kModifyPwd = 0xA002,
        kBindIdentity = 0xA003,
        kBind = 0xA004,
        kCancelBind = 0xA005,
        kSetDND = 0x901A,
        kQueryDND = 0x901B,
        kSetMsgPolicy = 0x901C,
        kQueryMsgPolicy = 0x901D,
        kSetComConfig = 0x901E,
        kQueryComConfig = 0x901F,
    };

    // The process-wide instance, created on the first call with the program's services.
    static CSettings* instance();
    // Deletes the instance; the next instance() creates a new one.
    static void free();

    // An object of its own over `services` (not owned; null: the program's). Registers on the bus.
    explicit CSettings(SettingsServices* services = nullptr);
    ~CSettings() override;

    // Fills the current user's hooks with the settings' parts: loading them after the own profile
    // has arrived, and the return-code texts.
    static void FillUserHooks(CUserHooks& hooks);

    void InitSettings();
    void UnInit();
    bool IsInitReady() const { return m_bInitReady; }

    // Do-not-disturb period.
    bool GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) const;
    bool SetSMSDNDInfo(bool enable, const QString& begin, const QString& end);
    bool QuerySMSDNDRule();
    bool PostSMSDND(QString& begin, QString& end, int operation);
    QString RuleId() const { return m_ruleId; }

    // Offline-message policy: the service API's result, 0 without sending when offline.
    int SetOffLineMsgPcReceivingProperty(bool receive);
    int QueryOffLineMsgPcReceivingProperty();

    // Common configuration (sent also while offline). receiveFeeds 1 receives broadcasts, 0 rejects
    // them, -1 leaves the server's value as it is (the setting is not sent).
    bool SetComConfig(int receiveFeeds, bool acceptStrangers, bool autoConfirm);
    bool QueryComConfig();
    bool GetAutoConfirm() const { return m_autoConfirm; }
    bool GetReceiveFeeds() const { return m_receiveFeeds; }
    bool GetAcceptStrangers() const { return m_acceptStrangers; }

    // Splits a server time slot "begin-end" and converts both from UTC to local time texts.
    void ParseTimeSlot(const QString& slot, QString& begin, QString& end);
    bool SaveLocalData(const QString& status, const QString& begin, const QString& end);

    // Portal account changes (CSettingsPortal.cpp).
    bool ModifyPwd(const QString& oldPassword, const QString& newPassword);
    bool InviteRegister(const QString& invitees, const QString& displayName);
    bool ApplyBindIdentity(const QString& mobile, int type);
    bool BindPhoneorMail(const QString& value, const QString& code);
    bool CancelBindPhoneorMail(const QString& code, int type);
    // Sets `text` to the user text of a portal result code (4, 5 and 209002600 leave it as it is).
    static void GetRetCodeText(int code, QString& text);

    // An empty list for the short form of SigInviteRegisterResult.
    static qvecUserRes& NoUserResults();

signals:
    void SigModifyPwdResult(bool ok, QString text);
    void SigInviteRegisterResult(bool ok, QString text, qvecUserRes& results = CSettings::NoUserResults());
    void SigGetBindIdentity(bool ok, QString& text);
    void SigBind(bool ok, QString& text);
    void SigCancelBind(bool ok, QString& text);
    void SigCancelBindOk();
    void SigSMSDND(bool ok, QString& text);
    void SigQueryDNDRule(bool ok, QString& text);
    void SigModityMsgPlcyResult(bool ok, QString text);
    void SigQueryMsgPlcyResult(bool ok, bool receiveOnPc);
    void SigSetComConfig(bool ok);

protected:
    void customEvent(QEvent* event) override;

private:
    // Local "0000-00-00 HH:mm" or "hh:mm" to the UTC time text of today's date; false when the
    // time cannot be read.
    bool LocalToUtc(QString& text);
    // A UTC time text of today to the local time text; false when the time cannot be read.
    bool UtcToLocal(QString& text);
    void OnSetDND(bool result, const QByteArray& body);
    void OnQueryDND(bool result, const QByteArray& body);
    void OnSetMsgPolicy(bool result, const QByteArray& body);
    void OnQueryMsgPolicy(bool result, const QByteArray& body);
    void OnCommonConfig(int msgId, const QByteArray& body);
    void ApplyCommonConfig(const class OSE_CommonConfig& config);
    // Portal results (CSettingsPortal.cpp).
    void OnInvite(bool result, const QByteArray& body);
    void OnModifyPwd(bool result, const QByteArray& body);
    void OnBindIdentity(bool result, const QByteArray& body);
    void OnBind(bool result, const QByteArray& body);
    void OnCancelBind(bool result, const QByteArray& body);
    void UpdateOwnProfile(const struReturn& answer, bool bind);

    SettingsServices* m_services;
    std::unique_ptr<SettingsServices> m_ownServices;
    bool m_bInitReady = false;
    bool m_dndEnabled = false;
    QString m_dndBegin, m_dndEnd;
    QString m_ruleId = QLatin1String("");
    bool m_receiveFeeds = false;
    bool m_acceptStrangers = false;
    bool m_autoConfirm = false;
};
