// The public calls of the stack: set-up, datagrams in, events out, answers, and the requests of
// subscriptions, registrations and calls.
#include "platform/sipwire/SipStack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace sipwire_internal;

namespace {

// Null and empty text count as not clean, so callers test whether an optional argument such as a
// route is present before they pass it here. A caller that gets false refuses the whole call
// instead of stripping characters.
bool Clean(const char* text)
{
    return text && *text && !qsip_text_breaks_header(text, std::strlen(text));
}

// The URI inside a name-addr ("Name" <sip:a@b>;p) or an addr-spec (sip:a@b), as text.
std::string UriText(const char* address)
{
    // An address that does not parse, or has no URI, leaves out empty. Callers treat the empty
    // string as a refusal, so the parse doubles as the validity check of the address. The parsed
    // header is freed on both paths.
    osip_from_t* parsed = nullptr;
    std::string out;
    if (qsip_from_parse(address, &parsed) == 0 && parsed->url) {
        char* text = nullptr;
        if (qsip_uri_to_str(parsed->url, &text) == 0)
            out = text;
        qsip_free(text);
    }
    qsip_from_free(parsed);
    return out;
}

std::string Tag()
{
    return RandomHex(5);
}

// The local address after the @ is the one set by sipwire_set_local_net_info at the time of the
// call. A later change of address does not touch Call-IDs already given out.
std::string NewCallId(const Stack& s)
{
    return RandomHex(8) + "@" + s.localAddress;
}

}  // namespace

namespace sipwire_internal {

// Sends a changed copy of an earlier request as a new client transaction for the same owner, for
// instance once digest credentials were added. It takes over request, and frees it when the old
// transaction is gone or request is not a request. Returns the new transaction id.
int ResendRequest(int tid, qsip_message* request)
{
    return Locked([&](Stack& s) -> int {
        osip_transaction_t* tr = s.FindTransaction(tid);
        TxContext* old = Ctx(tr);
        if (!old || !request || !MSG_IS_REQUEST(request)) {
            qsip_message_free(request);
            return -1;
        }
        // The context is copied, so the old transaction keeps its own state. The copy may report a
        // final answer again, and its resent mark is what IsResent later reads to stop a second
        // round of credentials.
        TxContext ctx = *old;
        ctx.finalReported = false;
        ctx.resent = true;
        int cseq = 0;
        Dialog* dialog = s.DialogOf(ctx.did);
        // The CSeq must come from the counter that numbers the owner's later requests, or the next
        // one would repeat a number. With a registration at 4, the resend takes 5 and stores it,
        // and the next NewRegister goes out as 6.
        switch (ctx.owner) {
            case Owner::Register:
                if (s.registrations.count(ctx.rid))
                    cseq = ++s.registrations[ctx.rid].cseq;
                break;
            case Owner::Subscribe:
                if (s.subscriptions.count(ctx.sid)) {
                    // A SUBSCRIBE with a To tag belongs to the dialog and uses the dialog's
                    // counter. One without a tag is still an initial request and counts on the
                    // subscription's own counter.
                    Subscription& sub = s.subscriptions[ctx.sid];
                    dialog = s.DialogOf(sub.did);
                    cseq = dialog && TagOfTo(request) ? ++dialog->d->local_cseq : ++sub.cseq;
                }
                break;
            case Owner::Invite:
                if (s.calls.count(ctx.cid))
                    cseq = ++s.calls[ctx.cid].cseq;
                break;
            default:
                if (dialog)
                    cseq = ++dialog->d->local_cseq;
                break;
        }
        // Still zero when the owner's record has gone or there is no dialog. The request's own
        // number plus one then keeps the sequence rising, so a request sent with 1 is repeated
        // with 2.
        if (cseq == 0)
            cseq = CSeqNumber(request) + 1;
        SetCSeq(request, cseq, nullptr);
        // A new branch is needed because the resend is a transaction of its own. With the old
        // branch its answers could not be told from those of the first attempt.
        s.NewBranch(request);
        if (ctx.owner == Owner::Invite && s.calls.count(ctx.cid)) {
            // The call's stored INVITE has to match the one now in flight, since it is the call's
            // record of what was sent. The flags start over too: until the new INVITE gets a
            // provisional answer, sipwire_call_terminate marks the cancel as pending instead of
            // sending it.
            Call& call = s.calls[ctx.cid];
            qsip_message_free(call.invite);
            call.invite = nullptr;
            qsip_message_clone(request, &call.invite);
            call.provisional = call.answered = false;
        }
        int newTid = s.StartClientTransaction(request, ctx);
        // From here on the owner refers to the new transaction. The record is looked up again by
        // id, because it may be absent.
        if (ctx.owner == Owner::Subscribe && newTid > 0 && s.subscriptions.count(ctx.sid))
            s.SetLastRequest(s.subscriptions[ctx.sid], newTid);
        if (ctx.owner == Owner::Invite && newTid > 0 && s.calls.count(ctx.cid))
            s.calls[ctx.cid].inviteTid = newTid;
        return newTid;
    });
}

bool IsResent(int tid)
{
    // Comparing with 1 makes every other result of Locked, including an error value, count as not
    // resent.
    return Locked([&](Stack& s) -> int {
               TxContext* ctx = Ctx(s.FindTransaction(tid));
               return ctx && ctx->resent ? 1 : 0;
           }) == 1;
}

// Tells a request inside a dialog, whose To carries the peer's tag, from an initial one. A null
// message or a missing To gives false.
bool TagOfTo(const osip_message_t* m)
{
    osip_generic_param_t* tag = nullptr;
    if (m && m->to)
        osip_to_get_tag(m->to, &tag);
    return tag != nullptr;
}

}  // namespace sipwire_internal

