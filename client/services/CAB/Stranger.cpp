#include "client/services/CAB/Stranger.h"

#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABRequester.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/KovCABEvent.h"
#include "client/services/CAB/PersonSummary.h"

#include <QtCore/QCoreApplication>

namespace eLum {

namespace {

constexpr int kStrangerInf = 2;

QString NotFoundText()
{
    return QCoreApplication::translate("eLum::Stranger", "没有找到相应的概要信息。");
}

}  // namespace

Stranger::Stranger(const QString& mirelId) : Person(mirelId)
{
    connect(PersonSearchHub::GetInstance(), &PersonSearchHub::signalSearchUsersResult, this,
            &Stranger::OnSummary);
}

Stranger::~Stranger() = default;

int Stranger::GetLogoPath(QString& path)
{
    if (GetMirelID().isEmpty()) {
        RCS_LOG(kStrangerInf, "Stranger::GetLogoPath", "%s", "MirelID无效，获取GetLogoPath失败。");
        return 9;
    }
    path = EnsureSummary()->LogoPath();
    ReqSummary();
    return 12;
}

void Stranger::ReqSummary()
{
    if (GetMirelID().isEmpty()) {
        RCS_LOG(kStrangerInf, "Stranger::ReqSummary", "%s", "MirelID无效，获取GetLogoPath失败。");
        return;
    }
    ++m_searchesAsked;
    PersonSearchHub::GetInstance()->ReqToSearchUsers({{QStringLiteral("account"), GetMirelID()}}, 1, 0);
}

int Stranger::RequestPersonSummary()
{
    if (GetMirelID().isEmpty()) {
        RCS_LOG(kStrangerInf, "Stranger::RequestPersonSummary", "%s", "MirelID无效，获取GetLogoPath失败。");
        return 9;
    }
    CABRequestSearchUser request;
    request.TimeOut = 30;
    request.Count = 500;
    request.Filters.append(SearchFilter{11, GetMirelID(), 1});
    request.SortMode.Field = 0;
    request.SortMode.Order = 1;
    const qint32 seqId = static_cast<qint32>(GetNextSequenceId());
    AddPending(seqId);
    if (CABRequester::SearchPerson(seqId, this, request) != 2)
        TakePending(seqId);
    return 12;
}

int Stranger::CustomEvent(QEvent* event)
{
    if (Person::CustomEvent(event) == 2)
        return 2;
    if (!event || event->type() != static_cast<QEvent::Type>(KovCABEvent::kType))
        return 0;
    if (static_cast<const KovCABEvent*>(event)->GetMsgId() == kMsgCABSearchUsers)
        return OnResponseSearchUsersMsg(event);
    return 0;
}

int Stranger::OnResponseSearchUsersMsg(QEvent* event)
{
    const KovCABEvent* answer = static_cast<const KovCABEvent*>(event);
    ELumNotifyInfo info;
    info.Code = kMsgCABSearchUsers;
    const QByteArray id = GetMirelID().toUtf8();
    if (!answer->GetResult() || answer->GetBody().isEmpty()) {
        RCS_LOG(kStrangerInf, "Stranger::OnResponseSearchUsersMsg", "%s:获取概要信息失败。", id.constData());
        info.Result = false;
        info.Text = QCoreApplication::translate("eLum::Stranger", "获取概要信息失败。");
        Notify(info);
        return 3;
    }
    Msg_CAB2APP_SearchUsers result;
    const QByteArray body = answer->GetBody();
    ObjectFromByteStream(body.constData(), body.size(), &result);
    if (result.ProfileList.size() == 1) {
        const AddingFriendInfo& profile = result.ProfileList.first();
        SetUserID(profile.ID);
        PersonSummary* summary = EnsureSummary();
        summary->SetStatus(profile.S == 1 ? 6 : 7);
        summary->SetDisplayName(profile.DN);
        summary->SetNickName(profile.N);
        summary->SetLogoUrl(profile.PU);
        summary->SetMemoName(profile.M.DN);
        info.Result = true;
    } else {
        info.Result = false;
        info.Text = NotFoundText();
        RCS_LOG(kStrangerInf, "Stranger::OnResponseSearchUsersMsg", "%s:没有找到相应的概要信息。",
                id.constData());
    }
    Notify(info);
    return 2;
}

void Stranger::OnSummary(const PersonSearchMap& found, int)
{
    if (GetMirelID().isEmpty())
        return;
    ELumNotifyInfo info;
    info.Code = kMsgCABSearchUsers;
    const auto it = found.constFind(GetMirelID());
    if (it != found.constEnd()) {
        SetUserID(it->userId);
        PersonSummary* summary = EnsureSummary();
        summary->SetStatus(it->presenceShow == 1 ? 6 : 7);
        summary->SetDisplayName(it->displayName);
        summary->SetNickName(it->nickName);
        summary->SetLogoUrl(it->headUrl);
        summary->SetMemoName(it->memoName);
        info.Result = true;
        if (m_searchesAsked > 0)
            --m_searchesAsked;
    } else {
        // Every search result reaches every stranger: only one that asked reports the miss.
        if (m_searchesAsked <= 0)
            return;
        --m_searchesAsked;
        info.Result = false;
        info.Text = NotFoundText();
        const QByteArray id = GetMirelID().toUtf8();
        RCS_LOG(kStrangerInf, "Stranger::OnSummary", "%s:没有找到相应的概要信息。", id.constData());
    }
    Notify(info);
}

}  // namespace eLum
