// The stack: libosip2's transaction machines under one re-entrant lock, the outbox that sends after
// the lock is released, the event queue, the library log, and the clock of the timers.
//
// States of the things the stack keeps (all under the lock):
//   - a transaction's context (TxContext, the transaction's your_instance): what it belongs to (a
//     registration, subscription, call, dialog or nothing) and whether its final answer has been
//     reported; freed with the transaction after libosip2 kills it (OnKill puts it on the garbage
//     list, FreeGarbage frees it once the machines have run);
//   - subscriptions: made by SendInitialSubscribe; get their dialog from the first 2xx or NOTIFY
//     (OnSubscribeAnswer, OnNotify); end with a NOTIFY "terminated" or sipwire_subscribe_remove;
//   - calls: outgoing from SendInitialInvite (calling -> early on 1xx with a tag -> confirmed on 2xx,
//     the layer sending the ACK -> ended by BYE either way); incoming from OnInviteReceived
//     (answered 100 at once -> early or confirmed by sipwire_call_send_answer -> CANCEL, BYE or a
//     failure answer end it).
// Every message the machines send passes through OnSend, which queues a copy in the outbox; the
// outermost Unlock flushes the outbox to the send callback with the lock released.
#include "platform/sipwire/SipStack.h"
#include "platform/win/PrivateFile.h"

#include <openssl/rand.h>
#include <osip2/osip_time.h>

#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_set>

namespace sipwire_internal {

namespace {

std::atomic<Stack*> g_stack{nullptr};
std::mutex g_stackMu;

uint64_t SystemClock()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

std::atomic<sipwire_clock_cb> g_clock{nullptr};

struct LogState
{
    std::mutex mu;
    FILE* file = nullptr;
};

LogState& TheLog()
{
    static LogState log;
    return log;
}

}  // namespace

uint64_t NowMs()
{
    sipwire_clock_cb clock = g_clock.load();
    return clock ? clock() : SystemClock();
}

void SetClock(sipwire_clock_cb clock)
{
    g_clock.store(clock);
}

Stack* TheStack()
{
    return g_stack;
}

void Log(const char* format, ...)
{
    LogState& log = TheLog();
    std::lock_guard<std::mutex> guard(log.mu);
    if (!log.file)
        return;
    time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &parts);
    std::fprintf(log.file, "%s ", stamp);
    va_list args;
    va_start(args, format);
    std::vfprintf(log.file, format, args);
    va_end(args);
    std::fputc('\n', log.file);
    std::fflush(log.file);
}

void LogMessage(const char* what, const qsip_message* message)
{
    {
        std::lock_guard<std::mutex> guard(TheLog().mu);
        if (!TheLog().file)
            return;
    }
    qsip_message* copy = nullptr;
    if (qsip_message_clone(message, &copy) == 0) {
        std::string text = qsip_message_to_text(copy);
        if (!text.empty())
            Log("%s\n%s", what, sipwire_redact_credentials(text.data(), text.size()).c_str());
    }
    qsip_message_free(copy);
}

int EnableLog(bool on, const char* directory)
{
    LogState& log = TheLog();
    std::lock_guard<std::mutex> guard(log.mu);
    if (log.file) {
        std::fclose(log.file);
        log.file = nullptr;
    }
    if (!on)
        return 0;
    std::string path = directory && *directory ? std::string(directory) : std::string(".");
    if (path.back() != '/')
        path += '/';
    path += "sipwire.log";
    log.file = win::OpenPrivateFile(path, "a");
    return log.file ? 0 : -1;
}

