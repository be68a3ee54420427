#include "components/eventwatch/Subscribe.h"

#include "components/eventwatch/EventwatchLog.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"
#include "runtime/VelkRuntime/KD/kd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace EVENTWATCH {

namespace {

// What a user event asks of the refresh thread (in data.user.value23).
enum RefreshRequest { kRequestBegin = 1, kRequestStop = 2, kRequestRetire = 3 };

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A header of seconds read as a decimal number; 0 when it is missing, not a number or negative,
// and at most INT_MAX.
int SecondsHeader(const sipwire_event* event, const char* name, const char* missing)
{
    if (!event || !event->message) {
        EW_LOG(3, "Maybe that is not a sip event;\n");
        return 0;
    }
    qsip_header* header = nullptr;
    if (qsip_message_header_get_byname(event->message, name, 0, &header) < 0 || !header || !header->hvalue) {
        EW_LOG(3, "%s", missing);
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(header->hvalue, &end, 10);
    if (end == header->hvalue || value <= 0)
        return 0;
    return value > INT_MAX || errno == ERANGE ? INT_MAX : static_cast<int>(value);
}

uint64_t KeyOf(const KDEvent* event)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event->userptr));
}

}  // namespace

std::recursive_mutex& CSubscribe::SubLock()
{
    // Never destroyed: the refresh threads may still look at it while the process ends.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

CSubscribe::CSubscribe(uint64_t key, CSubSipCfg* cfg) : m_key(key), m_cfg(cfg) {}

CSubscribe::~CSubscribe() = default;

int CSubscribe::RefreshPeriod(int expires)
{
    const int period = expires > 1200 ? expires - 600 : expires / 2;
    return std::max(period, 1);
}

void CSubscribe::AddUserAgent(qsip_message* message) const
{
    if (!m_userAgent.empty())
        qsip_message_replace_header(message, "User-Agent", m_userAgent.c_str());
}

int CSubscribe::Subscribe(const CSubMsg& parameters)
{
    if (parameters.expires < 0) {
        EW_LOG(0, "Exipres is an error number\n");
        return -1;
    }
    if (parameters.from.empty() || parameters.to.empty() || parameters.event.empty())
        return -1;
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    // The first subscribe of this object makes the calling thread its refresh thread; a
    // re-subscription (after the notifier deactivated the subscription) keeps it and every value.
    if (!m_subscribed) {
        m_subscribed = true;
        m_thread = kdThreadSelf();
        // Only a refreshing subscription needs its begin, stop and retire events on this thread;
        // one without refreshes leaves nothing there to retire when it goes.
        m_callbacksInstalled = parameters.ifrefresh != 0 &&
                               kdInstallCallback(&CSubscribe::TimerEvent, kBeginEventType, KeyPointer()) == 0;
        m_from = parameters.from;
        m_to = parameters.to;
        m_strEvent = parameters.event;
        m_expires = parameters.expires;
        m_refresh = parameters.ifrefresh;
        m_name = parameters.name;
        m_reqUriParam = parameters.reqUriParam;
        m_userAgent = parameters.userAgent;
        m_supported = parameters.supported;
        m_accept = parameters.accept;
        m_module = parameters.module;
    }
    m_retries423 = 0;
    sipwire_lock();
    qsip_message* message = nullptr;
    if (sipwire_subscribe_build_initial_subscribe(&message, m_to.c_str(), m_from.c_str(), m_expires,
                                                  m_strEvent.c_str()) < 0) {
        EW_LOG(0, "Build subscribe request failed\n");
        sipwire_unlock();
        return -1;
    }
    if (!m_cfg || m_cfg->ConfigureSipMessage(Upper(m_strEvent), "SUBSCRIBE", message) == -1)
        EW_LOG(1, "Read Configuration files of Subcribe Fail");
    if (!m_supported.empty()) {
        qsip_message_set_supported(message, m_supported.c_str());
        EW_LOG(3, "supported is %s\n", m_supported.c_str());
    }
    if (!m_accept.empty())
        qsip_message_set_accept(message, m_accept.c_str());
    AddUserAgent(message);
    int sid = 0;
    if (sipwire_subscribe_send_initial_subscribe(message, &sid) < 0) {
        EW_LOG(0, "Send subscribe request failed\n");
        sipwire_unlock();
        return -1;
    }
    m_sid = sid;
    m_did = 0;
    sipwire_unlock();
    m_state = kStateSubscribing;
    return 0;
}

int CSubscribe::ConfigureAndSend(qsip_message* message, bool unsubscribe)
{
    if (!m_cfg || m_cfg->ConfigureSipMessage(Upper(m_strEvent), "SUBSCRIBE", message) == -1)
        EW_LOG(1, "Read Configuration files of Subcribe Fail");
    AddUserAgent(message);
    if (sipwire_subscribe_send_refresh_subscribe(m_sid, m_did, message) < 0) {
        EW_LOG(0, unsubscribe ? "Send Desubscribe failed\n" : "Send refresh subscribe request failed\n");
        return -1;
    }
    return 0;
}

int CSubscribe::SubscribeInDialog()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    sipwire_lock();
    qsip_message* message = nullptr;
    if (sipwire_subscribe_build_refresh_subscribe(&message, m_sid, m_did, m_expires) < 0) {
        EW_LOG(0, "Build refresh subscribe request failed;\n");
        sipwire_unlock();
        return -1;
    }
    const int result = ConfigureAndSend(message, false);
    sipwire_unlock();
    return result;
}

