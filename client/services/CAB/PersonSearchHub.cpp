#include "client/services/CAB/PersonSearchHub.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABResults.h"

namespace eLum {

PersonSearchHub* PersonSearchHub::GetInstance()
{
    KovEventMgr::GetInstance();
    static PersonSearchHub hub;
    return &hub;
}

PersonSearchHub::PersonSearchHub()
{
    qRegisterMetaType<PersonSearchMap>("PersonSearchMap");
    KovEventMgr::GetInstance()->Attach(this);
}

PersonSearchHub::~PersonSearchHub()
{
    KovEventMgr::GetInstance()->Detach(this);
}

void PersonSearchHub::ReqToSearchUsers(const QMap<QString, QString>& criteria, int context, int startIndex)
{
    DefaultSearch(criteria, context, startIndex);
}

void PersonSearchHub::PublishSearchResult(const PersonSearchMap& found, int context)
{
    emit signalSearchUsersResult(found, context);
}

void PersonSearchHub::DefaultSearch(const QMap<QString, QString>& criteria, int context, int startIndex)
{
    CABRequestSearchUser request;
    request.SearchContext = context;
    request.Count = 20;
    request.StartIndex = static_cast<quint32>(qMax(1, startIndex + 1));
    const QString account = criteria.value(QStringLiteral("account"));
    if (!account.isEmpty())
        request.Filters.append(SearchFilter{11, account, 1});
    request.SortMode.Field = 0;
    request.SortMode.Order = 1;
    const qint32 seqId = static_cast<qint32>(GetNextSequenceId());
    if (CAB_SearchUsers(seqId, request) == 0)
        m_pending.insert(seqId, context);
}

void PersonSearchHub::customEvent(QEvent* event)
{
    if (!event || event->type() != static_cast<QEvent::Type>(KovEvent::kBaseEventType))
        return;
    const KovBaseEvent* answer = static_cast<const KovBaseEvent*>(event);
    if (answer->GetMsgId() != kMsgCABSearchUsers || !m_pending.contains(answer->GetSeqId()))
        return;
    const int context = m_pending.take(answer->GetSeqId());
    if (!answer->GetResult() || answer->GetBody().isEmpty())
        return;
    Msg_CAB2APP_SearchUsers result;
    const QByteArray body = answer->GetBody();
    ObjectFromByteStream(body.constData(), body.size(), &result);
    PersonSearchMap found;
    for (const AddingFriendInfo& profile : result.ProfileList) {
        if (profile.A.isEmpty())
            continue;
        PersonSearchHit hit;
        hit.userId = profile.ID;
        hit.presenceShow = profile.S;
        hit.displayName = profile.DN;
        hit.nickName = profile.N;
        hit.headUrl = profile.PU;
        hit.memoName = profile.M.DN;
        found.insert(profile.A, hit);
    }
    PublishSearchResult(found, context);
}

}  // namespace eLum
