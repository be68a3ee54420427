// eventwatch's SIP event handler and its subscription registry. callsig offers it every event of
// the SIP stack; it takes those of its subscriptions (by the library's subscription id), lets the
// subscription handle them, publishes the outcome as framework notifications and deletes the
// subscriptions that have ended.
//
// All handlers run on callsig's SIP thread; the registry lock is held while an event is handled
// and while its notifications are published, so the host delivers them on that thread with the
// lock held (a receiver may call eventwatch's commands from there: the locks are re-entrant).
#pragma once

#include "components/callsig/SipStackMgr.h"
#include "components/eventwatch/Subscribe.h"
#include "components/eventwatch/XMLParserImpl.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace EVENTWATCH {

class CSubSipCfg;

// Maps SIP event types to member handlers through a chain of static maps, each pointing at its
// base class's.
class CPSObject
{
public:
    // A handler is called with the CPSObject part; it finds its object from there (the adjustment
    // from the CPSObject part to the object is the static_cast in the handler).
    typedef int (*Handler)(CPSObject* self, sipwire_event* event);
    struct EventEntry
    {
        int type;
        Handler handler;  // null ends a table
    };
    struct EventMap
    {
        const EventMap* base;
        const EventEntry* entries;
    };

    virtual ~CPSObject() = default;
    // The handler of the first entry of type `type`, from this class's map to its bases'; -1 when
    // none.
    virtual int DispatchEvent(int type, sipwire_event* event);
    virtual const EventMap* GetEventMap() const { return &s_eventMap; }

    static const EventMap s_eventMap;
};

// Notification ids by module: results (success class and failure class) and NOTIFY contents.
struct NotifyIds
{
    int success;
    int failure;
    int content;
};
NotifyIds NotifyIdsOf(const std::string& module);

extern const char kEventwatchId[];

class CSubSipProcess : public ISipStackEvent, public CPSObject
{
public:
    // What publishes a notification (the host's XSExpressNotify by default).
    using Publisher = int (*)(const char* identifier, int notifyId, CXML* document, int reserved);

    CSubSipProcess(CEventwatchParserFactory* factory, CSubSipCfg* cfg);
    ~CSubSipProcess() override;

    void SetConfig(CSubSipCfg* cfg) { m_cfg = cfg; }
    void SetPublisher(Publisher publisher) { m_publish = publisher; }

    int OnSipStackEvent(sipwire_event* event) override;
    const char* GetModuleName() override { return "Event_WATCH"; }
    const EventMap* GetEventMap() const override { return &s_eventMap; }

    CSubscribe* CreateSubObj(int& id);
    CSubscribe* GetSubObj(int id);
    void DeleteSubObj(int id);
    CSubscribe* GetSubObjBySid(const sipwire_event* event, int& id);
    // Unsubscribes and releases every subscription (the handler is deregistered first).
    void ClearMap();
    // After a subscription's sid may have changed (a new initial SUBSCRIBE).
    void IndexSid(int id);
    // The id counter starts again (10000 once callsig took the handler).
    void SetIdCounter(int value);

    std::recursive_mutex& RegistryLock() { return m_registryLock; }
    size_t Count();
    int LastAnswerStatus() const { return m_lastStatus; }

    int OnRecNotify(sipwire_event* event);
    int OnTranErr(sipwire_event* event);
    int OnSubRsp(sipwire_event* event);
    void OnSubEvent(CSubscribe* sub, int outcome, int id, sipwire_event* event);
    void OnRespExpress(const std::string& module, int id, const char* kind, int code);
    void OnNtfExpress(const std::string& module, CSubNotity& content);

    // A begin or timer event of the refresh thread for the subscription of `key`: ignored when it
    // is gone.
    static void OnRefreshEvent(uint64_t key, bool begin);

    static const EventMap s_eventMap;

private:
    static const EventEntry s_entries[];

    int m_lastStatus = -1;
    std::recursive_mutex m_registryLock;
    std::map<int, std::unique_ptr<CSubscribe>> m_mapSub;
    int m_idCounter = 0;
    std::unordered_map<int, int> m_bySid;       // sid -> id
    std::unordered_map<uint64_t, int> m_byKey;  // key -> id

    CEventwatchParserFactory* m_factory;
    CSubSipCfg* m_cfg;
    Publisher m_publish;
};

}  // namespace EVENTWATCH