std::string Hex(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

namespace {

// Random bytes drawn from OpenSSL a block at a time: every request takes a branch, a tag or a
// Call-ID, and one call of the generator per block costs far less than one per name. The block is
// used once, front to back; false when the generator fails.
bool PooledRandom(unsigned char* out, size_t n)
{
    static std::mutex mu;
    static unsigned char pool[1024];
    static size_t used = sizeof pool;
    std::lock_guard<std::mutex> guard(mu);
    if (n > sizeof pool)
        return RAND_bytes(out, static_cast<int>(n)) == 1;
    if (sizeof pool - used < n) {
        if (RAND_bytes(pool, static_cast<int>(sizeof pool)) != 1)
            return false;
        used = 0;
    }
    std::memcpy(out, pool + used, n);
    std::memset(pool + used, 0, n);  // handed out once only
    used += n;
    return true;
}

}  // namespace

std::string RandomHex(int bytes)
{
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    if (!PooledRandom(raw.data(), raw.size())) {
        uint64_t seed = SystemClock() ^ reinterpret_cast<uintptr_t>(&raw);
        for (auto& b : raw) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    return Hex(raw.data(), raw.size());
}

// ---- lock and outbox -------------------------------------------------------------------------

namespace {

// One step of a busy wait: tells the processor that the thread spins.
inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// A thread's held sends live in a block found by a thread key, not in a thread_local of this
// library: the library is loaded at run time, and with a thread_local that has a destructor
// LeakSanitizer's check at exit read a bogus range for the main thread's block and crashed. A
// thread's block is freed when the thread ends; the main thread's stays until the process ends.
pthread_key_t HeldKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, [](void* held) { delete static_cast<HeldSends*>(held); });
        return k;
    }();
    return key;
}

}  // namespace

HeldSends& Held()
{
    const pthread_key_t key = HeldKey();
    auto* held = static_cast<HeldSends*>(pthread_getspecific(key));
    if (!held) {
        held = new HeldSends;
        pthread_setspecific(key, held);
    }
    return *held;
}

void Stack::Lock()
{
    // The lock is held for short stretches (one datagram, one request) by the SIP thread and the
    // threads that send requests, in turns. Trying a little longer before sleeping spares a
    // blocked thread a sleep and a wake-up, which on a busy machine cost far more than the hold.
    if (!mu.try_lock()) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        bool locked = false;
        do {
            for (int i = 0; i < 64 && !locked; ++i) {
                CpuPause();
                locked = mu.try_lock();
            }
        } while (!locked && std::chrono::steady_clock::now() < until);
        if (!locked)
            mu.lock();
    }
    ++depth;
}

void Stack::Unlock()
{
    std::vector<Outgoing> toSend;
    if (depth == 1) {
        RunMachines();
        toSend.swap(outbox);
    }
    --depth;
    sipwire_send_sip_msg_cb callback = sendCallback;
    mu.unlock();
    if (toSend.empty())
        return;
    if (HeldSends& held = Held(); held.depth > 0) {
        held.messages.insert(held.messages.end(), toSend.begin(), toSend.end());
        return;
    }
    Flush(toSend, callback);
}

void Stack::Flush(std::vector<Outgoing>& toSend, sipwire_send_sip_msg_cb callback)
{
    std::vector<std::pair<int, int>> failed;  // tid and sid of each send that did not go out
    for (Outgoing& out : toSend) {
        int rc = callback ? callback(out.message, out.host.c_str(), out.port) : -1;
        if (rc != 0)
            failed.emplace_back(out.tid, out.sid);
        qsip_message_free(out.message);
    }
    if (!failed.empty()) {
        // A SUBSCRIBE that could not go out is reported once, as the end of its transaction.
        Lock();
        for (auto& f : failed) {
            TxContext* ctx = Ctx(FindTransaction(f.first));
            if (!ctx || ctx->finalReported || f.second <= 0 || !subscriptions.count(f.second))
                continue;
            ctx->finalReported = true;
            Queue(SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR, nullptr, f.first, subscriptions[f.second].did,
                  f.second, 0, 0);
        }
        Unlock();
    }
}

void Stack::QueueSend(osip_message_t* message, const std::string& host, int port, int tid, int sid)
{
    qsip_message* copy = nullptr;
    if (qsip_message_clone(message, &copy) != 0)
        return;
    LogMessage(("send to " + host + ":" + std::to_string(port)).c_str(), copy);
    outbox.push_back(Outgoing{copy, host, port, tid, sid});
}

void Stack::Queue(int type, const osip_message_t* message, int tid, int did, int sid, int rid, int cid)
{
    auto* ev = new sipwire_event{};
    ev->type = type;
    if (message)
        qsip_message_clone(message, &ev->message);
    ev->tid = tid;
    ev->did = did;
    ev->sid = sid;
    ev->rid = rid;
    ev->cid = cid;
    if (TxContext* ctx = tid > 0 ? Ctx(FindTransaction(tid)) : nullptr) {
        ++ctx->events;
        eventsOut.insert(ev);
    }
    events.push_back(ev);
}