// ---- stack ----

int sipwire_init()
{
    return StartStack() ? 0 : -1;
}

void sipwire_quit()
{
    StopStack();
}

int sipwire_enable_log(int on, const char* directory)
{
    return EnableLog(on != 0, directory);
}

int sipwire_set_callback_send_sip_msg(sipwire_send_sip_msg_cb callback)
{
    return Locked([&](Stack& s) {
        s.sendCallback = callback;
        return 0;
    });
}

// A null or empty host clears the route. With a host, a null or empty port means 5060. Port text
// must be a whole number from 1 to 65535, so "5061x" fails at the end pointer check and "0" at the
// range check. Nothing is stored when a check fails.
int sipwire_set_preset_route(const char* host, const char* port)
{
    if (host && *host && !Clean(host))
        return -1;
    int p = 5060;
    // Without a host there is no route, and its port is not looked at.
    if (host && *host && port && *port) {
        char* end = nullptr;
        long v = std::strtol(port, &end, 10);
        if (*end != '\0' || v <= 0 || v > 65535)
            return -1;
        p = static_cast<int>(v);
    }
    return Locked([&](Stack& s) {
        s.routeHost = host ? host : "";
        s.routePort = p;
        return 0;
    });
}

int sipwire_set_local_net_info(const sipwire_local_net_info* info)
{
    if (!info)
        return -1;
    // The fields are fixed arrays that may be filled to the last byte without a terminating null,
    // so strnlen bounds each read.
    std::string transport(info->transport, strnlen(info->transport, sizeof(info->transport)));
    std::string port(info->port, strnlen(info->port, sizeof(info->port)));
    std::string address(info->address, strnlen(info->address, sizeof(info->address)));
    char* end = nullptr;
    long p = std::strtol(port.c_str(), &end, 10);
    // The address later becomes part of Call-IDs, so blanks, line breaks and characters that
    // separate SIP header parts are refused. All checks run before the lock, and a refused call
    // leaves the earlier settings in place.
    if (port.empty() || *end != '\0' || p <= 0 || p > 65535 || address.empty() ||
        address.find_first_of(" \t\r\n;,<>\"") != std::string::npos)
        return -1;
    for (char& c : transport)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Locked([&](Stack& s) {
        s.transport = transport.empty() ? "UDP" : transport;
        s.localAddress = address;
        s.localPort = static_cast<int>(p);
        return 0;
    });
}

// Values of zero or below select the defaults: 500 ms for T1 and 64 times T1 for timer F, so (0,
// 0) gives 500 and 32000, and (1000, 0) gives 1000 and 64000. Timer B follows timer F, which gives
// INVITE and other requests the same time limit. T1 must be set first, as timer F is derived from
// it.
int sipwire_set_timers(int t1_ms, int timer_f_ms)
{
    return Locked([&](Stack& s) {
        s.t1 = t1_ms > 0 ? t1_ms : 500;
        s.timerF = timer_f_ms > 0 ? timer_f_ms : 64 * s.t1;
        s.timerB = s.timerF;
        return 0;
    });
}

void sipwire_set_clock(sipwire_clock_cb clock)
{
    SetClock(clock);
}

