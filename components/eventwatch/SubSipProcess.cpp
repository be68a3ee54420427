#include "components/eventwatch/SubSipProcess.h"

#include "components/eventwatch/EventwatchLog.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <memory>
#include <new>

namespace EVENTWATCH {

const char kEventwatchId[] = "{6002B0AD-16A4-C798-93F7-186CBBA40C06}";

namespace {

std::atomic<CSubSipProcess*> g_live{nullptr};
// Keys of subscriptions: never given twice in a process, so a late platform event of a deleted
// subscription finds nothing.
std::atomic<uint64_t> g_nextKey{1};

const char kSuccess[] = "SUB_SUCCESS";
const char kFailure[] = "SUB_FAILURE";
const char kStop[] = "SUB_STOP";

}  // namespace

const CPSObject::EventMap CPSObject::s_eventMap = {nullptr, nullptr};

int CPSObject::DispatchEvent(int type, sipwire_event* event)
{
    for (const EventMap* map = GetEventMap(); map; map = map->base) {
        for (const EventEntry* entry = map->entries; entry && entry->handler; ++entry) {
            if (entry->type == type)
                return entry->handler(this, event);
        }
    }
    return -1;
}

namespace {

template <int (CSubSipProcess::*member)(sipwire_event*)>
int Call(CPSObject* self, sipwire_event* event)
{
    return (static_cast<CSubSipProcess*>(self)->*member)(event);
}

}  // namespace

const CPSObject::EventEntry CSubSipProcess::s_entries[] = {
    {SIPWIRE_SUBSCRIPTION_NOTIFY, &Call<&CSubSipProcess::OnRecNotify>},
    {SIPWIRE_SUBSCRIPTION_NOANSWER, &Call<&CSubSipProcess::OnTranErr>},
    {SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR, &Call<&CSubSipProcess::OnTranErr>},
    {SIPWIRE_SUBSCRIPTION_ANSWERED, &Call<&CSubSipProcess::OnSubRsp>},
    {0, nullptr}};
const CPSObject::EventMap CSubSipProcess::s_eventMap = {&CPSObject::s_eventMap, CSubSipProcess::s_entries};

NotifyIds NotifyIdsOf(const std::string& module)
{
    if (module == "REGISTER")
        return {0x1003, 0x1004, 0x1005};
    if (module == "PRESENCE")
        return {0x1006, 0x1007, 0x1008};
    if (module == "CHAT")
        return {0x1000, 0x1001, 0x100B};
    return {0x1000, 0x1001, 0x1002};
}

CSubSipProcess::CSubSipProcess(CEventwatchParserFactory* factory, CSubSipCfg* cfg)
    : m_factory(factory), m_cfg(cfg), m_publish(&XSExpressNotify)
{
    g_live.store(this);
}

CSubSipProcess::~CSubSipProcess()
{
    CSubSipProcess* self = this;
    g_live.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    // Subscriptions still here are released, so that no platform event can reach them.
    for (auto& entry : m_mapSub)
        if (entry.second)
            entry.second->Release();
}

int CSubSipProcess::OnSipStackEvent(sipwire_event* event)
{
    if (!event)
        return -1;
    return DispatchEvent(event->type, event);
}

void CSubSipProcess::SetIdCounter(int value)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    m_idCounter = value;
}

size_t CSubSipProcess::Count()
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    return m_mapSub.size();
}

CSubscribe* CSubSipProcess::CreateSubObj(int& id)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    EW_LOG(3, "CSubSipProcess::CreateSubObj");
    // Ids run 9999 down to 1, then again from 9999; one still in use is passed over.
    for (int tries = 0; tries < 10000; ++tries) {
        if (m_idCounter <= 0)
            m_idCounter = 10000;
        --m_idCounter;
        if (m_idCounter > 0 && !m_mapSub.count(m_idCounter))
            break;
    }
    if (m_idCounter <= 0 || m_mapSub.count(m_idCounter)) {
        EW_LOG(0, "create CSubcribe fail\n");
        return nullptr;
    }
    const uint64_t key = g_nextKey.fetch_add(1);
    std::unique_ptr<CSubscribe> sub(new (std::nothrow) CSubscribe(key, m_cfg));
    if (!sub) {
        EW_LOG(0, "create CSubcribe fail\n");
        return nullptr;
    }
    id = m_idCounter;
    CSubscribe* raw = sub.get();
    m_mapSub[id] = std::move(sub);
    m_byKey[key] = id;
    return raw;
}

