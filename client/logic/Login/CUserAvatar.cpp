// The current user's own avatar: taken from the profile (an address of the address-book server, a
// built-in portrait or picture data), found on disk at load, downloaded, and set anew (a portrait,
// or an uploaded picture copied into the avatar folder) through the profile update.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAccount.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABRequests.h"
#include "client/services/CAB/FaceManager.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace {

const char kAvatarFn[] = "CUser";
#define AVATAR_LOG(level, ...) RCS_LOG((level), kAvatarFn, __VA_ARGS__)

const QString kProfilePhotos = QStringLiteral("/v1/photos/profiles");
const QString kPortrait = QStringLiteral("PortraitID_");
// Tags in a transfer's contextKind by which the answers to the user's own uploads and downloads
// are told from those of other requesters.
constexpr qint32 kOwnAvatarUpload = 7;
constexpr qint32 kOwnAvatarDownload = 8;
constexpr int kUpdateSelfInfoSeq = 1000;

// The part of an address from the profile photo path on, for addresses of the address-book server
// given whole.
QString FromProfilePath(const QString& url)
{
    if (url.startsWith(QLatin1String("http://")) && url.contains(kProfilePhotos))
        return url.mid(url.indexOf(kProfilePhotos));
    return url;
}

// The download and upload services' result records in their byte form (Qt_4_6).
struct TransferResult
{
    QString first;   // local path (download: the URL)
    QString second;  // download URL (download: the local path)
    qint32 contextKind = 0;
    qint64 contextData = 0;
    qint32 result = 1;
};

bool ReadDownloadResult(const QByteArray& body, TransferResult& out)
{
    // The reading order is the record's layout: here the result comes before a trailing type,
    // which is read but not used, while an upload has a task id in front of the result. Version
    // and order must match the writer; a body cut short leaves the status not Ok.
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_4_6);
    qint32 type = 0;
    in >> out.first >> out.second >> out.contextKind >> out.contextData >> out.result >> type;
    return in.status() == QDataStream::Ok;
}

bool ReadUploadResult(const QByteArray& body, TransferResult& out)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_4_6);
    QString taskId;
    in >> out.first >> out.second >> out.contextKind >> out.contextData >> taskId >> out.result;
    return in.status() == QDataStream::Ok;
}

}  // namespace

QString CUser::DefaultFacePath()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
}

// Empty for a user id that cannot serve as a folder name, which callers have to test for. They
// append the file name directly, so the path has to end in a separator.
QString CUser::OwnFaceFolder() const
{
    return CFaceManager::IsSafeFaceKey(m_userId) ? GetClientPath(kPathUserContactFace, m_userId) : QString();
}

// The file is checked at each call, so a picture deleted after loading falls back to the default
// one.
QString CUser::GetFacePath() const
{
    return IsImageFileValid(m_facePath) ? m_facePath : DefaultFacePath();
}

// Looks for the picture by user id, whatever m_face says. On failure nothing is changed, so the
// caller keeps the former avatar.
bool CUser::FindOwnFaceFile()
{
    const QString folder = OwnFaceFolder();
    QString found;
    if (folder.isEmpty() || !FindImageFile(m_userId, folder, found) || !IsImageFileValid(found))
        return false;
    m_facePath = found;
    m_face = QFileInfo(found).fileName();
    return true;
}

// Can be repeated without effect: for system id 77 an address ending in "?a=1" becomes
// "?a=1&DorvexUserID=77", and a second call finds the name and changes nothing. The leading &
// takes for granted that the address already has a query.
QString CUser::WithSysIdQuery(const QString& url) const
{
    const QString query = QStringLiteral("&DorvexUserID=");
    if (url.contains(QStringLiteral("DorvexUserID=")))
        return url;
    return url + query + m_sysId;
}

void CUser::SaveFaceToAccount()
{
    AccountSetting record;
    record.userSysID = m_sysId;
    record.userFace = m_face;
    if (m_sysId.isEmpty() ||
        DBAccount::DB_Account_SaveAccountSetting(record, DBAccount::kInsertOrUpdate) != 1)
        AVATAR_LOG(0, "%s", "DBAccount::DB_Account_SaveAccountSetting failed!");
}

