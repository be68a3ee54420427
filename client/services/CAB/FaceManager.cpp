#include "client/services/CAB/FaceManager.h"

#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABWorkerInterface.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const char kFn[] = "CFaceManager";
const QString kProfilePhotos = QStringLiteral("/v1/photos/profiles");
constexpr qint32 kDownloadResultEvent = 0x7009;

// The download service's result record in its byte form (Qt_4_6): URL, local path, context kind,
// context data (64 bits), result code, download type.
struct DownloadResult
{
    QString url;
    QString localPath;
    qint32 contextKind = 0;
    qint64 contextData = 0;
    qint32 result = 1;
    qint32 type = 0;
};

bool ReadDownloadResult(const QByteArray& body, DownloadResult& out)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_4_6);
    in >> out.url >> out.localPath >> out.contextKind >> out.contextData >> out.result >> out.type;
    return in.status() == QDataStream::Ok;
}

}  // namespace

CFaceManager* CFaceManager::GetInstance()
{
    KovEventMgr::GetInstance();
    static CFaceManager manager;
    return &manager;
}

CFaceManager::CFaceManager()
{
    KovEventMgr::GetInstance()->Attach(this);
}

CFaceManager::~CFaceManager()
{
    KovEventMgr::GetInstance()->Detach(this);
}

int CFaceManager::RegisterLogoDownCallBackFun(void* owner, LogoDownCallBack callback)
{
    if (!owner || !callback)
        return kCallbackNull;
    if (m_callbacks.contains(owner))
        return kCallbackExists;
    m_callbacks.insert(owner, callback);
    return kCallbackRegistered;
}

bool CFaceManager::UnRegisterLogoDownCallBackFun(void* owner, LogoDownCallBack)
{
    return m_callbacks.remove(owner) > 0;
}

void CFaceManager::NotifyLogoDownCallBacks(int eventId, bool success, const QString& path)
{
    const QMap<void*, LogoDownCallBack> callbacks = m_callbacks;
    for (auto it = callbacks.constBegin(); it != callbacks.constEnd(); ++it)
        it.value()(it.key(), eventId, success, path);
}

void CFaceManager::RequestFaceList(const QMap<QString, QString>& faces, int kind)
{
    for (auto it = faces.constBegin(); it != faces.constEnd(); ++it)
        RequestFace(it.key(), it.value(), kind);
}

bool CFaceManager::IsSafeFaceKey(const QString& key)
{
    return IsSafeFileName(key) && !key.startsWith(QLatin1Char('.')) && key.size() <= 128;
}

void CFaceManager::CorrectSuffix(QString& path)
{
    IsImageSuffixRight(path);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || suffix == suffix.toLower())
        return;
    const QString lowered = path.left(path.size() - suffix.size()) + suffix.toLower();
    if (QFile::exists(lowered))
        QFile::remove(lowered);
    if (QFile::rename(path, lowered))
        path = lowered;
}

QString CFaceManager::ExtensionFromAddress(const QString& address)
{
    const int start = address.indexOf(QLatin1String("fileid"));
    QString part = start >= 0 ? address.mid(start) : address;
    const int amp = part.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        part.truncate(amp);
    const int dot = part.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? part.mid(dot + 1).toLower() : QString();
    for (const char* known : {"png", "jpg", "jpeg", "gif", "bmp"}) {
        if (extension == QLatin1String(known))
            return extension;
    }
    return QStringLiteral("jpg");
}

QString CFaceManager::GetFaceFolder(int kind)
{
    const QString user = KovAuthMgr::GetInstance().GetUserId();
    switch (kind) {
        case kPersonAvatar:
            return user.isEmpty() ? QString() : GetClientPath(kPathUserContactFace, user);
        case kGroupFace: {
            const QString image = user.isEmpty() ? QString() : GetClientPath(kPathUserImage, user);
            return image.isEmpty() ? QString() : image + QStringLiteral("GroupFace/");
        }
        case kAppIcon:
            return GetClientPath(kPathPublicApp);
        default:
            return QString();
    }
}

bool CFaceManager::IsAppIconExist(const QString& fileName)
{
    return IsFaceExist(fileName, kAppIcon);
}

bool CFaceManager::IsFaceExist(const QString& fileName, int kind)
{
    const QString folder = GetFaceFolder(kind);
    return !folder.isEmpty() && IsSafeFileName(fileName) && QFileInfo(folder + fileName).isFile();
}

QString CFaceManager::GetFaceFileName(const QString& key, int kind)
{
    const QString folder = GetFaceFolder(kind);
    if (key.isEmpty() || folder.isEmpty() || !IsSafeFaceKey(key))
        return QString();
    return folder + key + QStringLiteral(".jpg");
}