int CSubscribe::DeSubscribe()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    m_expires = 0;
    // A refresh that has not begun yet never will.
    m_beginPending = false;
    sipwire_lock();
    qsip_message* message = nullptr;
    if (sipwire_subscribe_build_refresh_subscribe(&message, m_sid, m_did, 0) < 0) {
        EW_LOG(0, "Build Desubscribe failed\n");
        sipwire_unlock();
        return -1;
    }
    const int result = ConfigureAndSend(message, true);
    sipwire_unlock();
    if (result == 0)
        m_state = kStateUnsubscribing;
    return result;
}

void CSubscribe::PostToRefreshThread(int request, KDTimer* timer)
{
    KDEvent* event = kdCreateEvent();
    if (!event)
        return;
    event->type = kBeginEventType;
    event->userptr = KeyPointer();
    event->data.user.value1.p = timer;
    event->data.user.value23.i32orp.value2.i32 = request;
    if (kdPostThreadEvent(event, m_thread) != 0)
        kdFreeEvent(event);
}

void CSubscribe::TimerEvent(const KDEvent* event)
{
    if (!event || !event->userptr) {
        EW_LOG(0, "The userptr in TimerEvent is Null!");
        return;
    }
    if (event->type != kBeginEventType)
        return;
    const int request = event->data.user.value23.i32orp.value2.i32;
    if (request == kRequestBegin) {
        CSubSipProcess::OnRefreshEvent(KeyOf(event), true);
        return;
    }
    // Stop and retire touch no subscription (it may be gone): they end what this thread holds for
    // the key.
    if (auto* timer = static_cast<KDTimer*>(event->data.user.value1.p))
        kdCancelTimer(timer);
    kdInstallCallback(nullptr, kTimerEventType, event->userptr);
    if (request == kRequestRetire)
        kdInstallCallback(nullptr, kBeginEventType, event->userptr);
}

void CSubscribe::RefreshTimer(const KDEvent* event)
{
    if (!event) {
        EW_LOG(0, "The Event content is KD_NULL");
        return;
    }
    if (!event->userptr) {
        EW_LOG(0, "The Object of Subscribe in Refresh is null");
        return;
    }
    CSubSipProcess::OnRefreshEvent(KeyOf(event), false);
}