CSubscribe* CSubSipProcess::GetSubObj(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    auto it = m_mapSub.find(id);
    return it == m_mapSub.end() ? nullptr : it->second.get();
}

void CSubSipProcess::IndexSid(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    CSubscribe* sub = GetSubObj(id);
    if (!sub)
        return;
    if (sub->IndexedSid() == sub->Sid())
        return;
    auto old = m_bySid.find(sub->IndexedSid());
    if (old != m_bySid.end() && old->second == id)
        m_bySid.erase(old);
    if (sub->Sid() > 0)
        m_bySid[sub->Sid()] = id;
    sub->SetIndexedSid(sub->Sid());
}

void CSubSipProcess::DeleteSubObj(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    auto it = m_mapSub.find(id);
    if (it == m_mapSub.end())
        return;
    std::unique_ptr<CSubscribe> sub = std::move(it->second);
    m_mapSub.erase(it);
    if (sub) {
        sub->Release();
        // The stack forgets the subscription with it (a NOTIFY for it is then refused).
        if (sub->Sid() > 0)
            sipwire_subscribe_remove(sub->Sid());
        m_byKey.erase(sub->Key());
        auto sid = m_bySid.find(sub->IndexedSid());
        if (sid != m_bySid.end() && sid->second == id)
            m_bySid.erase(sid);
    }
}

CSubscribe* CSubSipProcess::GetSubObjBySid(const sipwire_event* event, int& id)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    if (!event || event->sid <= 0)
        return nullptr;
    auto it = m_bySid.find(event->sid);
    if (it == m_bySid.end())
        return nullptr;
    CSubscribe* sub = GetSubObj(it->second);
    if (!sub || sub->Sid() != event->sid)
        return nullptr;
    id = it->second;
    return sub;
}

void CSubSipProcess::OnRefreshEvent(uint64_t key, bool begin)
{
    CSubSipProcess* self = g_live.load();
    if (!self)
        return;
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> guard(self->m_registryLock);
    auto it = self->m_byKey.find(key);
    if (it == self->m_byKey.end())
        return;
    CSubscribe* sub = self->GetSubObj(it->second);
    if (!sub)
        return;
    if (begin)
        sub->RefreshBegin();
    else
        sub->RefreshSubscribe();
}

int CSubSipProcess::OnSubRsp(sipwire_event* event)
{
    const int status = event->message ? qsip_message_get_status_code(event->message) : 0;
    m_lastStatus = status;
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    int id = 0;
    CSubscribe* sub = GetSubObjBySid(event, id);
    if (!sub)
        return -1;
    sub->SetLastStatus(status);
    int outcome = kOutcomeNothing;
    switch (status) {
        case 200:
        case 202:
            outcome = sub->OnSubSuccess(event);
            break;
        case 403:
        case 423:
        case 481:
        case 489:
        case 504:
            outcome = sub->OnSubFailure(event);
            break;
        default:
            break;
    }
    OnSubEvent(sub, outcome, id, event);
    if (sub->State() == kStateTerminated) {
        EW_LOG(3, "DeleteSubObj begin");
        EW_LOG(3, "DeleteSubObj ...........OnSubRsp");
        DeleteSubObj(id);
        EW_LOG(3, "DeleteSubObj end");
    }
    return 0;
}

int CSubSipProcess::OnRecNotify(sipwire_event* event)
{
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    int id = 0;
    CSubscribe* sub = GetSubObjBySid(event, id);
    if (!sub)
        return -1;
    const int outcome = sub->OnRecvNotify(event);
    // A re-subscription has a new subscription id.
    IndexSid(id);
    OnSubEvent(sub, outcome, id, event);
    if (sub->State() == kStateTerminated)
        DeleteSubObj(id);
    return 0;
}

int CSubSipProcess::OnTranErr(sipwire_event* event)
{
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    int id = 0;
    CSubscribe* sub = GetSubObjBySid(event, id);
    if (!sub)
        return -1;
    OnSubEvent(sub, sub->OnTranErr(), id, event);
    DeleteSubObj(id);
    return 0;
}

