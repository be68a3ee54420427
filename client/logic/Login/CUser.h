// The logged-in user: identity (system id, user id, token), the own profile as the address book
// gives it, the own presence with the user's custom status texts, the privacy values, and the
// windows that want to hear of network status changes. It fetches and updates the own profile
// through the address-book client, publishes the own presence through the presence command, keeps
// the profile in the user's own rows of the contact table and asks the portal whether the own
// number lies in a real-name number section. Everything runs on the GUI thread.
#pragma once

#include "client/logic/Login/LoginManager.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

struct CABProfile;
struct PSPresenceInfo;
struct Msg_CAB2APP_AppInfo;
struct CABAppResult;

// A window told of network status changes.
class NetObserver
{
public:
    virtual ~NetObserver();
    virtual void NetStatusChange(int status) = 0;
};

// A presence handed to the presence command, and whether the command took it (0) or not (-1).
struct PSPresenceResult
{
    int show = 0;
    QString status;  // null: not sent
    int result = 0;
};

// What the current user asks of subsystems that are not part of it: the friend manager's hermit
// timers, the read reports the message manager holds back while invisible, the server-side
// settings and their return-code texts. Unset hooks do nothing.
struct CUserHooks
{
    std::function<void()> stopHermitTimers;
    std::function<void()> sendPendingReadReports;
    std::function<void()> loadServerSettings;
    std::function<QString(const QString&)> retCodeText;
};

class CUser : public QObject
{
    Q_OBJECT
public:
    static CUser* GetInstance();

    // A user object of its own bound to `manager` (the program's when null). The program uses
    // GetInstance; tests make their own.
    explicit CUser(LoginManager* manager = nullptr);
    ~CUser() override;

    // The hooks in use; a caller that fills some of them keeps the others by starting from these.
    const CUserHooks& Hooks() const { return m_hooks; }
    void SetHooks(const CUserHooks& hooks) { m_hooks = hooks; }

    // After a successful authentication: stores the identity and show, opens the user's databases
    // and loads the own rows.
    void Init(const QString& sysId, const QString& userId, const QString& token, int show);
    void SetToken(const QString& token) { m_token = token; }

    void SetToBeBindValue(const QString& value) { m_toBeBind = value; }
    void SetPrimaryMobile(const QString& value) { m_primaryMobile = value; }
    void SetHomeLocation(const QString& value) { m_homeLocation = value; }
    void SetEmail(const QString& value)
    {
        m_email = value;
        m_toBeBind = QStringLiteral("");
    }
    void ResetPresencePublished() { m_presencePublished = false; }

    QString GetUserID() const { return m_userId; }
    QString GetSysID() const { return m_sysId; }
    QString GetToken() const { return m_token; }
    QString GetDisplayName() const { return m_displayName; }
    QString GetSignature() const { return m_signature; }
    QString GetIntroduction() const { return m_introduction; }
    QString GetFirstName() const { return m_firstName; }
    int GetGender() const { return m_gender; }
    QString GetBirthday() const { return m_birthday; }
    int GetAge() const { return m_age; }
    int GetMarriageStatus() const { return m_marriage; }
    int GetZodiac() const { return m_zodiac; }
    int GetAstro() const { return m_astro; }
    int GetBlood() const { return m_blood; }
    QString GetCountry() const { return m_country; }
    QString GetProvince() const { return m_province; }
    QString GetCity() const { return m_city; }
    QString GetStreet() const { return m_street; }
    QString GetAddress() const { return m_address; }
    QString GetPostalCode() const { return m_postalCode; }
    QString GetBuilding() const { return m_building; }
    QString GetCompany() const { return m_company; }
    QString GetDepartment() const { return m_department; }
    QString GetTitle() const { return m_title; }
    QString GetSchool() const { return m_school; }
    QString GetCourse() const { return m_course; }
    QString GetBatch() const { return m_batch; }
    QString GetEmail() const { return m_email; }
    QString GetToBeBindValue() const { return m_toBeBind; }
    QString GetPrimaryMobile() const { return m_primaryMobile; }
    QString GetLevel() const { return m_level; }
    QString GetHobby() const { return m_hobby; }
    QString GetHomeLocation() const { return m_homeLocation; }
    QString GetLastUpdate() const { return m_lastUpdate; }
    int GetPrivacy() const { return m_privacy; }
    int GetFriendPrivacy() const { return m_friendPrivacy; }
    int GetAutoConfirmFriend() const { return m_autoConfirmFriend; }
    int GetMyStatus() const { return m_show; }
    QString GetStatusText() const { return m_statusText; }
    bool IsPresencePublished() const { return m_presencePublished; }
    bool IsMyNumRNSection() const { return m_numSection; }
    QMap<QString, QString> CustomStatusTexts() const { return m_customStatus; }

