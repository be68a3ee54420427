#include "client/logic/Friend/FriendDisplay.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/FaceManager.h"
#include "client/services/CAB/PersonSummary.h"

#include <QtCore/QHash>

#include <memory>

namespace {

const char kPortraitMark[] = "PortraitID_";
const char kPhotoPath[] = "/v1/photos/profiles";
const char kSysIdKey[] = "&DorvexUserID=";

}  // namespace

QString DefaultFriendFacePath()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
}

QString SecretaryFacePath()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("xiaomishu.png");
}

QString FriendPortraitFolder()
{
    return GetClientPath(kPathFriendPortrait);
}

QString ContactFaceFolder()
{
    // The folder the face manager downloads into.
    return eLum::PersonSummary::ContactFaceFolder();
}

// What the living FaceLookupScope has seen: one listing of the picture folder, taken at the first
// look-up, and the answer for each user id (a null text for none).
struct FaceLookups
{
    QString folder;
    std::unique_ptr<ImageFolderSnapshot> snapshot;
    QHash<QString, QString> answers;
};

FaceLookupScope::FaceLookupScope() = default;
FaceLookupScope::~FaceLookupScope() = default;

bool FindContactFace(const QString& userID, QString& path)
{
    // A user id that cannot name a file has no picture (and must not reach outside the folder).
    if (userID.isEmpty() || !IsSafeFileName(userID))
        return false;
    FaceLookups* const pass = FaceLookupScope::Current();
    if (!pass) {
        const QString folder = ContactFaceFolder();
        return !folder.isEmpty() && FindImageFile(userID, folder, path);
    }
    // One pass, one account: the folder is the one of the first look-up.
    FaceLookups& seen = *pass;
    if (!seen.snapshot) {
        seen.folder = ContactFaceFolder();
        seen.snapshot = std::make_unique<ImageFolderSnapshot>(seen.folder);
    }
    if (seen.folder.isEmpty())
        return false;
    auto known = seen.answers.constFind(userID);
    if (known == seen.answers.constEnd()) {
        QString found;
        known = seen.answers.insert(userID, seen.snapshot->Find(userID, found) ? found : QString());
    }
    if (known->isNull())
        return false;
    path = *known;
    return true;
}

bool IsPortraitFace(const QString& face)
{
    return face.contains(QLatin1String(kPortraitMark));
}

bool IsWebFace(const QString& face)
{
    return face.contains(QLatin1String("http://")) || face.contains(QLatin1String(kPhotoPath));
}

QString CFriendSummary::GetShowName() const
{
    if (!m_strMemoName.isEmpty())
        return m_strMemoName;
    return GetNickOrUserID();
}

QString CFriendSummary::GetNickOrUserID() const
{
    return m_strNickName.isEmpty() ? m_strUserID : m_strNickName;
}

QString CFriendSummary::GetFacePath()
{
    if (!m_strUserID.isEmpty() && m_strUserID == GetSecretaryAccountSetting()) {
        m_strFacePath = SecretaryFacePath();
        return m_strFacePath;
    }
    if (m_strFace.isEmpty() && m_strFaceURL.isEmpty()) {
        m_strFacePath = DefaultFriendFacePath();
        return m_strFacePath;
    }
    if (IsPortraitFace(m_strFace)) {
        if (m_strFace.endsWith(QLatin1String(".jpg")))
            m_strFace.remove(QLatin1String(".jpg"));
        if (!m_strFace.endsWith(QLatin1String(".png")))
            m_strFace += QLatin1String(".png");
        const QString path = FriendPortraitFolder() + m_strFace;
        m_strFacePath = IsImageFileValid(path) ? path : DefaultFriendFacePath();
        return m_strFacePath;
    }
    QString found;
    if (FindContactFace(m_strUserID, found)) {
        m_strFacePath = found;
        m_strFace = found.mid(found.lastIndexOf(QLatin1Char('/')) + 1);
        return m_strFacePath;
    }
    m_strFacePath = DefaultFriendFacePath();
    if (m_strFaceURL.isEmpty())
        return m_strFacePath;
    m_iFaceErrFlag = 1;
    if (m_strFaceURL.contains(QLatin1String(kPhotoPath)) && !m_strFaceURL.contains(QLatin1String(kSysIdKey)))
        m_strFaceURL += QLatin1String(kSysIdKey) + m_strSysID;
    // The face manager asks once for a picture already on its way, so repeated calls do not flood
    // the server.
    CFaceManager::GetInstance()->RequestFace(m_strUserID, m_strFaceURL, CFaceManager::kPersonAvatar);
    return m_strFacePath;
}

