#include "client/services/CAB/PersonSummary.h"

#include "client/core/KovAuthMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/FaceManager.h"
#include "client/services/CAB/Person.h"

#include <QtCore/QFileInfo>

namespace eLum {

namespace {

void LogAbout(const Person* owner, const char* text)
{
    RCS_LOG(2, "PersonSummary", "<%s:%s>", owner->GetMirelID().toUtf8().constData(), text);
}

}  // namespace

PersonSummary::PersonSummary(Person* owner) : m_owner(owner), m_logoPath(DefaultLogoPath())
{
    connect(CFaceManager::GetInstance(), &CFaceManager::SignalStrangerFacePath, this,
            &PersonSummary::OnDownFacePath);
}

PersonSummary::~PersonSummary() = default;

QString PersonSummary::DefaultLogoPath()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
}

QString PersonSummary::PortraitFolder()
{
    return GetClientPath(kPathFriendPortrait);
}

QString PersonSummary::ContactFaceFolder()
{
    return GetClientPath(kPathUserContactFace, KovAuthMgr::GetInstance().GetUserId());
}

QString PersonSummary::GetShowName() const
{
    if (!m_memoName.isEmpty())
        return m_memoName;
    if (!m_displayName.isEmpty())
        return m_displayName;
    return m_owner->GetMirelID();
}

int PersonSummary::SetLogoUrl(const QString& url)
{
    QString u = url;
    if (u.contains(QLatin1String("PortraitID_"))) {
        m_logoKind = kLogoBuiltIn;
        m_logoPath = PortraitFolder() + u + QStringLiteral(".png");
    } else if (u.contains(QLatin1String("/v1/photos/profiles")) || u.startsWith(QLatin1String("http://")) ||
               u.startsWith(QLatin1String("https://"))) {
        m_logoKind = u.contains(QLatin1String("/v1/photos/profiles")) ? kLogoServerPhoto : kLogoWebPicture;
        if (m_logoKind == kLogoServerPhoto && !u.contains(QLatin1String("&DorvexUserID=")))
            u += QStringLiteral("&DorvexUserID=") + m_owner->GetUserID();
        const QString folder = ContactFaceFolder();
        m_logoPath = folder.isEmpty() ? QString() : FindFileByBaseName(folder, m_owner->GetMirelID());
    } else {
        m_logoKind = kLogoBuiltIn;
        m_logoPath = DefaultLogoPath();
    }
    if (m_logoKind == kLogoServerPhoto || m_logoKind == kLogoWebPicture) {
        if (u != m_logoUrl) {
            LogAbout(m_owner, "头像Url发生变化。");
            m_logoUrl = u;
            StartDownLogo();
            return 12;
        }
        if (m_logoPath.isEmpty() || !QFileInfo::exists(m_logoPath)) {
            LogAbout(m_owner, "本地头像不存在。");
            m_logoUrl = u;
            StartDownLogo();
            return 12;
        }
    }
    m_logoUrl = u;
    return 2;
}

int PersonSummary::StartDownLogo()
{
    LogAbout(m_owner, "启动头像下载。");
    CFaceManager::GetInstance()->RequestFace(m_owner->GetMirelID(), m_logoUrl, CFaceManager::kPersonAvatar);
    return 2;
}

void PersonSummary::OnDownFacePath(const QString& faceId, bool success, const QString& path)
{
    if (m_owner->GetMirelID().isEmpty() || m_owner->GetMirelID() != faceId)
        return;
    ELumNotifyInfo info;
    info.Code = kMsgCABGetOthersFace;
    info.Result = success;
    if (success)
        m_logoPath = path;
    else
        LogAbout(m_owner, "下载头像失败.");
    m_owner->Notify(info);
}

}  // namespace eLum