    QString GetShowName() const { return m_displayName.isEmpty() ? m_userId : m_displayName; }
    bool IsOffline() const { return m_show == 8 || m_show == 0; }
    // Publishes the current presence with the own display name and signature, so that friends
    // online now see a changed profile (after a successful profile update; nothing while the
    // presence is not published or the user is offline).
    void PublishProfile();
    QString GetUserDataPath() const;

    int LoadMyInfo();
    int SaveMyInfo();
    int RequestGetSelfInfo();
    int RequestUpdateSelfInfo(CABProfile& profile, int privacy, int friendPrivacy, int autoConfirmFriend);
    void setUserInfo(const CABProfile& profile, int privacy, int friendPrivacy, int autoConfirmFriend);

    void PublishPresence(int show);
    void SetShowStatus(int show, bool relogin);
    void SetCustomStatus(const QString& text);
    void Process_MsgPS2APP_PublishRequest(const PSPresenceResult& result);

    bool RegisterNetStatusListener(NetObserver* listener);
    bool UnRegisterNetStatusListener(NetObserver* listener);
    void OnUserShowStatusIsOffline();
    int QueryRNSMS(const QString& number);

    // Applications: the operator's catalogue (kind 0 all, 1, 2 or 4 those sharing the kind's bit)
    // and the user's own selection. The requests emit the stored list at once and then ask the
    // address-book server unless offline; they always return true.
    bool RequestGetSysAppInfo(int kind);
    bool RequestGetMyAppInfo();
    bool RequestAddApp(const QStringList& appIds);
    bool RequestDeleteApp(const QStringList& appIds);
    int GetSysAppInfoFromDB(AppInfoMap& apps, int kind);
    int SaveSysAppInfoToDB(const AppInfoMap& apps);
    int DeleteSysAppInfoToDB(const QStringList& appIds);
    int GetMyAppInfoFromDB(AppInfoMap& apps);
    int SaveMyAppInfoToDB(const QStringList& appIds);
    // The server's answers: merged into the stores (kinds of stored applications are kept, icons
    // already on disk are not fetched again), then reported. 0 handled, -1 refused answer.
    int Process_MsgCAB2APP_GetSysAppInfoRst(const Msg_CAB2APP_AppInfo& answer);
    int Process_MsgCAB2APP_GetMyAppInfoRst(const Msg_CAB2APP_AppInfo& answer);
    int Process_MsgCABAPP_AddAppRst(const CABAppResult& answer);
    int Process_MsgCABAPP_DeleteAppRst(const CABAppResult& answer);

