// What the main panel, the application box and the application centre ask of the session: the
// current user (profile, custom status, token, applications), the friend manager (address book,
// recommendations), the message manager (stored messages, video downloads, mail notices), the
// download service, the application icons and the updater. The windows reach all of it through
// one replaceable object, so they can be tested without the managers; the program's wiring
// installs the program's object (SessionPanelServices).
//
// The managers emit their results on the GUI thread; the signals below carry them to the windows
// under the managers' own signal names.
#pragma once

#include "client/api/MessageXmlObj.h"
#include "client/logic/Message/CMessage.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class PanelServices : public QObject
{
    Q_OBJECT
public:
    ~PanelServices() override;

    // The services in use, which the program's wiring installs (a window that finds none stops the
    // program). The caller keeps ownership of what it sets; null removes them.
    static PanelServices* instance();
    static void setInstance(PanelServices* services);

    // The current user.
    // True while the own presence is 0 or 8.
    virtual bool IsOffline() = 0;
    virtual QString GetShowName() = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetSignature() = 0;
    // A copy of the current access token.
    virtual QString GetToken() = 0;
    // Publishes a new custom status text with the current presence; answered by SigSetCustomStatus.
    virtual void SetCustomStatus(const QString& text) = 0;
    // Sends a change of the own profile's notes (the signature); -1 leaves a privacy setting as it
    // is. Nothing is sent while offline.
    virtual void RequestUpdateSelfInfo(const QString& notes, int privacy, int friendPrivacy,
                                       int autoConfirm) = 0;
    // Asks for the own profile; answered by SigGetMyDetailInfoResult.
    virtual void RequestGetSelfInfo() = 0;
    // Applications: the user's own (SigGetMyAppInfoResult), the system lists of a type (0 all, 4
    // the hot list; SigGetSysAppInfoResult), adding (SigAddAppResult, nothing while offline) and
    // removing (SigDeleteAppResult).
    virtual void RequestGetMyAppInfo() = 0;
    virtual bool RequestGetSysAppInfo(int type) = 0;
    virtual bool RequestAddApp(const QStringList& ids) = 0;
    virtual void RequestDeleteApp(const QStringList& ids) = 0;
    // The folder of downloaded application icons (ends with "/").
    virtual QString AppIconFolder() = 0;

    // The friend manager: 0 when the address book was requested, 1 when refused while offline;
    // and the friend recommendations.
    virtual int ReqToGetAddrBookInfo() = 0;
    virtual void ReqToGetMaybeFriend() = 0;

    // The message manager: 0 when the message of the index was found and loaded into message;
    // starting the download of a message's video; whether the address is being downloaded to path.
    virtual int GetMessageByIndex(const CMessageIndex& index, CMessage& message) = 0;
    virtual void RequestDownloadVideo(const CMessageIndex& index) = 0;
    virtual bool IsUrlDownloading(const QString& url, const QString& path) = 0;
    // The local file of a message's picture, voice clip or video (empty for other media).
    virtual QString GetMsgMultiMediaFilePath(const CMultiMediaInfo& media) = 0;

    // A user setting's text, with the configuration file's value (else configDefault) as default.
    virtual QString GetUserString(const QString& key, const QString& configDefault) = 0;

    // Runs the updater and waits for it; true only when the updater program is missing, and then
    // checkFailed tells whether the program's own check got no answer.
    virtual bool StartUpgradeProgram(int style, bool* checkFailed) = 0;

signals:
    void SigGetSysAppInfoResult(bool ok, const QString& message, const AppInfoMap& apps, int type);
    void SigGetMyAppInfoResult(bool ok, const QString& error, const AppInfoMap& apps);
    void SigAddAppResult(bool ok, const QString& message);
    void SigDeleteAppResult(bool ok, const QString& error);
    void SigGetMyAvatarResult(bool ok, const QString& text);
    void SigGetMyDetailInfoResult(bool ok, const QString& text);
    // The answer to RequestUpdateSelfInfo: on success the own profile holds the new texts.
    void SigUpdateMyInfoResult(bool ok, const QString& text);
    void SigSetShowStatus(bool ok, int show);
    void SigSetCustomStatus(bool ok, const QString& text);
    // The login manager's network status: 1 online, 3 offline, -1 reconnecting.
    void SigNetworkStatus(int status);
    // The message manager's new-mail notice.
    void signalEmailNotify(const MessageNtfEMail& notice);
    // The message manager's answer to the unread-mail query: the count as text.
    void siganlGetEmailNum(QString& count);
    // An application icon was downloaded (ok) to path.
    void SignalAppIcon(const QString& appId, bool ok, const QString& path);
};