// The unnamed integer argument is not used. Host and port describe the sender of the datagram.
int sipwire_handle_incoming_message(const char* data, size_t length, int, const char* host, int port)
{
    return Locked([&](Stack& s) { return s.HandleIncoming(data, length, host, port); });
}

// The program must call this regularly, because libosip2 has no thread of its own: time limits and
// repeats move on when its execute functions run. The four timer calls cover client and server
// transactions, for INVITE and for other requests. The retransmission call repeats the 2xx answers
// registered by sipwire_call_send_answer.
int sipwire_execute()
{
    return Locked([&](Stack& s) {
        osip_timers_ict_execute(s.osip);
        osip_timers_ist_execute(s.osip);
        osip_timers_nict_execute(s.osip);
        osip_timers_nist_execute(s.osip);
        osip_retransmissions_execute(s.osip);
        s.EndCompleted();
        s.walkAll = true;
        return 0;
    });
}

// Takes the oldest event off the queue, or returns null when it is empty or there is no stack. The
// caller owns the event from then on and gives it back with sipwire_event_free.
sipwire_event* sipwire_event_get()
{
    Stack* s = TheStack();
    if (!s)
        return nullptr;
    s->Lock();
    sipwire_event* ev = nullptr;
    if (!s->events.empty()) {
        ev = s->events.front();
        s->events.pop_front();
    }
    s->Unlock();
    return ev;
}

void sipwire_event_free(sipwire_event* event)
{
    if (!event)
        return;
    // Events with a transaction id are first reported to the stack, under its lock. The others,
    // and events freed after the stack has gone, are just released together with their message.
    if (Stack* s = event->tid > 0 ? TheStack() : nullptr) {
        s->Lock();
        s->ForgetEvent(event);
        s->Unlock();
    }
    qsip_message_free(event->message);
    delete event;
}

// Holds the stack across several calls. The mutex is recursive, so the functions here can be
// called by the thread that has it. Each call needs a matching sipwire_unlock from the same
// thread.
void sipwire_lock()
{
    if (Stack* s = TheStack())
        s->Lock();
}

void sipwire_unlock()
{
    if (Stack* s = TheStack())
        s->Unlock();
}

// Holds are counted, so they can nest: after two holds the first sipwire_send_held lowers the
// depth to 1 and sends nothing, and the second sends what was collected.
void sipwire_hold_sends()
{
    ++Held().depth;
}

void sipwire_send_held()
{
    HeldSends& held = Held();
    // A call without a matching hold does nothing, which also keeps the depth from dropping below
    // zero.
    if (held.depth == 0 || --held.depth > 0)
        return;
    std::vector<Outgoing> toSend;
    // The list is emptied before sending starts, so a message that is held while these go out
    // lands in a fresh list and is not sent twice.
    toSend.swap(held.messages);
    if (toSend.empty())
        return;
    Stack* s = TheStack();
    if (!s) {
        // Without a stack there is no callback to hand them to, but the messages are still owned
        // here and must be freed.
        for (Outgoing& out : toSend)
            qsip_message_free(out.message);
        return;
    }
    sipwire_send_sip_msg_cb callback = nullptr;
    {
        // The lock covers just the copy of the callback pointer. This function does not hold it
        // during Flush, so a slow callback does not keep other threads out of the stack through
        // it.
        std::lock_guard<std::recursive_mutex> guard(s->mu);
        callback = s->sendCallback;
    }
    s->Flush(toSend, callback);
}

// ---- answers and plain requests ----

int sipwire_message_build_response(qsip_message** message, int status, int tid)
{
    if (!message)
        return -1;
    *message = nullptr;
    return Locked([&](Stack& s) -> int {
        osip_transaction_t* tr = s.FindTransaction(tid);
        TxContext* ctx = Ctx(tr);
        // Only a server transaction can be answered, so the ids of requests sent by this side are
        // refused.
        if (!tr || !ctx || !tr->orig_request || (tr->ctx_type != IST && tr->ctx_type != NIST))
            return -1;
        // All responses to one request must carry the same To tag. For an INVITE the call's local
        // tag is used, which ties provisional and final answers to one dialog.
        std::string tag = ctx->toTag;
        if (ctx->owner == Owner::Invite && s.calls.count(ctx->cid))
            tag = s.calls[ctx->cid].localTag;
        *message = s.NewResponse(tr->orig_request, status, tag);
        return *message ? 0 : -1;
    });
}