void Stack::ForgetEvent(const sipwire_event* event)
{
    if (eventsOut.erase(event) == 0)
        return;
    osip_transaction_t* tr = FindTransaction(event->tid);
    TxContext* ctx = Ctx(tr);
    if (!ctx || ctx->events <= 0)
        return;
    --ctx->events;
    EndIfAnswered(tr);
}

void Stack::EndIfAnswered(osip_transaction_t* tr)
{
    TxContext* ctx = Ctx(tr);
    if (ctx && ctx->events == 0 && tr->ctx_type == NICT && completedAt.count(tr))
        EndTransaction(tr);
}

void Stack::RunMachines()
{
    for (int pass = 0; pass < 4 && (walkAll || !touched.empty()); ++pass) {
        if (walkAll) {
            // One walk finds the transactions the timers gave an event; they run like the others.
            walkAll = false;
            FirstTransaction([this](osip_transaction_t* tr) {
                if (osip_fifo_size(tr->transactionff) > 0)
                    touched.push_back(tr);
                return false;
            });
            continue;
        }
        std::vector<osip_transaction_t*> now;
        now.swap(touched);
        std::unordered_set<osip_transaction_t*> seen;
        for (osip_transaction_t* tr : now) {
            // Each once, in the order they were given events. An ended transaction waits in the
            // garbage for its free; its queue goes with it.
            if (!seen.insert(tr).second || std::find(garbage.begin(), garbage.end(), tr) != garbage.end())
                continue;
            while (auto* ev = static_cast<osip_event_t*>(osip_fifo_tryget(tr->transactionff)))
                osip_transaction_execute(tr, ev);
            RetireIfCompleted(tr);
        }
    }
    FreeGarbage();
}

void Stack::AddEvent(osip_transaction_t* tr, osip_event_t* ev)
{
    osip_transaction_add_event(tr, ev);
    touched.push_back(tr);
}

namespace {

// The branch of a top Via when it carries the RFC 3261 magic cookie, else null.
const char* CookieBranch(osip_via_t* via)
{
    osip_generic_param_t* branch = nullptr;
    if (!via || osip_via_param_get_byname(via, const_cast<char*>("branch"), &branch) != 0 || !branch ||
        !branch->gvalue || std::strncmp(branch->gvalue, "z9hG4bK", 7) != 0)
        return nullptr;
    return branch->gvalue;
}

}  // namespace

osip_transaction_t* Stack::FindTransactionOf(osip_list_t* list, osip_event_t* ev)
{
    const char* branch = CookieBranch(static_cast<osip_via_t*>(osip_list_get(&ev->sip->vias, 0)));
    if (!branch)
        return osip_transaction_find(list, ev);
    // libosip2's own matching, over the transactions of this branch only.
    const int kind = list == &osip->osip_ist_transactions    ? IST
                     : list == &osip->osip_nist_transactions ? NIST
                     : list == &osip->osip_ict_transactions  ? ICT
                                                             : NICT;
    osip_list_t candidates;
    osip_list_init(&candidates);
    auto range = byBranch.equal_range(branch);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->ctx_type == kind)
            osip_list_add(&candidates, it->second, -1);
    osip_transaction_t* found =
        osip_list_eol(&candidates, 0) ? nullptr : osip_transaction_find(&candidates, ev);
    while (!osip_list_eol(&candidates, 0))
        osip_list_remove(&candidates, 0);
    return found;
}

void Stack::IndexTransaction(osip_transaction_t* tr)
{
    byTid[tr->transactionid] = tr;
    if (const char* branch = CookieBranch(tr->topvia))
        byBranch.emplace(branch, tr);
}

void Stack::RetireIfCompleted(osip_transaction_t* tr)
{
    int length = 0;
    if (tr->ctx_type == NICT && tr->state == NICT_COMPLETED && tr->nict_context)
        length = tr->nict_context->timer_k_length;
    else if (tr->ctx_type == NIST && tr->state == NIST_COMPLETED && tr->nist_context)
        length = tr->nist_context->timer_j_length;
    else
        return;
    // One without an RFC 3261 branch is found only by a walk of its list: it stays there.
    if (!CookieBranch(tr->topvia) || completedAt.count(tr))
        return;
    osip_remove_transaction(osip, tr);
    completedAt[tr] = completed.emplace(NowMs() + static_cast<uint64_t>(std::max(length, 0)), tr);
    EndIfAnswered(tr);
}