void CSubscribe::RefreshBegin()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    if (!m_beginPending || m_refreshing)
        return;
    m_beginPending = false;
    m_refreshing = 1;
    const int period = RefreshPeriod(m_expires);
    if (kdInstallCallback(&CSubscribe::RefreshTimer, kTimerEventType, KeyPointer()) == 0)
        m_timer =
            kdSetTimer(static_cast<KDint64>(period) * 1000000000LL, KD_TIMER_PERIODIC_AVERAGE, KeyPointer());
}

void CSubscribe::RefreshSubscribe()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    if (m_refreshing && m_state != kStateUnsubscribing)
        SubscribeInDialog();
}

void CSubscribe::RefreshEnd()
{
    m_beginPending = false;
    if (!m_refreshing)
        return;
    m_refreshing = 0;
    KDTimer* timer = m_timer;
    m_timer = nullptr;
    if (!timer)
        return;
    // On the refresh thread (or a thread sharing its queue) the timer stops at once; elsewhere the
    // refresh thread is asked to stop it, and its events meanwhile find refreshing off.
    if (kdCancelTimer(timer) == 0)
        kdInstallCallback(nullptr, kTimerEventType, KeyPointer());
    else
        PostToRefreshThread(kRequestStop, timer);
}

void CSubscribe::Release()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    RefreshEnd();
    if (m_callbacksInstalled) {
        m_callbacksInstalled = false;
        PostToRefreshThread(kRequestRetire, nullptr);
    }
}

int CSubscribe::OnSubSuccess(sipwire_event* event)
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    if (m_did == 0)
        m_did = event->did;
    const int status = event->message ? qsip_message_get_status_code(event->message) : 0;
    switch (m_state) {
        case kStateSubscribing:
        case kStateActive: {
            if (status != 200)
                return kOutcomeQuiet;
            m_state = kStateActive;
            m_retries423 = 0;
            if (const int expires = GetExpiresFromServer(event))
                m_expires = expires;
            if (!m_refreshing && !m_beginPending && m_refresh != 0 && m_callbacksInstalled) {
                m_beginPending = true;
                PostToRefreshThread(kRequestBegin, nullptr);
            }
            return kOutcomeSuccess;
        }
        case kStateUnsubscribing:
            m_state = kStateTerminated;
            RefreshEnd();
            return kOutcomeStopped;
        default:
            return kOutcomeNothing;
    }
}

int CSubscribe::OnSubFailure(sipwire_event* event)
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    const int status = event->message ? qsip_message_get_status_code(event->message) : 0;
    bool refused423 = false;
    if (status == 423) {
        const int minExpires = GetMinExpiresFromServer(event);
        EW_LOG(2, "Min-Expires is %d\n", minExpires);
        // Only a Min-Expires above the current expiry can be met; and not forever.
        // An unsubscribe is never turned into a subscription again.
        if (minExpires > m_expires && m_retries423 < kMax423Retries && m_state != kStateTerminated &&
            m_state != kStateUnsubscribing) {
            ++m_retries423;
            m_expires = minExpires;
            sipwire_lock();
            qsip_message* message = nullptr;
            if (sipwire_build_new_request_for_4XX(m_sid, m_did, event->tid, &message) != 0) {
                EW_LOG(0, "sub sipwire_build_new_request_for_4XX failed");
            } else {
                qsip_message_replace_header(message, "Expires", std::to_string(m_expires).c_str());
                AddUserAgent(message);
                if (sipwire_send_new_request_for_4XX(m_sid, m_did, event->tid, message) < 0)
                    EW_LOG(0, "sub sipwire_send_new_request_for_4XX failed");
            }
            sipwire_unlock();
            return kOutcomeNothing;
        }
        refused423 = true;
    }
    if (m_state == kStateActive) {
        RefreshEnd();
        if (status == 481 || refused423) {
            m_state = kStateTerminated;
            return kOutcomeEnded;
        }
    }
    switch (m_state) {
        case kStateUnsubscribing:
            m_state = kStateTerminated;
            RefreshEnd();
            return kOutcomeEnded;
        case kStateSubscribing:
            m_state = kStateTerminated;
            return kOutcomeRefused;
        default:
            return kOutcomeNothing;
    }
}