int sipwire_transaction_source(int tid, char* host, size_t size, int* port)
{
    return Locked([&](Stack& s) -> int {
        TxContext* ctx = Ctx(s.FindTransaction(tid));
        if (!ctx || ctx->sourceHost.empty())
            return -1;
        if (host && size > 0) {
            // A longer host is cut to size - 1 characters, so the result is terminated: a
            // ten-character host in a buffer of 8 leaves 7 characters and the null. Host and port
            // may each be null when not wanted.
            const size_t n = std::min(ctx->sourceHost.size(), size - 1);
            std::memcpy(host, ctx->sourceHost.data(), n);
            host[n] = 0;
        }
        if (port)
            *port = ctx->sourcePort;
        return 0;
    });
}

// Takes over message through sipwire_call_send_answer, which frees it on refusal. The status is
// read first and passed along, so the status comparison there holds.
int sipwire_message_send_response(int tid, qsip_message* message)
{
    if (!message)
        return -1;
    int status = message->status_code;
    return sipwire_call_send_answer(tid, status, message);
}

int sipwire_message_build_request(qsip_message** message, const char* method, const char* to,
                                  const char* from, const char* route)
{
    if (!message)
        return -1;
    *message = nullptr;
    // The text goes into headers as it is, so it is checked before anything is built. The request
    // URI is taken from the To address, which therefore has to parse as well.
    if (!Clean(method) || !Clean(to) || !Clean(from) || (route && *route && !Clean(route)))
        return -1;
    return Locked([&](Stack& s) -> int {
        std::string uri = UriText(to);
        if (uri.empty())
            return -1;
        *message = s.NewRequest(method, uri.c_str(), from, to, NewCallId(s), 1, Tag());
        if (*message && route && *route && qsip_message_set_header(*message, "Route", route) != 0) {
            qsip_message_free(*message);
            *message = nullptr;
        }
        return *message ? 0 : -1;
    });
}

// Takes over message and returns the transaction id. INVITE is refused because it needs the call
// record made by sipwire_call_send_initial_invite, and ACK because it has no client transaction
// that waits for an answer.
int sipwire_message_send_request(qsip_message* message)
{
    if (!message || !MSG_IS_REQUEST(message) || MSG_IS_INVITE(message) || MSG_IS_ACK(message)) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) {
        TxContext ctx;
        ctx.owner = Owner::Message;
        return s.StartClientTransaction(message, ctx);
    });
}

// Returns a copy that the caller must free, or null. The clone is made under the lock, because the
// transaction may end as soon as the lock is released. Transactions for requests from the other
// side give null.
qsip_message* sipwire_transaction_get_request(int tid)
{
    Stack* s = TheStack();
    if (!s)
        return nullptr;
    s->Lock();
    osip_transaction_t* tr = s->FindTransaction(tid);
    qsip_message* copy = nullptr;
    if (tr && tr->orig_request && (tr->ctx_type == ICT || tr->ctx_type == NICT))
        qsip_message_clone(tr->orig_request, &copy);
    s->Unlock();
    return copy;
}

// ---- subscriptions ----

int sipwire_subscribe_build_initial_subscribe(qsip_message** message, const char* to, const char* from,
                                              int expires, const char* event)
{
    if (!message)
        return -1;
    *message = nullptr;
    if (!Clean(to) || !Clean(from) || !Clean(event) || expires < 0)
        return -1;
    return Locked([&](Stack& s) -> int {
        std::string uri = UriText(to);
        if (uri.empty())
            return -1;
        osip_message_t* m = s.NewRequest("SUBSCRIBE", uri.c_str(), from, to, NewCallId(s), 1, Tag());
        if (!m || qsip_message_set_header(m, "Event", event) != 0 ||
            qsip_message_set_header(m, "Expires", std::to_string(expires).c_str()) != 0) {
            qsip_message_free(m);
            return -1;
        }
        *message = m;
        return 0;
    });
}

