#include "client/services/CAB/Person.h"

#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABRequester.h"
#include "client/services/CAB/KovCABEvent.h"
#include "client/services/CAB/PersonSummary.h"

namespace eLum {

Person::Person(const QString& mirelId) : m_mirelId(mirelId) {}

Person::~Person()
{
    delete m_summary;
}

PersonSummary* Person::EnsureSummary()
{
    if (!m_summary)
        m_summary = new PersonSummary(this);
    return m_summary;
}

int Person::RegisterCallBackFun(void* context, PersonCallBack callback)
{
    if (!context || !callback)
        return 5;
    if (m_callbacks.count(context))
        return 10;
    m_callbacks.emplace(context, callback);
    return 2;
}

int Person::UnRegisterCallBackFun(void* context, PersonCallBack)
{
    const auto it = m_callbacks.find(context);
    if (it == m_callbacks.end())
        return 0;
    const bool hadCallback = it->second != nullptr;
    m_callbacks.erase(it);
    return hadCallback ? 1 : 0;
}

void Person::Notify(const ELumNotifyInfo& info)
{
    ELumNotifyInfo copy = info;
    copy.Sender = this;
    // The registry as it is now; callbacks may change (or end) it while they run.
    const std::map<void*, PersonCallBack> callbacks = m_callbacks;
    for (const auto& entry : callbacks)
        entry.second(entry.first, &copy);
}

int Person::RequestPersonDetailInfo()
{
    if (m_mirelId.isEmpty()) {
        RCS_LOG(2, "Person::RequestPersonDetailInfo", "%s", "MirelID无效，RequestPersonInfo失败。");
        return 9;
    }
    CABRequestGetInfoByUserID request;
    request.TimeOut = 30;
    request.AccountIDs << m_mirelId;
    const qint32 seqId = static_cast<qint32>(GetNextSequenceId());
    AddPending(seqId);
    if (CABRequester::SearchPersonDetailInfo(seqId, this, request) != 2)
        TakePending(seqId);
    return 1;
}

int Person::CustomEvent(QEvent*)
{
    return 0;
}

}  // namespace eLum