void Stack::EndCompleted()
{
    const uint64_t now = NowMs();
    while (!completed.empty() && completed.begin()->first <= now) {
        EndTransaction(completed.begin()->second);
    }
}

void Stack::UnindexTransaction(osip_transaction_t* tr)
{
    auto live = byTid.find(tr->transactionid);
    if (live != byTid.end() && live->second == tr)
        byTid.erase(live);
    const char* branch = CookieBranch(tr->topvia);
    if (!branch)
        return;
    auto range = byBranch.equal_range(branch);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == tr) {
            byBranch.erase(it);
            return;
        }
}

void Stack::SetLastRequest(Subscription& sub, int tid)
{
    qsip_message_free(sub.lastRequest);
    sub.lastRequest = nullptr;
    sub.lastTid = tid;
}

const qsip_message* Stack::LastRequest(const Subscription& sub)
{
    osip_transaction_t* tr = sub.lastTid > 0 ? FindTransaction(sub.lastTid) : nullptr;
    return tr && tr->orig_request ? tr->orig_request : sub.lastRequest;
}

void Stack::FreeGarbage()
{
    if (!garbage.empty() && !touched.empty())
        touched.erase(std::remove_if(touched.begin(), touched.end(),
                                     [this](osip_transaction_t* tr) {
                                         return std::find(garbage.begin(), garbage.end(), tr) !=
                                                garbage.end();
                                     }),
                      touched.end());
    for (osip_transaction_t* tr : garbage) {
        UnindexTransaction(tr);
        delete static_cast<TxContext*>(tr->your_instance);
        tr->your_instance = nullptr;
        osip_transaction_free(tr);
    }
    garbage.clear();
}

// ---- transactions ----------------------------------------------------------------------------

TxContext* Ctx(osip_transaction_t* tr)
{
    return tr ? static_cast<TxContext*>(tr->your_instance) : nullptr;
}

osip_transaction_t* Stack::FindTransaction(int tid)
{
    auto it = byTid.find(tid);
    return it == byTid.end() ? nullptr : it->second;
}

// A timer libosip2 has already started is started again with its new length.
static void Restart(struct timeval& start, int length)
{
    if (start.tv_sec == -1)
        return;
    osip_gettimeofday(&start, nullptr);
    add_gettimeofday(&start, length);
}

void Stack::ApplyTimers(osip_transaction_t* tr)
{
    if (tr->ict_context && tr->ict_context->timer_a_length > 0) {
        tr->ict_context->timer_a_length = t1;
        tr->ict_context->timer_b_length = timerB;
        Restart(tr->ict_context->timer_a_start, t1);
        Restart(tr->ict_context->timer_b_start, timerB);
    }
    if (tr->nict_context && tr->nict_context->timer_e_length > 0) {
        tr->nict_context->timer_e_length = t1;
        tr->nict_context->timer_f_length = timerF;
        Restart(tr->nict_context->timer_e_start, t1);
        Restart(tr->nict_context->timer_f_start, timerF);
    }
    if (tr->ist_context && tr->ist_context->timer_g_length > 0) {
        tr->ist_context->timer_g_length = t1;
        tr->ist_context->timer_h_length = 64 * t1;
    }
    if (tr->nist_context && tr->nist_context->timer_j_length > 0)
        tr->nist_context->timer_j_length = 64 * t1;
}

int Stack::StartClientTransaction(osip_message_t* request, const TxContext& context)
{
    osip_transaction_t* tr = nullptr;
    osip_fsm_type_t type = MSG_IS_INVITE(request) ? ICT : NICT;
    if (osip_transaction_init(&tr, type, osip, request) != OSIP_SUCCESS) {
        osip_message_free(request);
        return -1;
    }
    auto* ctx = new TxContext(context);
    ctx->tid = tr->transactionid;
    ctx->events = 0;
    tr->your_instance = ctx;
    IndexTransaction(tr);
    ApplyTimers(tr);
    osip_event_t* ev = osip_new_outgoing_sipmessage(request);
    ev->transactionid = tr->transactionid;
    AddEvent(tr, ev);
    return tr->transactionid;
}

int Stack::SendInServer(int tid, osip_message_t* response)
{
    osip_transaction_t* tr = FindTransaction(tid);
    if (!tr || !response || !MSG_IS_RESPONSE(response) || (tr->ctx_type != IST && tr->ctx_type != NIST)) {
        osip_message_free(response);
        return -1;
    }
    osip_event_t* ev = osip_new_outgoing_sipmessage(response);
    ev->transactionid = tr->transactionid;
    AddEvent(tr, ev);
    return 0;
}