// Takes over message, including when it is refused. The Call-ID, From tag, CSeq and event are
// copied from the message as sent, so changes the caller made after building it are respected.
int sipwire_subscribe_send_initial_subscribe(qsip_message* message, int* sid)
{
    if (!message || !MSG_IS_SUBSCRIBE(message) || !message->call_id || !message->from) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        Subscription sub;
        sub.sid = s.nextId++;
        sub.callId = message->call_id->number ? message->call_id->number : "";
        const char* tag = qsip_from_get_tag(message->from);
        sub.fromTag = tag ? tag : "";
        sub.cseq = CSeqNumber(message);
        qsip_param_header* event = nullptr;
        if (qsip_message_get_event(message, &event) == 0)
            sub.event = event->value;
        qsip_param_header_free(event);
        // The record is stored before the transaction starts, so the sid in the context already
        // refers to something. If the start fails, the record is removed again, which locks a
        // second time and relies on the recursive mutex.
        s.subscriptions[sub.sid] = sub;
        TxContext ctx;
        ctx.owner = Owner::Subscribe;
        ctx.sid = sub.sid;
        int tid = s.StartClientTransaction(message, ctx);
        if (tid < 0) {
            sipwire_subscribe_remove(sub.sid);
            return -1;
        }
        s.SetLastRequest(s.subscriptions[sub.sid], tid);
        if (sid)
            *sid = sub.sid;
        return 0;
    });
}

// The did must be the one the subscription itself holds, so a dialog of a call or of another
// subscription is refused. The event is the one kept from the initial SUBSCRIBE. By the SIP event
// rules, expires 0 ends the subscription.
int sipwire_subscribe_build_refresh_subscribe(qsip_message** message, int sid, int did, int expires)
{
    if (!message)
        return -1;
    *message = nullptr;
    return Locked([&](Stack& s) -> int {
        auto it = s.subscriptions.find(sid);
        Dialog* dialog = s.DialogOf(did);
        if (it == s.subscriptions.end() || !dialog || it->second.did != did || expires < 0)
            return -1;
        osip_message_t* m = s.NewInDialogRequest(*dialog, "SUBSCRIBE", 0);
        if (!m || qsip_message_set_header(m, "Event", it->second.event.c_str()) != 0 ||
            qsip_message_set_header(m, "Expires", std::to_string(expires).c_str()) != 0) {
            qsip_message_free(m);
            return -1;
        }
        *message = m;
        return 0;
    });
}

// Shared by the refresh and by the repeat after a 4xx answer. The message is freed on each early
// refusal here; once it has been handed to the transaction, this function no longer touches it.
static int SendSubscribe(int sid, int did, qsip_message* message)
{
    if (!message || !MSG_IS_SUBSCRIBE(message)) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        auto it = s.subscriptions.find(sid);
        if (it == s.subscriptions.end() || it->second.did != did) {
            qsip_message_free(message);
            return -1;
        }
        TxContext ctx;
        ctx.owner = Owner::Subscribe;
        ctx.sid = sid;
        ctx.did = did;
        const int tid = s.StartClientTransaction(message, ctx);
        if (tid <= 0)
            return -1;
        // The kept request has to follow each send, since sipwire_build_new_request_for_4XX copies
        // it when the transaction has already gone.
        s.SetLastRequest(it->second, tid);
        return 0;
    });
}

int sipwire_subscribe_send_refresh_subscribe(int sid, int did, qsip_message* message)
{
    return SendSubscribe(sid, did, message);
}

int sipwire_build_new_request_for_4XX(int sid, int did, int tid, qsip_message** message)
{
    if (!message)
        return -1;
    *message = nullptr;
    return Locked([&](Stack& s) -> int {
        auto it = s.subscriptions.find(sid);
        if (it == s.subscriptions.end() || it->second.did != did)
            return -1;
        osip_transaction_t* tr = s.FindTransaction(tid);
        TxContext* ctx = Ctx(tr);
        // A transaction that exists must belong to this subscription. One that has ended is no
        // error, because the request kept with the subscription then serves as the source.
        if (tr && (!ctx || ctx->sid != sid))
            return -1;
        const qsip_message* sent = tr && tr->orig_request ? tr->orig_request : s.LastRequest(it->second);
        qsip_message* copy = nullptr;
        if (!sent || qsip_message_clone(sent, &copy) != 0)
            return -1;
        Dialog* dialog = s.DialogOf(did);
        // The copy needs a new CSeq and branch to count as a new request. The counter is the
        // dialog's when the copy has a To tag, otherwise the subscription's, the same choice as in
        // ResendRequest. It moves on even if the caller never sends the result.
        int cseq = dialog && TagOfTo(copy) ? ++dialog->d->local_cseq : ++it->second.cseq;
        SetCSeq(copy, cseq, nullptr);
        s.NewBranch(copy);
        *message = copy;
        return 0;
    });
}