void CSubSipProcess::OnSubEvent(CSubscribe* sub, int outcome, int id, sipwire_event* event)
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    std::unique_ptr<CXMLCSubNotity> content(m_factory ? m_factory->CreateSubNotity() : nullptr);
    if (!content)
        return;
    content->id = id;
    content->event = sub->GetEvent();
    if (const char* body = sub->GetXmlFromNotify(event))
        content->msgbody = body;
    content->resource = sub->GetResourceUri();
    const std::string& type = sub->GetContentType(event);
    if (!type.empty())
        content->contentType = type;
    EW_LOG(3, "nSubFinal is %d\n", outcome);
    const std::string module = sub->GetModule();
    const int code = sub->LastStatus();
    switch (outcome) {
        case kOutcomeSuccess:
            OnRespExpress(module, id, kSuccess, code);
            break;
        case kOutcomeRefused:
            OnRespExpress(module, id, kFailure, code);
            break;
        case kOutcomeStopped:
            OnRespExpress(module, id, kStop, code);
            break;
        case kOutcomeEnded:
            OnRespExpress(module, id, "", code);
            break;
        case kOutcomeFirstActive:
            OnRespExpress(module, id, kSuccess, code);
            OnNtfExpress(module, *content);
            break;
        case kOutcomeTerminated:
            OnRespExpress(module, id, "", code);
            OnNtfExpress(module, *content);
            break;
        case kOutcomeActive:
            OnNtfExpress(module, *content);
            break;
        default:
            break;
    }
}

// kind: SUB_SUCCESS, SUB_FAILURE, SUB_STOP of the success class, or "" for SUB_STOP of the failure
// class.
void CSubSipProcess::OnRespExpress(const std::string& module, int id, const char* kind, int code)
{
    const NotifyIds ids = NotifyIdsOf(module);
    const bool failureClass = kind[0] == '\0' || kind == std::string(kFailure);
    std::unique_ptr<CXML> document(new (std::nothrow) CXML);
    std::unique_ptr<CXMLCSubSuccessRsp> result(m_factory ? m_factory->CreateSubSuccessRsp() : nullptr);
    if (!document || !result) {
        EW_LOG(0, "Create an object of CXML failed");
        return;
    }
    const int notifyId = failureClass ? ids.failure : ids.success;
    result->id = id;
    result->state = kind[0] == '\0' ? kStop : kind;
    result->code = code;
    result->Result(document.get());
    EW_LOG(3, "uNtfID is %d\n", notifyId);
    EW_LOG(3, "%s", document->GetDoc().c_str());
    if (m_publish)
        m_publish(kEventwatchId, notifyId, document.get(), 0);
}

void CSubSipProcess::OnNtfExpress(const std::string& module, CSubNotity& content)
{
    const int notifyId = NotifyIdsOf(module).content;
    std::unique_ptr<CXML> document(new (std::nothrow) CXML);
    if (!document) {
        EW_LOG(0, "Create an object of CXML failed\n");
        return;
    }
    CXMLCSubNotity writer;
    static_cast<CSubNotity&>(writer) = content;
    writer.Result(document.get());
    EW_LOG(3, "uNtfID is %d\n", notifyId);
    EW_LOG(3, "pXml is %s\n", document->GetDoc().c_str());
    if (m_publish)
        m_publish(kEventwatchId, notifyId, document.get(), 0);
}

void CSubSipProcess::ClearMap()
{
    std::lock_guard<std::recursive_mutex> guard(m_registryLock);
    EW_LOG(3, "m_mapSub size is %d\n", static_cast<int>(m_mapSub.size()));
    while (!m_mapSub.empty()) {
        auto it = m_mapSub.begin();
        EW_LOG(3, "*iter first is %d\n", it->first);
        if (CSubscribe* sub = it->second.get()) {
            EW_LOG(3, "*iter second is %s\n", sub->GetEvent().c_str());
            // An unsubscribe whatever the state.
            sub->DeSubscribe();
        } else {
            EW_LOG(3, "(*iter) second is null\n");
        }
        DeleteSubObj(it->first);
        EW_LOG(3, "after delete.\n");
        EW_LOG(3, "after erase .\n");
        EW_LOG(3, "iter = begin.\n");
    }
    m_bySid.clear();
    m_byKey.clear();
}

}  // namespace EVENTWATCH