// ---- messages --------------------------------------------------------------------------------

std::string Stack::LocalHostPort() const
{
    return localAddress + ":" + std::to_string(localPort);
}

std::string Stack::ContactFor(const osip_from_t* from) const
{
    std::string user = from && from->url && from->url->username ? from->url->username : "";
    return "<sip:" + (user.empty() ? std::string() : user + "@") + LocalHostPort() + ">";
}

bool Stack::AddVia(osip_message_t* message)
{
    std::string via = "SIP/2.0/" + transport + " " + LocalHostPort() + ";rport;branch=z9hG4bK" + RandomHex(8);
    return qsip_message_set_header(message, "Via", via.c_str()) == 0;
}

void Stack::NewBranch(osip_message_t* message)
{
    osip_via_t* via = static_cast<osip_via_t*>(osip_list_get(&message->vias, 0));
    if (via) {
        osip_list_remove(&message->vias, 0);
        osip_via_free(via);
    }
    std::string text =
        "SIP/2.0/" + transport + " " + LocalHostPort() + ";rport;branch=z9hG4bK" + RandomHex(8);
    osip_via_t* fresh = nullptr;
    if (osip_via_init(&fresh) == OSIP_SUCCESS) {
        if (osip_via_parse(fresh, text.c_str()) == OSIP_SUCCESS)
            osip_list_add(&message->vias, fresh, 0);
        else
            osip_via_free(fresh);
    }
    message->message_property = 2;
}

void SetCSeq(osip_message_t* message, int number, const char* method)
{
    if (!message->cseq)
        osip_cseq_init(&message->cseq);
    osip_free(message->cseq->number);
    message->cseq->number = osip_strdup(std::to_string(number).c_str());
    if (method) {
        osip_free(message->cseq->method);
        message->cseq->method = osip_strdup(method);
    }
    message->message_property = 2;
}

int CSeqNumber(const osip_message_t* message)
{
    return message && message->cseq && message->cseq->number ? osip_atoi(message->cseq->number) : 0;
}

static bool CleanText(const char* text)
{
    return text && *text && !qsip_text_breaks_header(text, std::strlen(text));
}

osip_message_t* Stack::NewRequest(const char* method, const char* requestUri, const char* from,
                                  const char* to, const std::string& callId, int cseq,
                                  const std::string& fromTag)
{
    if (!CleanText(method) || !CleanText(requestUri) || !CleanText(from) || !CleanText(to))
        return nullptr;
    osip_message_t* m = nullptr;
    if (qsip_message_init(&m) != 0)
        return nullptr;
    osip_message_set_method(m, osip_strdup(method));
    osip_message_set_version(m, osip_strdup("SIP/2.0"));
    osip_uri_t* uri = nullptr;
    bool ok = qsip_uri_parse(requestUri, &uri) == 0;
    if (ok)
        osip_message_set_uri(m, uri);
    ok = ok && AddVia(m) && osip_message_set_from(m, from) == OSIP_SUCCESS &&
         osip_message_set_to(m, to) == OSIP_SUCCESS && m->from && m->to &&
         osip_message_set_call_id(m, callId.c_str()) == OSIP_SUCCESS;
    if (ok) {
        osip_generic_param_t* tag = nullptr;
        osip_from_get_tag(m->from, &tag);
        if (!tag)
            osip_from_set_tag(m->from, osip_strdup(fromTag.c_str()));
        std::string cs = std::to_string(cseq) + " " + method;
        ok = osip_message_set_cseq(m, cs.c_str()) == OSIP_SUCCESS &&
             osip_message_set_max_forwards(m, "70") == OSIP_SUCCESS;
    }
    if (ok && std::strcmp(method, "ACK") != 0 && std::strcmp(method, "CANCEL") != 0 &&
        std::strcmp(method, "BYE") != 0)
        ok = osip_message_set_contact(m, ContactFor(m->from).c_str()) == OSIP_SUCCESS;
    ok = ok && qsip_message_set_body(m, nullptr, 0) == 0;
    if (!ok) {
        osip_message_free(m);
        return nullptr;
    }
    return m;
}