int sipwire_send_new_request_for_4XX(int sid, int did, int, qsip_message* message)
{
    return SendSubscribe(sid, did, message);
}

int sipwire_subscribe_remove(int sid)
{
    return Locked([&](Stack& s) -> int {
        auto it = s.subscriptions.find(sid);
        if (it == s.subscriptions.end())
            return -1;
        // The subscription owns its dialog and its kept request, so both are released before the
        // entry that names them is erased.
        s.RemoveDialog(it->second.did);
        qsip_message_free(it->second.lastRequest);
        s.subscriptions.erase(it);
        return 0;
    });
}

// ---- registrations ----

static osip_message_t* NewRegister(Stack& s, Registration& reg, int expires)
{
    // The counter is raised in reg itself, so the caller must pass the stored record, or store its
    // local one afterwards. A failure further down leaves a gap in the numbers, which is harmless
    // because CSeq has to rise but need not be continuous.
    osip_message_t* m = s.NewRequest("REGISTER", reg.registrar.c_str(), reg.from.c_str(), reg.from.c_str(),
                                     reg.callId, ++reg.cseq, reg.fromTag);
    if (!m)
        return nullptr;
    if (!reg.contact.empty()) {
        // The caller's contact replaces those already in the message. The list is initialised
        // again after it was freed, so that the new entry goes into a valid empty list.
        osip_list_special_free(&m->contacts, reinterpret_cast<void (*)(void*)>(&osip_contact_free));
        osip_list_init(&m->contacts);
        if (osip_message_set_contact(m, reg.contact.c_str()) != OSIP_SUCCESS) {
            osip_message_free(m);
            return nullptr;
        }
    }
    if (qsip_message_set_header(m, "Expires", std::to_string(expires).c_str()) != 0) {
        osip_message_free(m);
        return nullptr;
    }
    // Tells libosip2 that the message was changed, so its text is built anew and not taken from an
    // earlier cached form.
    m->message_property = 2;
    return m;
}

// Returns the new registration id, not 0, on success. The REGISTER is only built here;
// sipwire_register_send_register sends it under that id.
int sipwire_register_build_initial_register(qsip_message** message, const char* from, const char* registrar,
                                            const char* contact, int expires)
{
    if (!message)
        return -1;
    *message = nullptr;
    if (!Clean(from) || !Clean(registrar) || (contact && *contact && !Clean(contact)) || expires < 0)
        return -1;
    return Locked([&](Stack& s) -> int {
        std::string registrarUri = UriText(registrar);
        if (registrarUri.empty() || UriText(from).empty())
            return -1;
        Registration reg;
        reg.rid = s.nextId++;
        reg.from = from;
        reg.registrar = registrarUri;
        reg.contact = contact ? contact : "";
        reg.fromTag = Tag();
        // A new registration of the same address at the same registrar (after a refusal, say)
        // keeps the Call-ID of the earlier ones and counts its CSeq on.
        const std::string key = reg.from + "\n" + reg.registrar;
        auto prior = s.registerCallIds.find(key);
        if (prior != s.registerCallIds.end()) {
            reg.callId = prior->second.first;
            reg.cseq = prior->second.second;
        }
        // Registrations still in use may have counted further than the kept entry, and the highest
        // CSeq wins together with its Call-ID. With 3 kept and a live registration at 5, the new
        // one takes over 5 and NewRegister sends 6.
        for (const auto& entry : s.registrations) {
            const Registration& other = entry.second;
            if (other.from == reg.from && other.registrar == reg.registrar && other.cseq >= reg.cseq) {
                reg.callId = other.callId;
                reg.cseq = other.cseq;
            }
        }
        if (reg.callId.empty())
            reg.callId = NewCallId(s);
        osip_message_t* m = NewRegister(s, reg, expires);
        if (!m)
            return -1;
        // Stored after NewRegister, so the record holds the raised CSeq. A failed build leaves no
        // registration behind.
        s.registrations[reg.rid] = reg;
        *message = m;
        return reg.rid;
    });
}

int sipwire_register_build_register(qsip_message** message, int rid, int expires)
{
    if (!message)
        return -1;
    *message = nullptr;
    return Locked([&](Stack& s) -> int {
        auto it = s.registrations.find(rid);
        if (it == s.registrations.end() || expires < 0)
            return -1;
        *message = NewRegister(s, it->second, expires);
        return *message ? 0 : -1;
    });
}