void CUser::ApplyProfilePhoto(const CABProfile& profile)
{
    // A null address with no data means the profile says nothing about the picture. An empty but
    // non-null address passes on to the steps below, and the signal is sent.
    if (profile.PhotoURL.isNull() && profile.PhotoData.isEmpty())
        return;
    const QString photoUrl = profile.PhotoURL;
    // A picture of the address-book server may come as its whole address or as the server's path
    // alone ("/v1/photos/profiles?..."), as it does for the friends' pictures: both name the
    // server's picture, which is then looked for on disk and otherwise fetched. The upload server
    // hands out http or, when it speaks TLS, https addresses.
    if (photoUrl.contains(QLatin1String("http://")) || photoUrl.contains(QLatin1String("https://")) ||
        photoUrl.startsWith(kProfilePhotos)) {
        m_faceUrl =
            photoUrl.contains(kProfilePhotos) ? photoUrl.mid(photoUrl.indexOf(kProfilePhotos)) : photoUrl;
        // The result is ignored here: fetching a missing picture is left to AfterProfileAnswer.
        FindOwnFaceFile();
    } else if (photoUrl.contains(kPortrait)) {
        // A built-in portrait needs no server, and an empty address keeps AfterProfileAnswer from
        // asking for one. "PortraitID_3" becomes the file "PortraitID_3.png"; the name comes from
        // the profile, hence the check that it is one plain file name.
        m_faceUrl = QStringLiteral("");
        const QString name = photoUrl + QStringLiteral(".png");
        const QString path = GetClientPath(kPathFriendPortrait) + name;
        if (IsSafeFileName(name) && IsImageFileValid(path)) {
            m_face = name;
            m_facePath = path;
        }
    }
    const QString folder = OwnFaceFolder();
    if (!profile.PhotoData.isEmpty() && !folder.isEmpty()) {
        QDir().mkpath(folder);
        const std::string written = SaveBase64Picture(profile.PhotoData.toStdString(),
                                                      (folder + m_userId).toLocal8Bit().toStdString());
        // With data but no address one is built, such as "/v1/photos/profiles/ab?DorvexUserID=77"
        // for user ab with system id 77. It already carries the id, so WithSysIdQuery leaves it
        // alone later.
        if (photoUrl.isEmpty())
            m_faceUrl = QStringLiteral("%1/%2?DorvexUserID=%3").arg(kProfilePhotos, m_userId, m_sysId);
        else if (photoUrl.contains(kProfilePhotos))
            m_faceUrl = WithSysIdQuery(FromProfilePath(photoUrl));
        QString path = QString::fromLocal8Bit(written.c_str());
        // The avatar changes only when the written file exists and is a valid picture; broken data
        // keeps the former one.
        if (!path.isEmpty() && IsFileExist(path)) {
            CFaceManager::CorrectSuffix(path);
            if (IsImageFileValid(path)) {
                m_face = QFileInfo(path).fileName();
                m_facePath = path;
            }
        }
    }
    emit SigGetMyAvatarResult(true, QString());
    SaveFaceToAccount();
}

void CUser::LoadOwnFace()
{
    if (m_face.isEmpty() && m_faceUrl.isEmpty()) {
        m_face = QStringLiteral("");
        m_faceUrl = QStringLiteral("");
        m_facePath = DefaultFacePath();
        return;
    }
    if (m_face.contains(kPortrait)) {
        // "PortraitID_3", "PortraitID_3.jpg" and "PortraitID_3.png" all end up as
        // "PortraitID_3.png".
        if (m_face.endsWith(QLatin1String(".jpg")))
            m_face.chop(4);
        if (!m_face.endsWith(QLatin1String(".png")))
            m_face += QStringLiteral(".png");
        m_faceUrl = QStringLiteral("");
        m_facePath = IsSafeFileName(m_face) ? GetClientPath(kPathFriendPortrait) + m_face : QString();
    } else if (!FindOwnFaceFile() && !m_faceUrl.isEmpty()) {
        RequestMyFace();
    }
    if (!IsImageFileValid(m_facePath))
        m_facePath = DefaultFacePath();
}

void CUser::AfterProfileAnswer(const QString& previousUrl)
{
    // A changed address is fetched even when a file exists, since that file shows the former
    // picture. Otherwise a request goes out only if no valid file is found.
    if (m_faceUrl.contains(QLatin1String("http://")) && m_faceUrl != previousUrl) {
        RequestMyFace();
        return;
    }
    if (!m_faceUrl.isEmpty() && !m_faceUrl.startsWith(kPortrait) && !FindOwnFaceFile())
        RequestMyFace();
}

// Pictures under the profile path go through CAB_GetOthersFace with the user's own id; any other
// address is downloaded by CAB_DownFriendAvatar. The system id is added to m_faceUrl itself, so
// the member keeps the extended address.
bool CUser::RequestMyFace()
{
    const QString folder = OwnFaceFolder();
    if (m_faceUrl.contains(kProfilePhotos)) {
        m_faceUrl = WithSysIdQuery(m_faceUrl);
        if (folder.isEmpty())
            return true;
        CAB_GetFriendFace request;
        request.friendUserID = m_userId;
        request.facePath = folder + m_userId + QStringLiteral(".jpg");
        request.faceUrl = m_faceUrl;
        // OnOwnFaceAnswer accepts only answers of this type with the user's own id.
        request.faceType = 1;
        CAB_GetOthersFace(request);
        return true;
    }
    FriendFaceInfo info;
    info.friendUserID = m_userId;
    info.faceUrl = m_faceUrl;
    return CAB_DownFriendAvatar(0, info) != -1;
}