osip_message_t* Stack::NewInDialogRequest(Dialog& dialog, const char* method, int cseq)
{
    osip_dialog_t* d = dialog.d;
    osip_message_t* m = nullptr;
    if (!CleanText(method) || qsip_message_init(&m) != 0)
        return nullptr;
    osip_message_set_method(m, osip_strdup(method));
    osip_message_set_version(m, osip_strdup("SIP/2.0"));
    osip_uri_t* uri = nullptr;
    const osip_uri_t* target =
        d->remote_contact_uri && d->remote_contact_uri->url ? d->remote_contact_uri->url : d->remote_uri->url;
    bool ok = target && osip_uri_clone(target, &uri) == OSIP_SUCCESS;
    if (ok)
        osip_message_set_uri(m, uri);
    ok = ok && osip_from_clone(d->local_uri, &m->from) == OSIP_SUCCESS &&
         osip_to_clone(d->remote_uri, &m->to) == OSIP_SUCCESS &&
         osip_message_set_call_id(m, d->call_id) == OSIP_SUCCESS && AddVia(m);
    if (ok) {
        if (cseq <= 0)
            cseq = ++d->local_cseq;
        std::string cs = std::to_string(cseq) + " " + method;
        ok = osip_message_set_cseq(m, cs.c_str()) == OSIP_SUCCESS &&
             osip_message_set_max_forwards(m, "70") == OSIP_SUCCESS;
    }
    for (int i = 0; ok && !osip_list_eol(&d->route_set, i); ++i) {
        osip_route_t* route = static_cast<osip_route_t*>(osip_list_get(&d->route_set, i));
        osip_route_t* copy = nullptr;
        if (osip_route_clone(route, &copy) == OSIP_SUCCESS)
            osip_list_add(&m->routes, copy, -1);
    }
    if (ok && std::strcmp(method, "ACK") != 0 && std::strcmp(method, "BYE") != 0)
        ok = osip_message_set_contact(m, ContactFor(m->from).c_str()) == OSIP_SUCCESS;
    ok = ok && qsip_message_set_body(m, nullptr, 0) == 0;
    if (!ok) {
        osip_message_free(m);
        return nullptr;
    }
    m->message_property = 2;
    return m;
}