// Takes over message. The rid in the context lets ResendRequest continue this registration's CSeq
// when the answer is a digest challenge.
int sipwire_register_send_register(int rid, qsip_message* message)
{
    if (!message || !MSG_IS_REGISTER(message)) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        if (!s.registrations.count(rid)) {
            qsip_message_free(message);
            return -1;
        }
        TxContext ctx;
        ctx.owner = Owner::Register;
        ctx.rid = rid;
        return s.StartClientTransaction(message, ctx) > 0 ? 0 : -1;
    });
}

int sipwire_register_remove(int rid)
{
    return Locked([&](Stack& s) -> int {
        auto it = s.registrations.find(rid);
        if (it == s.registrations.end())
            return -1;
        const Registration& reg = it->second;
        auto& kept = s.registerCallIds[reg.from + "\n" + reg.registrar];
        // The higher count is kept for the next registration of the same pair. Removing one at 5
        // while 7 is kept leaves 7. A key seen for the first time starts at 0, so its values are
        // stored. This has to happen before the erase, as reg refers into the entry.
        if (reg.cseq >= kept.second)
            kept = std::make_pair(reg.callId, reg.cseq);
        s.registrations.erase(it);
        return 0;
    });
}

// ---- calls ----

int sipwire_call_build_initial_invite(qsip_message** message, const char* to, const char* from,
                                      const char* route, const char* subject)
{
    if (!message)
        return -1;
    *message = nullptr;
    if (!Clean(to) || !Clean(from) || (route && *route && !Clean(route)) ||
        (subject && *subject && !Clean(subject)))
        return -1;
    return Locked([&](Stack& s) -> int {
        std::string uri = UriText(to);
        if (uri.empty())
            return -1;
        osip_message_t* m = s.NewRequest("INVITE", uri.c_str(), from, to, NewCallId(s), 1, Tag());
        bool ok = m != nullptr;
        if (ok && route && *route)
            ok = qsip_message_set_header(m, "Route", route) == 0;
        if (ok && subject && *subject)
            ok = qsip_message_set_header(m, "Subject", subject) == 0;
        if (!ok) {
            qsip_message_free(m);
            return -1;
        }
        *message = m;
        return 0;
    });
}

// Takes over message and returns the call id on success, not the transaction id.
int sipwire_call_send_initial_invite(qsip_message* message)
{
    if (!message || !MSG_IS_INVITE(message)) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        Call call;
        call.cid = s.nextId++;
        call.outgoing = true;
        call.cseq = CSeqNumber(message);
        // The call keeps its own clone, because message itself is handed to the transaction. The
        // record is stored before the start, so the cid in the context is already known, and
        // EndCall undoes it when the start fails.
        qsip_message_clone(message, &call.invite);
        s.calls[call.cid] = call;
        TxContext ctx;
        ctx.owner = Owner::Invite;
        ctx.cid = call.cid;
        int tid = s.StartClientTransaction(message, ctx);
        if (tid < 0) {
            s.EndCall(call.cid);
            return -1;
        }
        s.calls[call.cid].inviteTid = tid;
        return call.cid;
    });
}

int sipwire_call_build_answer(int tid, int status, qsip_message** message)
{
    return sipwire_message_build_response(message, status, tid);
}

// Takes over message. For an INVITE it also moves the call forward: a provisional or 2xx answer
// sets up the dialog, a 2xx confirms it, and anything from 300 up ends the call. Answers to other
// requests go straight to the server transaction.
int sipwire_call_send_answer(int tid, int status, qsip_message* message)
{
    if (!message || !MSG_IS_RESPONSE(message) || message->status_code != status) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        osip_transaction_t* tr = s.FindTransaction(tid);
        TxContext* ctx = Ctx(tr);
        if (!tr || !ctx || (tr->ctx_type != IST && tr->ctx_type != NIST)) {
            qsip_message_free(message);
            return -1;
        }
        if (tr->ctx_type == IST && ctx->owner == Owner::Invite && s.calls.count(ctx->cid)) {
            Call& call = s.calls[ctx->cid];
            // A plain 100 sets up no dialog, but 101 to 299 do. With 180 followed by 200, the 180
            // creates it and the 200 finds did already set, so both belong to one dialog.
            if (status > 100 && status < 300 && call.did == 0) {
                osip_dialog_t* d = nullptr;
                if (osip_dialog_init_as_uas(&d, tr->orig_request, message) == OSIP_SUCCESS)
                    call.did = s.AddDialog(d, 0, call.cid);
            }
            if (status < 200) {
                call.provisional = true;
            } else if (status < 300) {
                call.answered = true;
                if (Dialog* dialog = s.DialogOf(call.did)) {
                    osip_dialog_set_state(dialog->d, DIALOG_CONFIRMED);
                    // libosip2 repeats the 2xx until the ACK comes (the INVITE transaction ends
                    // with the 2xx).
                    if (!call.answer && qsip_message_clone(message, &call.answer) == 0)
                        osip_start_200ok_retransmissions(s.osip, dialog->d, call.answer, -1);
                }
            } else {
                call.answered = true;
                // The id is copied because the call reference must not be used after EndCall. The
                // answer is sent first, while the call still exists, and the context's cid is then
                // cleared so that it no longer names an ended call.
                int cid = call.cid;
                int rc = s.SendInServer(tid, message);
                s.EndCall(cid);
                ctx->cid = 0;
                return rc;
            }
        }
        return s.SendInServer(tid, message);
    });
}