int CSubscribe::OnRecvNotify(sipwire_event* event)
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    qsip_param_header* state = nullptr;
    if (!event->message || qsip_message_get_subscription_state(event->message, &state) != 0 || !state) {
        EW_LOG(1, "Cannot get the Subscription-State\n");
        return kOutcomeNoState;
    }
    const std::string value = state->value ? state->value : "";
    std::string reason;
    qsip_generic_param* param = nullptr;
    if (qsip_generic_param_get_byname(&state->gen_params, "reason", &param) == 0 && param && param->gvalue)
        reason = param->gvalue;
    qsip_param_header_free(state);

    if (qsip_strcasecmp(value.c_str(), "terminated") == 0) {
        RefreshEnd();
        if (qsip_strcasecmp(reason.c_str(), "probation") == 0)
            return kOutcomeNothing;
        if (qsip_strcasecmp(reason.c_str(), "deactivated") == 0 ||
            qsip_strcasecmp(reason.c_str(), "giveup") == 0) {
            // A new initial SUBSCRIBE at once, with every value of this subscription and a new dialog.
            CSubMsg again;
            again.from = m_from;
            again.to = m_to;
            again.event = m_strEvent;
            again.expires = m_expires;
            again.ifrefresh = m_refresh;
            if (Subscribe(again) != 0)
                EW_LOG(0, "send sub request fail!\n");
            return kOutcomeNothing;
        }
        if (qsip_strcasecmp(reason.c_str(), "timeout") == 0) {
            if (m_state == kStateTerminated)
                return kOutcomeTerminated;
            if (m_state == kStateUnsubscribing) {
                m_state = kStateTerminated;
                return kOutcomeTerminated;
            }
            return kOutcomeNothing;
        }
        m_state = kStateTerminated;
        return kOutcomeTerminated;
    }
    if (qsip_strcasecmp(value.c_str(), "active") == 0) {
        if (m_state == kStateSubscribing) {
            m_state = kStateActive;
            return kOutcomeFirstActive;
        }
        return kOutcomeActive;
    }
    return kOutcomeQuiet;
}

int CSubscribe::OnTranErr()
{
    std::lock_guard<std::recursive_mutex> guard(SubLock());
    RefreshEnd();
    m_state = kStateTerminated;
    return kOutcomeEnded;
}

int CSubscribe::GetExpiresFromServer(const sipwire_event* event)
{
    return SecondsHeader(event, "Expires", "Expires from Server that was not exist;\n");
}

int CSubscribe::GetMinExpiresFromServer(const sipwire_event* event)
{
    return SecondsHeader(event, "Min-Expires", "The Min-Expires is not exist;\n");
}

const char* CSubscribe::GetXmlFromNotify(const sipwire_event* event)
{
    qsip_body* body = nullptr;
    if (!event || !event->message || qsip_message_get_body(event->message, 0, &body) < 0 || !body ||
        !body->body) {
        EW_LOG(3, "The body is KD_NULL;\n");
        return nullptr;
    }
    m_body.assign(body->body, strnlen(body->body, body->length));
    return m_body.c_str();
}

const std::string& CSubscribe::GetContentType(const sipwire_event* event)
{
    qsip_content_type* type =
        event && event->message ? qsip_message_get_content_type(event->message) : nullptr;
    char* text = nullptr;
    if (type && qsip_content_type_to_str(type, &text) == 0 && text) {
        m_contentType = text;
        qsip_free(text);
    }
    return m_contentType;
}

}  // namespace EVENTWATCH