bool CFaceManager::RequestFace(const QString& key, const QString& url, int kind)
{
    if (kind != kPersonAvatar && kind != kAppIcon)
        return false;
    if (!IsSafeFaceKey(key) || url.isEmpty()) {
        RCS_LOG(1, kFn, "%s", "the picture's key cannot name a file");
        return false;
    }
    // A picture already on its way is not asked for again (looked at first: a friend-list rebuild
    // asks for every missing picture several times).
    const bool profilePhoto = url.contains(kProfilePhotos);
    if (profilePhoto) {
        const auto it = m_pending.constFind(key);
        if (it != m_pending.constEnd() && *it == url)
            return false;
    }
    const QString folder = GetFaceFolder(kind);
    if (folder.isEmpty())
        return false;
    if (profilePhoto) {
        CAB_GetFriendFace request;
        request.friendUserID = key;
        request.faceUrl =
            url.startsWith(QLatin1String("http://")) ? url.mid(url.indexOf(kProfilePhotos)) : url;
        request.facePath = folder + key;
        request.faceType = 0;
        // The worker answers every request it takes, which ends the wait; without one nothing would.
        if (CABWorkerInterface::GetWorker())
            m_pending.insert(key, url);
        CAB_GetOthersFace(request);
        return true;
    }
    // The address comes from a contact's record or a server's answer: only the operator's own
    // servers are asked, anything else leaves the default picture.
    if (!UrlConfigMap::IsOperatorServerUrl(url)) {
        RCS_LOG(1, kFn, "refused a picture on a server the operator did not name: %s",
                url.left(200).toUtf8().constData());
        return false;
    }
    if (!QDir().mkpath(folder)) {
        RCS_LOG(1, kFn, "%s", "cannot make the picture folder");
        return false;
    }
    const qint32 id = m_nextDownload++;
    if (m_nextDownload <= 0)
        m_nextDownload = 1;
    m_downloads.insert(id, qMakePair(key, url));
    const QString target = QStringLiteral("%1%2.%3").arg(folder, key, ExtensionFromAddress(url));
    const RequestContext context{kind == kAppIcon ? kAppIconContext : kContactFaceContext, id};
    if (CAB_DownloadPicture(kind == kAppIcon ? 2 : 1, url, target, context) != 0) {
        m_downloads.remove(id);
        RCS_LOG(1, kFn, "%s", "the picture download was not started");
        return false;
    }
    return true;
}

void CFaceManager::customEvent(QEvent* event)
{
    if (!event || event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
        return;
    const KovBaseEvent* answer = static_cast<const KovBaseEvent*>(event);
    if (answer->GetMsgId() == kMsgCABGetOthersFace)
        OnOthersFace(answer->GetBody());
    else if (answer->GetMsgId() == kDownloadResultEvent)
        OnDownloadResult(answer->GetBody());
}

void CFaceManager::OnOthersFace(const QByteArray& body)
{
    if (body.isEmpty())
        return;
    CAB_GetFaceResult result;
    if (!result.FromXml(QString::fromUtf8(body)))
        return;
    if (result.faceType != 0)  // the own avatar, which the current user takes
        return;
    m_pending.remove(result.friendUserID);
    QString path = result.facePath;
    if (result.isSuccess && IsImageFileValid(path)) {
        IsImageSuffixRight(path);
        emit SignalFacePath(result.friendUserID, true, path);
        emit SignalStrangerFacePath(result.friendUserID, true, path);
    } else {
        emit SignalFacePath(result.friendUserID, false, QString());
        emit SignalStrangerFacePath(result.friendUserID, false, QString());
    }
}

void CFaceManager::OnDownloadResult(const QByteArray& body)
{
    DownloadResult result;
    if (!ReadDownloadResult(body, result))
        return;
    if (result.contextKind != kAppIconContext && result.contextKind != kContactFaceContext)
        return;
    const auto it = m_downloads.find(static_cast<qint32>(result.contextData));
    if (it == m_downloads.end())  // not ours, or forgotten at logout
        return;
    const QString key = it->first;
    m_downloads.erase(it);
    QString path = result.localPath;
    const bool success = result.result == 0 && IsImageFileValid(path);
    if (success)
        IsImageSuffixRight(path);
    if (result.contextKind == kAppIconContext) {
        emit SignalAppIcon(key, success, path);
        return;
    }
    emit SignalFacePath(key, success, path);
    NotifyLogoDownCallBacks(kDownloadResultEvent, success, path);
}