int sipwire_call_build_request(int did, const char* method, qsip_message** message)
{
    if (!message)
        return -1;
    *message = nullptr;
    // These three do not fit an ordinary in-dialog request: ACK and CANCEL belong to an INVITE and
    // are not numbered as new requests, and INVITE has its own path. The comparison is
    // case-sensitive, as SIP methods are.
    if (!Clean(method) || !std::strcmp(method, "ACK") || !std::strcmp(method, "CANCEL") ||
        !std::strcmp(method, "INVITE"))
        return -1;
    return Locked([&](Stack& s) -> int {
        Dialog* dialog = s.DialogOf(did);
        if (!dialog)
            return -1;
        *message = s.NewInDialogRequest(*dialog, method, 0);
        return *message ? 0 : -1;
    });
}

int sipwire_call_send_request(int did, qsip_message* message)
{
    if (!message || !MSG_IS_REQUEST(message)) {
        qsip_message_free(message);
        return -1;
    }
    return Locked([&](Stack& s) -> int {
        Dialog* dialog = s.DialogOf(did);
        if (!dialog) {
            qsip_message_free(message);
            return -1;
        }
        // The context names the call or subscription of the dialog, so the answer can be matched
        // to its owner. BYE gets an owner kind of its own, the same one sipwire_call_terminate
        // uses.
        TxContext ctx;
        ctx.owner = MSG_IS_BYE(message) ? Owner::Bye : Owner::InDialog;
        ctx.did = did;
        ctx.cid = dialog->cid;
        ctx.sid = dialog->sid;
        return s.StartClientTransaction(message, ctx);
    });
}

// Picks the way to end a call by its state: CANCEL for an unanswered outgoing call, a 603 answer
// for an unanswered incoming one, BYE once it is answered. A did of 0 skips the dialog check.
int sipwire_call_terminate(int cid, int did)
{
    return Locked([&](Stack& s) -> int {
        auto it = s.calls.find(cid);
        if (it == s.calls.end())
            return -1;
        Call& call = it->second;
        if (did && call.did && did != call.did)
            return -1;
        if (!call.answered) {
            if (call.outgoing) {
                // SIP allows a CANCEL only after a provisional answer has come. Before that the
                // wish is just recorded in cancelPending, and the function still returns 0.
                if (call.provisional)
                    s.SendCancel(call);
                else
                    call.cancelPending = true;
                return 0;
            }
            // The answer and the transaction id are taken from the call before EndCall, since
            // neither can be read from it afterwards.
            qsip_message* decline = s.NewResponse(call.invite, 603, call.localTag);
            int tid = call.inviteTid;
            s.EndCall(cid);
            return s.SendInServer(tid, decline);
        }
        Dialog* dialog = s.DialogOf(call.did);
        if (!dialog) {
            s.EndCall(cid);
            return 0;
        }
        osip_message_t* bye = s.NewInDialogRequest(*dialog, "BYE", 0);
        if (!bye)
            return -1;
        // The 2xx repeats for this dialog stop here, because the call is being closed even if its
        // ACK never came. The call record stays for now, and the BYE's context carries its cid.
        osip_stop_retransmissions_from_dialog(s.osip, dialog->d);
        TxContext ctx;
        ctx.owner = Owner::Bye;
        ctx.cid = cid;
        ctx.did = call.did;
        return s.StartClientTransaction(bye, ctx) > 0 ? 0 : -1;
    });
}
