#include "client/services/CAB/FaceManager.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABWorkerInterface.h"
#include "client/services/CAB/PersonSummary.h"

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

bool CFaceManager::RequestFace(const QString& faceId, const QString& url, int)
{
    if (!IsSafeFileName(faceId) || url.isEmpty())
        return false;
    const auto it = m_pending.constFind(faceId);
    if (it != m_pending.constEnd() && *it == url)
        return false;
    const QString folder = eLum::PersonSummary::ContactFaceFolder();
    if (folder.isEmpty())
        return false;
    if (url.contains(QLatin1String("/v1/photos/profiles"))) {
        CAB_GetFriendFace request;
        request.friendUserID = faceId;
        request.faceUrl = url;
        request.facePath = folder + faceId + QStringLiteral(".jpg");
        request.faceType = kPersonAvatar;
        // The worker answers every request it takes, which ends the wait; without one nothing would.
        if (CABWorkerInterface::GetWorker())
            m_pending.insert(faceId, url);
        CAB_GetOthersFace(request);
        return true;
    }
    FriendFaceInfo info;
    info.faceUrl = url;
    info.friendUserID = faceId;
    if (CAB_DownFriendAvatar(0, info) != 0) {
        RCS_LOG(1, "CFaceManager::RequestFace", "%s", "the picture download was not started");
        return false;
    }
    return true;
}

void CFaceManager::customEvent(QEvent* event)
{
    if (!event || event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
        return;
    const KovBaseEvent* answer = static_cast<const KovBaseEvent*>(event);
    if (answer->GetMsgId() != kMsgCABGetOthersFace)
        return;
    CAB_GetFaceResult result;
    if (!result.FromXml(QString::fromUtf8(answer->GetBody())))
        return;
    m_pending.remove(result.friendUserID);
    emit SignalFacePath(result.friendUserID, result.isSuccess, result.facePath);
    emit SignalStrangerFacePath(result.friendUserID, result.isSuccess, result.facePath);
}