    // The own avatar: its address as kept (from "/v1/photos/profiles" on for the address-book
    // server's pictures; empty for a built-in portrait), its file name, and its file (the default
    // head picture when the file is not a valid picture).
    QString GetPhotoUrl() const { return m_faceUrl; }
    QString GetFaceName() const { return m_face; }
    QString GetFacePath() const;
    static QString DefaultFacePath();
    // Starts the download of the own avatar; false only when the download service refuses it.
    bool RequestMyFace();
    // Sets a new own avatar: a built-in portrait ("PortraitID_<n>.png") at once, any other picture
    // after its upload; true when the change was started.
    bool SetPersonalAvatar(const QString& picturePath, const QString& description);
    // After an upload (or for a portrait): copies the picture into the own avatar folder and sends
    // the profile update with the new photo address.
    void Process_MsgUploadAvatar_SetPersonalAvatar(const QString& picturePath, const QString& uploadedUrl);

signals:
    void SigUpdateMyInfoResult(bool ok, QString text);
    void SigGetMyDetailInfoResult(bool ok, QString text);
    void SigSetShowStatus(bool ok, int show);
    void SigSetCustomStatus(bool ok, QString text);
    void SigGetMyNumIsRNSection();
    void SigGetSysAppInfoResult(bool ok, QString text, AppInfoMap apps, int kind);
    void SigGetMyAppInfoResult(bool ok, QString text, AppInfoMap apps);
    void SigAddAppResult(bool ok, QString text);
    void SigDeleteAppResult(bool ok, QString text);
    void SigGetMyAvatarResult(bool ok, QString text);

public slots:
    void OnNetworkStatusChange(NetStatus status);

protected:
    void customEvent(QEvent* event) override;

private:
    int LoadMyBaseInfo();
    int LoadMyDetailInfo();
    void LoadCustomStatusTexts();
    int SaveMyBaseInfo();
    int SaveMyDetailInfo();
    // Runs the presence command with the record and handles its result at once.
    void Publish(int show, const QString& status);
    void OnSelfInfo(bool result, const QByteArray& body);
    void OnUpdateSelfInfo(bool result, const QByteArray& body);
    void OnNumberSection(const QByteArray& body);
    void OnAppEvent(int msgId, bool result, const QByteArray& body);
    // The own avatar folder (empty when the user id cannot name a folder).
    QString OwnFaceFolder() const;
    // Looks for the user id's picture in the own avatar folder; takes it when valid.
    bool FindOwnFaceFile();
    QString WithSysIdQuery(const QString& url) const;
    void SaveFaceToAccount();
    void ApplyProfilePhoto(const CABProfile& profile);
    void LoadOwnFace();
    void AfterProfileAnswer(const QString& previousUrl);
    void OnOwnFaceAnswer(const QByteArray& body);
    void OnOwnFaceDownload(const QByteArray& body);
    void OnOwnFaceUpload(const QByteArray& body);
    // Takes the stored icon names of unchanged icons, ORs the stored kinds in and names the icons
    // to fetch; removes the received ids from `stored` when asked.
    void MergeReceivedApps(AppInfoMap& received, AppInfoMap& stored, QMap<QString, QString>& icons,
                           bool removeFromStored);

    LoginManager* m_manager;
    CUserHooks m_hooks;
    QString m_sysId, m_userId, m_token;
    QString m_displayName, m_signature, m_introduction, m_firstName, m_birthday;
    int m_gender = 0, m_age = 0, m_marriage = 0, m_zodiac = 0, m_astro = 0, m_blood = 0;
    QString m_country, m_province, m_city, m_street, m_address, m_postalCode, m_building;
    QString m_company, m_department, m_title, m_school, m_course, m_batch;
    QString m_email, m_toBeBind, m_primaryMobile, m_level, m_hobby, m_homeLocation, m_lastUpdate;
    QString m_face, m_faceUrl, m_facePath;  // own avatar: file name, address, file
    int m_privacy = 0, m_friendPrivacy = 0, m_autoConfirmFriend = 0;
    bool m_numSection = false;
    int m_numSectionRepeats = 1;
    int m_show = 8;
    QString m_statusText;
    QMap<QString, QString> m_customStatus;
    bool m_presencePublished = false;
    QSet<NetObserver*> m_listeners;
    // Versions of the last accepted application lists (null after start): the whole catalogue,
    // its kind-4 list and the own selection.
    QString m_sysAppVersion, m_hotAppVersion, m_myAppVersion;
};