osip_message_t* Stack::NewResponse(const osip_message_t* request, int status, const std::string& toTag)
{
    if (!request || status < 100 || status > 699)
        return nullptr;
    osip_message_t* r = nullptr;
    if (qsip_message_init(&r) != 0)
        return nullptr;
    osip_message_set_version(r, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(r, status);
    const char* reason = osip_message_get_reason(status);
    osip_message_set_reason_phrase(r, osip_strdup(reason ? reason : "Unknown"));
    bool ok = osip_list_clone(&request->vias, &r->vias,
                              reinterpret_cast<int (*)(void*, void**)>(&osip_via_clone)) == OSIP_SUCCESS &&
              osip_from_clone(request->from, &r->from) == OSIP_SUCCESS &&
              osip_to_clone(request->to, &r->to) == OSIP_SUCCESS &&
              osip_call_id_clone(request->call_id, &r->call_id) == OSIP_SUCCESS &&
              osip_cseq_clone(request->cseq, &r->cseq) == OSIP_SUCCESS;
    if (ok && status > 100) {
        osip_generic_param_t* tag = nullptr;
        osip_to_get_tag(r->to, &tag);
        if (!tag)
            osip_to_set_tag(r->to, osip_strdup(toTag.c_str()));
    }
    if (ok && status > 100 && status < 300 && request->sip_method &&
        (MSG_IS_INVITE(request) || MSG_IS_SUBSCRIBE(request)))
        ok = osip_message_set_contact(r, ContactFor(request->to).c_str()) == OSIP_SUCCESS;
    ok = ok && qsip_message_set_body(r, nullptr, 0) == 0;
    if (!ok) {
        osip_message_free(r);
        return nullptr;
    }
    return r;
}

// ---- dialogs ---------------------------------------------------------------------------------

int Stack::AddDialog(osip_dialog_t* d, int sid, int cid)
{
    int did = nextId++;
    dialogs[did] = Dialog{did, d, sid, cid};
    dialogsByCallId.emplace(d && d->call_id ? d->call_id : "", did);
    return did;
}

void Stack::RemoveDialog(int did)
{
    auto it = dialogs.find(did);
    if (it == dialogs.end())
        return;
    const std::string callId = it->second.d && it->second.d->call_id ? it->second.d->call_id : "";
    auto range = dialogsByCallId.equal_range(callId);
    for (auto entry = range.first; entry != range.second; ++entry)
        if (entry->second == did) {
            dialogsByCallId.erase(entry);
            break;
        }
    osip_stop_retransmissions_from_dialog(osip, it->second.d);
    osip_dialog_free(it->second.d);
    dialogs.erase(it);
}

Dialog* Stack::DialogOf(int did)
{
    auto it = dialogs.find(did);
    return it == dialogs.end() ? nullptr : &it->second;
}

Dialog* Stack::DialogForRequest(osip_message_t* request)
{
    osip_call_id_t* id = osip_message_get_call_id(request);
    if (!id || !id->number)
        return nullptr;
    std::string callId = id->number;
    if (id->host)
        callId += std::string("@") + id->host;
    auto range = dialogsByCallId.equal_range(callId);
    for (auto entry = range.first; entry != range.second; ++entry) {
        auto dialog = dialogs.find(entry->second);
        if (dialog != dialogs.end() && osip_dialog_match_as_uas(dialog->second.d, request) == OSIP_SUCCESS)
            return &dialog->second;
    }
    return nullptr;
}

// ---- stack life ------------------------------------------------------------------------------

Stack::Stack()
{
    qsip_library_init();
    osip_init(&osip);
}

Stack::~Stack()
{
    osip_list_t* lists[] = {&osip->osip_ict_transactions, &osip->osip_ist_transactions,
                            &osip->osip_nict_transactions, &osip->osip_nist_transactions};
    for (osip_list_t* list : lists)
        while (!osip_list_eol(list, 0)) {
            auto* tr = static_cast<osip_transaction_t*>(osip_list_get(list, 0));
            osip_remove_transaction(osip, tr);
            garbage.push_back(tr);
        }
    for (auto& entry : completed)
        garbage.push_back(entry.second);
    completed.clear();
    completedAt.clear();
    FreeGarbage();
    for (auto& entry : dialogs) {
        osip_stop_retransmissions_from_dialog(osip, entry.second.d);
        osip_dialog_free(entry.second.d);
    }
    for (auto& entry : subscriptions)
        qsip_message_free(entry.second.lastRequest);
    for (auto& entry : calls) {
        qsip_message_free(entry.second.invite);
        qsip_message_free(entry.second.ack);
        qsip_message_free(entry.second.answer);
    }
    for (sipwire_event* ev : events)
        sipwire_event_free(ev);
    for (Outgoing& out : outbox)
        qsip_message_free(out.message);
    osip_release(osip);
}

Stack* StartStack()
{
    std::lock_guard<std::mutex> guard(g_stackMu);
    if (Stack* running = g_stack.load())
        return running;
    Stack* s = new Stack();
    InstallCallbacks(s->osip);
    g_stack = s;
    return s;
}

void StopStack()
{
    std::lock_guard<std::mutex> guard(g_stackMu);
    Stack* s = g_stack;
    if (!s)
        return;
    s->mu.lock();
    g_stack = nullptr;
    s->mu.unlock();
    delete s;
}

}  // namespace sipwire_internal

using namespace sipwire_internal;

// libosip2 reads the time of its transaction timers through this function; defining it here makes
// the timers follow the stack's clock (sipwire_set_clock), so tests need not wait through them.
extern "C" int osip_gettimeofday(struct timeval* tp, void*)
{
    uint64_t ms = NowMs();
    tp->tv_sec = static_cast<time_t>(ms / 1000);
    tp->tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return 0;
}

std::string sipwire_redact_credentials(const char* text, size_t length)
{
    std::string in(text ? text : "", text ? length : 0);
    std::string out;
    size_t pos = 0;
    bool hiding = false;
    while (pos < in.size()) {
        size_t end = in.find('\n', pos);
        std::string line = in.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        pos = end == std::string::npos ? in.size() : end + 1;
        if (hiding && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            continue;  // a folded continuation of a hidden value
        hiding = false;
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            if (qsip_strcasecmp(name.c_str(), "Authorization") == 0 ||
                qsip_strcasecmp(name.c_str(), "Proxy-Authorization") == 0) {
                out += name + ": [redacted]\r\n";
                hiding = true;
                continue;
            }
        }
        out += line;
    }
    return out;
}