bool CUser::SetPersonalAvatar(const QString& picturePath, const QString& description)
{
    Q_UNUSED(description);
    // A built-in portrait needs no upload and goes straight to the profile update; for another
    // picture OnOwnFaceUpload takes that step once the upload has ended.
    if (QFileInfo(picturePath).fileName().contains(kPortrait)) {
        Process_MsgUploadAvatar_SetPersonalAvatar(picturePath, QString());
        return true;
    }
    return CAB_SetPersonalAvatar(0, 1, {picturePath}) == 0;
}

// Copies an uploaded picture to the user's folder and sends the new address in a profile update. A
// failed copy is only logged, and the update still goes out.
void CUser::Process_MsgUploadAvatar_SetPersonalAvatar(const QString& picturePath, const QString& uploadedUrl)
{
    const QFileInfo picture(picturePath);
    const bool portrait = picturePath.contains(kPortrait);
    if (!portrait) {
        const QString folder = OwnFaceFolder();
        const QString suffix = picture.suffix();
        const QString target = folder + m_userId + QLatin1Char('.') + suffix;
        // The copy lands in the account's own avatar folder under the user id; its extension is
        // the picture's own, which may not carry a separator.
        if (folder.isEmpty() || suffix.contains(QLatin1Char('/')) || !QDir().mkpath(folder)) {
            AVATAR_LOG(0, "Copy avatar file failed, error code:%d", ENOENT);
        } else {
            // QFile::copy does not overwrite an existing file, so the old avatar has to go first.
            if (QFile::exists(target))
                QFile::remove(target);
            QFile source(picturePath);
            if (!source.copy(target))
                AVATAR_LOG(0, "Copy avatar file failed, error code:%d", static_cast<int>(source.error()));
        }
    }
    CABRequestUpdateSelfInfo request;
    request.Profile = CABProfile();
    // A portrait file "PortraitID_3.png" is sent as "PortraitID_3", the form to which
    // ApplyProfilePhoto adds ".png" again.
    request.Profile.PhotoURL = portrait ? picture.completeBaseName() : uploadedUrl;
    request.Profile.Account = m_userId;
    if (CAB_UpdateSelfInfo(kUpdateSelfInfoSeq, request) != 0)
        AVATAR_LOG(0, "%s", "Notify CAB Failed!");
}

void CUser::OnOwnFaceAnswer(const QByteArray& body)
{
    CAB_GetFaceResult result;
    if (body.isEmpty() || !result.FromXml(QString::fromUtf8(body)))
        return;
    if (result.faceType != 1 || !result.isSuccess || result.friendUserID != m_userId ||
        !IsFileExist(result.facePath))
        return;
    QString path = result.facePath;
    CFaceManager::CorrectSuffix(path);
    m_facePath = path;
    m_face = QFileInfo(path).fileName();
    SaveMyInfo();
    emit SigGetMyAvatarResult(true, QStringLiteral(""));
    SaveFaceToAccount();
}

void CUser::OnOwnFaceDownload(const QByteArray& body)
{
    TransferResult result;
    if (!ReadDownloadResult(body, result) || result.contextKind != kOwnAvatarDownload)
        return;
    // Result 1 is reported as a failure and 0 as success; any other value is dropped without a
    // signal.
    if (result.result == 1) {
        emit SigGetMyAvatarResult(false, QString());
        return;
    }
    if (result.result != 0)
        return;
    m_face = m_userId + QStringLiteral(".jpg");
    m_facePath = OwnFaceFolder() + m_face;
    SaveMyInfo();
    emit SigGetMyAvatarResult(true, QString());
    SaveFaceToAccount();
}

void CUser::OnOwnFaceUpload(const QByteArray& body)
{
    TransferResult result;
    // An empty body cannot be matched to a requester and is treated as a failed upload.
    if (!body.isEmpty() && (!ReadUploadResult(body, result) || result.contextKind != kOwnAvatarUpload))
        return;  // another requester's upload
    if (body.isEmpty() || result.result == 1) {
        emit SigGetMyAvatarResult(false, QString());
        return;
    }
    Process_MsgUploadAvatar_SetPersonalAvatar(result.first, result.second);
}
