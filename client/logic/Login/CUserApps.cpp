// The current user's applications: the operator's catalogue (SysAPPInfo of the global database)
// and the user's own selection (MyApp of the user database), shown from the stores at once and
// merged with the address-book server's answers.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMyApp.h"
#include "client/db/DBSysConfig.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABRequests.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/FaceManager.h"

namespace {

const char kAppsFn[] = "CUser";
#define APPS_LOG(level, ...) RCS_LOG((level), kAppsFn, __VA_ARGS__)

// Sent by the server when the list still matches the version given in V. It is tested before the
// general error check, since a code other than 0 would otherwise be logged as a failure.
const char kListUnchanged[] = "202010018";
const char kDeviceType[] = "10000";

// A return code as a decimal number; a text that is no number counts as 0.
int ReturnCodeValue(const QString& code)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

// Carries what the stores already know over into the received apps, which are changed in place,
// and collects in icons (app id to address) the pictures still to fetch. With removeFromStored the
// matches leave stored, so what remains there is what the server did not list.
void CUser::MergeReceivedApps(AppInfoMap& received, AppInfoMap& stored, QMap<QString, QString>& icons,
                              bool removeFromStored)
{
    CFaceManager* faces = CFaceManager::GetInstance();
    for (auto it = received.begin(); it != received.end(); ++it) {
        AppInfo& app = it.value();
        bool needsIcon = true;
        const auto old = stored.find(app.appID);
        if (old != stored.end()) {
            // A stored icon is reused only if its address is unchanged and its file is still on
            // disk; a new address or a deleted file leads to a new request.
            if (old->IconURL == app.IconURL && faces->IsAppIconExist(old->IconName)) {
                app.IconName = old->IconName;
                needsIcon = false;
            }
            // The kinds are bits and add up: an app stored as 1 and received as 4 becomes 5, so
            // the answer for one kind does not drop the other.
            app.Type = old->Type | app.Type;
            if (removeFromStored)
                stored.erase(old);
        }
        if (!needsIcon)
            continue;
        // The icon is saved under the application id: only an id that is one plain file name
        // gets a file, and the extension comes from the known picture types.
        if (!IsSafeFileName(app.appID) || app.appID.startsWith(QLatin1Char('.')) || app.appID.size() > 128) {
            APPS_LOG(1, "%s", "application id cannot name an icon file");
            app.IconName = QStringLiteral("");
            continue;
        }
        icons.insert(app.appID, app.IconURL);
        // The name is entered before the picture has arrived. If the fetch fails, the file check
        // above misses it at the next merge and the icon is asked for again.
        app.IconName =
            QStringLiteral("%1.%2").arg(app.appID, CFaceManager::ExtensionFromAddress(app.IconURL));
    }
}

// Emits the stored list first, then asks the server, whose answer brings a second signal unless
// the list is unchanged or the answer is an error. Offline, the stored list is the only one. The
// result is true in every case.
bool CUser::RequestGetSysAppInfo(int kind)
{
    AppInfoMap stored;
    if (GetSysAppInfoFromDB(stored, kind) == 1)
        emit SigGetSysAppInfoResult(true, QString(), stored, kind);
    CABGetAppInfo request;
    request.Type = AppKindToCABType(kind);
    // Versions are kept only for kind 4 and for the whole list (kind 0); a request for another
    // kind leaves V as it is.
    if (kind == 4 && !m_hotAppVersion.isNull())
        request.V = m_hotAppVersion;
    else if (kind == 0 && !m_sysAppVersion.isNull())
        request.V = m_sysAppVersion;
    request.devtype = QString::fromLatin1(kDeviceType);
    if (!IsOffline())
        CAB_GetSysAppInfo(static_cast<int>(GetNextSequenceId()), request);
    return true;
}

bool CUser::RequestGetMyAppInfo()
{
    AppInfoMap stored;
    GetMyAppInfoFromDB(stored);
    emit SigGetMyAppInfoResult(true, QString(), stored);
    CABGetAppInfo request;
    if (!m_myAppVersion.isNull())
        request.V = m_myAppVersion;
    request.devtype = QString::fromLatin1(kDeviceType);
    if (!IsOffline())
        CAB_GetMyAppInfo(static_cast<int>(GetNextSequenceId()), request);
    return true;
}

bool CUser::RequestAddApp(const QStringList& appIds)
{
    CABAppIDs request;
    request.AppIDs = appIds;
    if (!IsOffline())
        CAB_AddApp(static_cast<int>(GetNextSequenceId()), request);
    return true;
}

bool CUser::RequestDeleteApp(const QStringList& appIds)
{
    CABAppIDs request;
    request.AppIDs = appIds;
    if (!IsOffline())
        CAB_DeleteApp(static_cast<int>(GetNextSequenceId()), request);
    return true;
}

// Fills apps with the stored apps that share a bit with kind, or with all of them for kind 0: a
// row of type 5 is given for kinds 1, 4 and 0, but not for 2. Any result but 1 leaves apps as it
// was passed in.
int CUser::GetSysAppInfoFromDB(AppInfoMap& apps, int kind)
{
    QList<AppInfo> rows;
    const int result = DBSysConfig::DB_Config_GetSysAPPInfo(rows);
    if (result != 1) {
        APPS_LOG(0, "%s", "Get SysAppInfo from DB error!");
        return result;
    }
    for (const AppInfo& app : rows) {
        if (kind == 0 || (app.Type & kind) != 0)
            apps.insert(app.appID, app);
    }
    return result;
}

int CUser::SaveSysAppInfoToDB(const AppInfoMap& apps)
{
    const int result = DBSysConfig::DB_Config_SaveSysAPPInfo(apps.values());
    if (result == 0)
        APPS_LOG(0, "%s", "Save SysAppInfo to DB error!");
    return result;
}

int CUser::DeleteSysAppInfoToDB(const QStringList& appIds)
{
    int result = 0;
    for (const QString& id : appIds)
        result = DBSysConfig::DB_Config_DeleteSingleSysAPPInfo(id);
    return result;
}

int CUser::GetMyAppInfoFromDB(AppInfoMap& apps)
{
    QList<AppInfo> rows;
    if (DBMyAppClass::DB_MYAPP_GetMySysAppVec(rows) != 1)
        APPS_LOG(0, "%s", "Get MyAppInfo from DB error!");
    for (const AppInfo& app : rows)
        apps.insert(app.appID, app);
    return 1;
}

int CUser::SaveMyAppInfoToDB(const QStringList& appIds)
{
    // One transaction for the whole selection: a failed save keeps the stored one instead of
    // leaving it emptied.
    if (DBMyAppClass::DB_MYAPP_ReplaceMyAppIds(appIds) != 1) {
        APPS_LOG(0, "%s", "Add MyAppInfo to DB error!");
        return 0;
    }
    return 1;
}

// The gate of both application-list answers: 0 for an unchanged list, -1 (logged) for a failed
// answer, 1 when the list is to be merged.
static int AppListAnswerState(const Msg_CAB2APP_AppInfo& answer)
{
    if (answer.resultCode == QLatin1String(kListUnchanged))
        return 0;
    if (ReturnCodeValue(answer.resultCode) != 0) {
        APPS_LOG(0, "The return code is error, ReturnCode: %s,  ReturnDesc: %s",
                 answer.resultCode.toUtf8().constData(), answer.resultDesc.toUtf8().constData());
        return -1;
    }
    return 1;
}

int CUser::Process_MsgCAB2APP_GetSysAppInfoRst(const Msg_CAB2APP_AppInfo& answer)
{
    const int state = AppListAnswerState(answer);
    if (state != 1)
        return state;
    AppInfoMap stored;
    GetSysAppInfoFromDB(stored, 0);
    AppInfoMap received = answer.AppInfos;
    QMap<QString, QString> icons;
    // After this, stored holds only apps the answer did not name, which the steps below trim or
    // delete.
    MergeReceivedApps(received, stored, icons, true);

    const int kind = CABTypeToAppKind(answer.Type);
    AppInfoMap toSave = received;
    QStringList toDelete;
    if (kind != 0) {
        for (AppInfo left : stored) {
            if ((left.Type & kind) == 0)
                continue;
            // Clears just this kind's bit out of the four: with kind 4 the mask is 11, so type 5
            // becomes 1 and is saved, while type 4 becomes 0 and the app is deleted.
            left.Type = left.Type & (15 - kind);
            if (left.Type != 0)
                toSave.insert(left.appID, left);
            else
                toDelete.append(left.appID);
        }
        if (kind == 4)
            m_hotAppVersion = answer.V;
    } else {
        toDelete = stored.keys();
        m_sysAppVersion = answer.V;
    }
    DeleteSysAppInfoToDB(toDelete);
    SaveSysAppInfoToDB(toSave);
    // The stores are written before the signal, so a receiver that reads them finds the new list.
    // The icons come last, so the list does not wait for pictures.
    emit SigGetSysAppInfoResult(true, QString(), received, kind);
    CFaceManager::GetInstance()->RequestFaceList(icons, CFaceManager::kAppIcon);
    return 0;
}

int CUser::Process_MsgCAB2APP_GetMyAppInfoRst(const Msg_CAB2APP_AppInfo& answer)
{
    const int state = AppListAnswerState(answer);
    if (state != 1)
        return state;
    AppInfoMap stored;
    GetSysAppInfoFromDB(stored, 0);
    AppInfoMap received = answer.AppInfos;
    QMap<QString, QString> icons;
    // Stored apps stay in the map here: a user's selection says nothing about the apps it leaves
    // out, which remain in the catalogue.
    MergeReceivedApps(received, stored, icons, false);
    // Only ids go into the selection, so the apps' details are saved in the catalogue first.
    SaveSysAppInfoToDB(received);
    SaveMyAppInfoToDB(received.keys());
    m_myAppVersion = answer.V;
    emit SigGetMyAppInfoResult(true, QString(), received);
    CFaceManager::GetInstance()->RequestFaceList(icons, CFaceManager::kAppIcon);
    return 0;
}

int CUser::Process_MsgCABAPP_AddAppRst(const CABAppResult& answer)
{
    emit SigAddAppResult(ReturnCodeValue(answer.resultCode) == 0, QString());
    return 0;
}

int CUser::Process_MsgCABAPP_DeleteAppRst(const CABAppResult& answer)
{
    emit SigDeleteAppResult(ReturnCodeValue(answer.resultCode) == 0, QString());
    return 0;
}

// Both list answers share one record type, and the add and delete answers another. A msgId other
// than the two lists and kMsgCABAddApp is handled as a delete answer, so the caller must pass in
// just these four ids.
void CUser::OnAppEvent(int msgId, bool result, const QByteArray& body)
{
    if (msgId == kMsgCABGetSysAppInfo || msgId == kMsgCABGetMyAppInfo) {
        Msg_CAB2APP_AppInfo answer;
        if (result) {
            ObjectFromByteStream(body.constData(), body.size(), &answer);
        } else {
            // The failure code is set by hand because ReturnCodeValue would read an empty code as
            // 0, which counts as success.
            answer.resultCode = QStringLiteral("-1");
            answer.resultDesc = QStringLiteral("http request failed");
        }
        if (msgId == kMsgCABGetSysAppInfo)
            Process_MsgCAB2APP_GetSysAppInfoRst(answer);
        else
            Process_MsgCAB2APP_GetMyAppInfoRst(answer);
        return;
    }
    CABAppResult answer;
    if (result) {
        ObjectFromByteStream(body.constData(), body.size(), &answer);
    } else {
        answer.resultCode = QStringLiteral("-1");
        answer.resultDesc = QStringLiteral("http request failed");
    }
    if (msgId == kMsgCABAddApp)
        Process_MsgCABAPP_AddAppRst(answer);
    else
        Process_MsgCABAPP_DeleteAppRst(answer);
}