int CFriendSummary::GetClientType() const
{
    if (m_strDeviceType.isEmpty())
        return -1;
    const QString kind = m_strDeviceType.toLower();
    if (kind == QLatin1String("pc"))
        return 0;
    if (kind == QLatin1String("android") || kind == QLatin1String("iphone") ||
        kind == QLatin1String("symbian") || kind == QLatin1String("mobile"))
        return 1;
    if (kind == QLatin1String("web"))
        return 2;
    return -1;
}

void CFriendSummary::MergeFrom(const CFriendSummary& fresh)
{
    if (fresh.m_iPresenceShow >= 1 && fresh.m_iPresenceShow <= 10) {
        SetPresence(fresh.GetPresenceShow());
        m_iStatus = fresh.GetStatus();
    }
    const auto take = [](QString& mine, const QString& theirs) {
        if (!theirs.isNull())
            mine = theirs;
    };
    take(m_strSysID, fresh.m_strSysID);
    take(m_strMemoName, fresh.m_strMemoName);
    take(m_strNickName, fresh.m_strNickName);
    take(m_strSignature, fresh.m_strSignature);
    take(m_strStatusText, fresh.m_strStatusText);
    take(m_strSectionID, fresh.m_strSectionID);
    take(m_strDeviceType, fresh.m_strDeviceType);
    take(m_strAudio, fresh.m_strAudio);
    take(m_strVideo, fresh.m_strVideo);
    take(m_strFace, fresh.m_strFace);
    take(m_strFaceURL, fresh.m_strFaceURL);
    take(m_strFacePath, fresh.m_strFacePath);
    if (fresh.m_iFaceErrFlag == 0 || fresh.m_iFaceErrFlag == 1)
        m_strFaceURL = fresh.m_strFaceURL;
    if (fresh.m_iHomeLocation >= 0 && fresh.m_iHomeLocation <= 2)
        m_iHomeLocation = fresh.m_iHomeLocation;
    take(m_strMobile, fresh.m_strMobile);
    take(m_strEmail, fresh.m_strEmail);
    take(m_strRequestTime, fresh.m_strRequestTime);
}

QString FriendStatusIcon(const CFriendSummary& summary)
{
    if (summary.m_strSectionID.isEmpty())
        return QStringLiteral(":/Status/Skins_1/Icon/icon_Confirm.png");
    const int status = summary.GetStatus();
    if (IsVisibleOnlineStatus(status) && summary.m_iPresenceShow != 10 && summary.GetClientType() == 1)
        return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Mobile.png");
    switch (status) {
        case 0:
        case 6:
        case 8:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Offline.png");
        case 1:
        case 5:
        case 9:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Leave.png");
        case 2:
        case 7:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Online.png");
        case 3:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_NoTrouble.png");
        case 4:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Busy.png");
        case 10:
            return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_SMS.png");
        default:
            return QString();
    }
}

int GetFriendPrivacyCode(int friendPrivacy, int autoConfirmFriend)
{
    if (friendPrivacy == 3)
        return 4;
    if (friendPrivacy == 1 && autoConfirmFriend == 1)
        return 2;
    if (friendPrivacy == 2 && autoConfirmFriend == 2)
        return 3;
    return 1;
}

QString GetFriendFacePath(const QString& userID, const QString& face)
{
    if (IsPortraitFace(face))
        return FriendPortraitFolder() + face + QStringLiteral(".png");
    QString found;
    if (FindContactFace(userID, found))
        return found;
    return DefaultFriendFacePath();
}

void FillAddingFriendInfo(const Msg_CAB2APP_GetFriendDetails& profile, AddingFriendInfo& out)
{
    out.ID = profile.UserID;
    out.A = profile.Account;
    out.DN = profile.DisplayName;
    out.N = profile.Notes;
    out.PU = profile.PhotoURL;
    out.HL = profile.HomeLocation;
    out.S = profile.Online;
    out.FP = profile.FriendPrivacy;
    out.ACF = profile.AutoConfirmFriend;
}

void FillAddFriendRequestInfo(const CFriendSummary& summary, AddFriendRequestInfo& out)
{
    out.ID = summary.m_strSysID;
    out.A = summary.m_strUserID;
    out.DN = summary.m_strNickName;
    out.N = summary.m_strSignature;
    out.m_strFacePath = summary.m_strFacePath;
}
