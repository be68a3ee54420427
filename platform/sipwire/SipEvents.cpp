// Incoming datagrams and the callbacks of libosip2's transaction machines: what each answer or
// request does to registrations, subscriptions and calls, and which event it queues.
#include "platform/sipwire/SipStack.h"

#include <algorithm>
#include <cstring>

namespace sipwire_internal {

namespace {

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

const char* TagOf(const osip_from_t* header)
{
    osip_generic_param_t* tag = nullptr;
    if (header)
        osip_from_get_tag(const_cast<osip_from_t*>(header), &tag);
    return tag ? tag->gvalue : nullptr;
}

bool Complete(const osip_message_t* m)
{
    if (!m->from || !m->to || !m->call_id || !m->call_id->number || !m->cseq || !m->cseq->method ||
        !m->cseq->number || osip_list_eol(&m->vias, 0) || !m->from->url || !m->to->url)
        return false;
    osip_via_t* via = static_cast<osip_via_t*>(osip_list_get(&m->vias, 0));
    if (!via || !via->host || !via->protocol)
        return false;
    if (MSG_IS_REQUEST(m))
        return m->sip_method && m->req_uri && std::strcmp(m->sip_method, m->cseq->method) == 0;
    return m->status_code >= 100 && m->status_code <= 699;
}

int FailureEvent(int status)
{
    if (status < 400)
        return SIPWIRE_CALL_REDIRECTED;
    if (status < 500)
        return SIPWIRE_CALL_REQUESTFAILURE;
    if (status < 600)
        return SIPWIRE_CALL_SERVERFAILURE;
    return SIPWIRE_CALL_GLOBALFAILURE;
}

bool IsChallenge(int status)
{
    return status == 401 || status == 407;
}

// The destination of a message sent outside a transaction (the ACK of a 2xx): the preset route,
// else the request URI.
void DestinationOf(const Stack& s, const osip_message_t* request, std::string& host, int& port)
{
    if (!s.routeHost.empty()) {
        host = s.routeHost;
        port = s.routePort;
        return;
    }
    host = request->req_uri && request->req_uri->host ? request->req_uri->host : "";
    port = request->req_uri && request->req_uri->port ? osip_atoi(request->req_uri->port) : 5060;
}

// ---- libosip2 callbacks ----

int OnSend(osip_transaction_t* tr, osip_message_t* message, char* host, int port, int)
{
    Stack* s = TheStack();
    if (!s)
        return -1;
    std::string h = host ? host : "";
    int p = port;
    if (MSG_IS_REQUEST(message) && !s->routeHost.empty()) {
        h = s->routeHost;
        p = s->routePort;
    }
    if (h.empty())
        return -1;
    TxContext* ctx = Ctx(tr);
    s->QueueSend(message, h, p, ctx ? ctx->tid : 0, ctx && ctx->owner == Owner::Subscribe ? ctx->sid : 0);
    return 0;
}

void OnMessage(int type, osip_transaction_t* tr, osip_message_t* message)
{
    Stack* s = TheStack();
    if (!s || !tr)
        return;
    switch (type) {
        case OSIP_ICT_STATUS_1XX_RECEIVED:
        case OSIP_ICT_STATUS_2XX_RECEIVED:
        case OSIP_ICT_STATUS_3XX_RECEIVED:
        case OSIP_ICT_STATUS_4XX_RECEIVED:
        case OSIP_ICT_STATUS_5XX_RECEIVED:
        case OSIP_ICT_STATUS_6XX_RECEIVED:
        case OSIP_NICT_STATUS_2XX_RECEIVED:
        case OSIP_NICT_STATUS_3XX_RECEIVED:
        case OSIP_NICT_STATUS_4XX_RECEIVED:
        case OSIP_NICT_STATUS_5XX_RECEIVED:
        case OSIP_NICT_STATUS_6XX_RECEIVED:
            s->OnClientAnswer(tr, message);
            break;
        case OSIP_ICT_STATUS_TIMEOUT:
        case OSIP_NICT_STATUS_TIMEOUT:
            s->OnClientTimeout(tr);
            break;
        case OSIP_IST_INVITE_RECEIVED:
        case OSIP_NIST_REGISTER_RECEIVED:
        case OSIP_NIST_BYE_RECEIVED:
        case OSIP_NIST_OPTIONS_RECEIVED:
        case OSIP_NIST_INFO_RECEIVED:
        case OSIP_NIST_CANCEL_RECEIVED:
        case OSIP_NIST_NOTIFY_RECEIVED:
        case OSIP_NIST_SUBSCRIBE_RECEIVED:
        case OSIP_NIST_UNKNOWN_REQUEST_RECEIVED:
            s->OnServerRequest(tr, message);
            break;
        default:
            break;
    }
}

void OnKill(int, osip_transaction_t* tr)
{
    if (Stack* s = TheStack())
        s->EndTransaction(tr);
}

void OnTransportError(int, osip_transaction_t* tr, int)
{
    Stack* s = TheStack();
    TxContext* ctx = Ctx(tr);
    if (!s || !ctx || ctx->finalReported)
        return;
    if (ctx->owner == Owner::Subscribe) {
        ctx->finalReported = true;
        int did = s->subscriptions.count(ctx->sid) ? s->subscriptions[ctx->sid].did : 0;
        s->Queue(SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR, nullptr, ctx->tid, did, ctx->sid, 0, 0);
    }
}

}  // namespace

void Stack::EndTransaction(osip_transaction_t* tr)
{
    TxContext* ctx = Ctx(tr);
    if (ctx && !ctx->finalReported && (tr->ctx_type == ICT || tr->ctx_type == NICT) &&
        (!tr->last_response || tr->last_response->status_code < 200))
        OnClientTimeout(tr);
    // The subscription's newest request outlives its transaction.
    if (ctx && ctx->owner == Owner::Subscribe && tr->orig_request) {
        auto sub = subscriptions.find(ctx->sid);
        if (sub != subscriptions.end() && sub->second.lastTid == ctx->tid) {
            qsip_message_free(sub->second.lastRequest);
            sub->second.lastRequest = tr->orig_request;
            tr->orig_request = nullptr;
            sub->second.lastTid = 0;
        }
    }
    // A completed one is in no list any more; it leaves the waiting ones.
    auto waiting = completedAt.find(tr);
    if (waiting != completedAt.end()) {
        completed.erase(waiting->second);
        completedAt.erase(waiting);
    } else {
        osip_remove_transaction(osip, tr);
    }
    UnindexTransaction(tr);
    if (std::find(garbage.begin(), garbage.end(), tr) == garbage.end())
        garbage.push_back(tr);
}

void InstallCallbacks(osip_t* osip)
{
    osip_set_cb_send_message(osip, &OnSend);
    for (int type = 0; type < OSIP_MESSAGE_CALLBACK_COUNT; ++type)
        osip_set_message_callback(osip, type, &OnMessage);
    for (int type = 0; type < OSIP_KILL_CALLBACK_COUNT; ++type)
        osip_set_kill_transaction_callback(osip, type, &OnKill);
    for (int type = 0; type < OSIP_TRANSPORT_ERROR_CALLBACK_COUNT; ++type)
        osip_set_transport_error_callback(osip, type, &OnTransportError);
}

// ---- answers to our requests ----

void Stack::OnClientAnswer(osip_transaction_t* tr, osip_message_t* answer)
{
    TxContext* ctx = Ctx(tr);
    if (!ctx || !answer)
        return;
    int status = answer->status_code;
    if (status >= 200)
        ctx->finalReported = true;
    switch (ctx->owner) {
        case Owner::Register:
            if (status >= 200)
                Queue(status < 300 ? SIPWIRE_REGISTRATION_SUCCESS : SIPWIRE_REGISTRATION_FAILURE, answer,
                      ctx->tid, 0, 0, ctx->rid, 0);
            break;
        case Owner::Subscribe: {
            if (status < 200)
                break;
            auto it = subscriptions.find(ctx->sid);
            if (it == subscriptions.end())
                break;
            Subscription& sub = it->second;
            if (status < 300 && sub.did == 0 && TagOf(answer->to)) {
                osip_dialog_t* d = nullptr;
                if (osip_dialog_init_as_uac(&d, answer) == OSIP_SUCCESS) {
                    sub.did = AddDialog(d, sub.sid, 0);
                }
            }
            Queue(SIPWIRE_SUBSCRIPTION_ANSWERED, answer, ctx->tid, sub.did, sub.sid, 0, 0);
            break;
        }
        case Owner::Invite: {
            auto it = calls.find(ctx->cid);
            if (it == calls.end())
                break;
            Call& call = it->second;
            if (ctx->tid != call.inviteTid)
                break;
            if (status < 200) {
                call.provisional = true;
                if (status > 100 && TagOf(answer->to) && call.did == 0) {
                    osip_dialog_t* d = nullptr;
                    if (osip_dialog_init_as_uac(&d, answer) == OSIP_SUCCESS)
                        call.did = AddDialog(d, 0, call.cid);
                }
                Queue(status == 100 ? SIPWIRE_CALL_PROCEEDING : SIPWIRE_CALL_RINGING, answer, ctx->tid,
                      call.did, 0, 0, call.cid);
                if (call.cancelPending) {
                    call.cancelPending = false;
                    SendCancel(call);
                }
                break;
            }
            call.answered = true;
            if (status < 300) {
                Dialog* dialog = DialogOf(call.did);
                if (dialog && osip_dialog_match_as_uac(dialog->d, answer) == OSIP_SUCCESS) {
                    osip_dialog_update_route_set_as_uac(dialog->d, answer);
                    osip_dialog_set_state(dialog->d, DIALOG_CONFIRMED);
                } else {
                    RemoveDialog(call.did);
                    osip_dialog_t* d = nullptr;
                    call.did =
                        osip_dialog_init_as_uac(&d, answer) == OSIP_SUCCESS ? AddDialog(d, 0, call.cid) : 0;
                }
                SendAckFor(call, answer);
                Queue(SIPWIRE_CALL_ANSWERED, answer, ctx->tid, call.did, 0, 0, call.cid);
                if (call.cancelPending) {
                    // The answer crossed our CANCEL: the call is up, so it is ended with a BYE.
                    call.cancelPending = false;
                    sipwire_call_terminate(call.cid, call.did);
                }
                break;
            }
            Queue(FailureEvent(status), answer, ctx->tid, call.did, 0, 0, call.cid);
            if (!IsChallenge(status))
                EndCall(call.cid);
            break;
        }
        case Owner::Bye:
            if (status >= 200) {
                int cid = ctx->cid;
                if (calls.count(cid)) {
                    Queue(SIPWIRE_CALL_RELEASED, answer, ctx->tid, calls[cid].did, 0, 0, cid);
                    EndCall(cid);
                }
            }
            break;
        case Owner::InDialog:
        case Owner::Message:
            if (status >= 200)
                Queue(status < 300 ? SIPWIRE_MESSAGE_ANSWERED : SIPWIRE_MESSAGE_REQUESTFAILURE, answer,
                      ctx->tid, ctx->did, 0, 0, ctx->cid);
            break;
        default:
            break;
    }
}

void Stack::OnClientTimeout(osip_transaction_t* tr)
{
    TxContext* ctx = Ctx(tr);
    if (!ctx || ctx->finalReported)
        return;
    ctx->finalReported = true;
    switch (ctx->owner) {
        case Owner::Register:
            Queue(SIPWIRE_REGISTRATION_FAILURE, nullptr, ctx->tid, 0, 0, ctx->rid, 0);
            break;
        case Owner::Subscribe: {
            int did = subscriptions.count(ctx->sid) ? subscriptions[ctx->sid].did : 0;
            Queue(SIPWIRE_SUBSCRIPTION_NOANSWER, nullptr, ctx->tid, did, ctx->sid, 0, 0);
            break;
        }
        case Owner::Invite:
            if (calls.count(ctx->cid) && calls[ctx->cid].inviteTid == ctx->tid) {
                Queue(SIPWIRE_CALL_NOANSWER, nullptr, ctx->tid, calls[ctx->cid].did, 0, 0, ctx->cid);
                EndCall(ctx->cid);
            }
            break;
        case Owner::Bye:
            if (calls.count(ctx->cid)) {
                Queue(SIPWIRE_CALL_RELEASED, nullptr, ctx->tid, calls[ctx->cid].did, 0, 0, ctx->cid);
                EndCall(ctx->cid);
            }
            break;
        case Owner::InDialog:
        case Owner::Message:
            Queue(SIPWIRE_MESSAGE_REQUESTFAILURE, nullptr, ctx->tid, ctx->did, 0, 0, ctx->cid);
            break;
        default:
            break;
    }
}

void Stack::SendAckFor(Call& call, osip_message_t* answer)
{
    Dialog* dialog = DialogOf(call.did);
    if (!dialog)
        return;
    qsip_message_free(call.ack);
    call.ack = NewInDialogRequest(*dialog, "ACK", CSeqNumber(answer));
    if (!call.ack)
        return;
    DestinationOf(*this, call.ack, call.ackHost, call.ackPort);
    QueueSend(call.ack, call.ackHost, call.ackPort, 0, 0);
}

void Stack::SendCancel(Call& call)
{
    osip_message_t* cancel = nullptr;
    const osip_message_t* invite = call.invite;
    if (!invite || qsip_message_init(&cancel) != 0)
        return;
    osip_message_set_method(cancel, osip_strdup("CANCEL"));
    osip_message_set_version(cancel, osip_strdup("SIP/2.0"));
    osip_uri_t* uri = nullptr;
    osip_via_t* via = static_cast<osip_via_t*>(osip_list_get(&invite->vias, 0));
    osip_via_t* viaCopy = nullptr;
    bool ok = osip_uri_clone(invite->req_uri, &uri) == OSIP_SUCCESS;
    if (ok)
        osip_message_set_uri(cancel, uri);
    ok = ok && via && osip_via_clone(via, &viaCopy) == OSIP_SUCCESS;
    if (ok)
        osip_list_add(&cancel->vias, viaCopy, 0);
    ok = ok && osip_from_clone(invite->from, &cancel->from) == OSIP_SUCCESS &&
         osip_to_clone(invite->to, &cancel->to) == OSIP_SUCCESS &&
         osip_call_id_clone(invite->call_id, &cancel->call_id) == OSIP_SUCCESS &&
         osip_cseq_clone(invite->cseq, &cancel->cseq) == OSIP_SUCCESS;
    for (int i = 0; ok && !osip_list_eol(&invite->routes, i); ++i) {
        osip_route_t* copy = nullptr;
        if (osip_route_clone(static_cast<osip_route_t*>(osip_list_get(&invite->routes, i)), &copy) ==
            OSIP_SUCCESS)
            osip_list_add(&cancel->routes, copy, -1);
    }
    ok = ok && osip_message_set_max_forwards(cancel, "70") == OSIP_SUCCESS &&
         qsip_message_set_body(cancel, nullptr, 0) == 0;
    if (!ok) {
        osip_message_free(cancel);
        return;
    }
    SetCSeq(cancel, CSeqNumber(invite), "CANCEL");
    TxContext ctx;
    ctx.owner = Owner::Cancel;
    ctx.cid = call.cid;
    StartClientTransaction(cancel, ctx);
}

void Stack::EndCall(int cid)
{
    auto it = calls.find(cid);
    if (it == calls.end())
        return;
    RemoveDialog(it->second.did);  // stops the repeats of the 2xx first
    qsip_message_free(it->second.invite);
    qsip_message_free(it->second.ack);
    qsip_message_free(it->second.answer);
    calls.erase(it);
}

// ---- requests to us ----

void Stack::OnServerRequest(osip_transaction_t* tr, osip_message_t* request)
{
    TxContext* ctx = Ctx(tr);
    if (!ctx) {
        ctx = new TxContext();
        ctx->tid = tr->transactionid;
        ctx->owner = Owner::Server;
        tr->your_instance = ctx;
    }
    ctx->toTag = RandomHex(5);
    auto answer = [&](int status) { SendInServer(ctx->tid, NewResponse(request, status, ctx->toTag)); };
    // With a preset route every request of ours goes to it, and the peer's requests come from it
    // too: a CANCEL, a BYE or another request within a call from any other address is refused,
    // so that nobody who only learnt a call's ids can end it or move its media.
    const bool fromRoute =
        routeHost.empty() || (ctx->sourceHost == routeHost && ctx->sourcePort == routePort);

    if (MSG_IS_CANCEL(request)) {
        if (!fromRoute) {
            Log("refused a CANCEL from %s:%d, not the route", ctx->sourceHost.c_str(), ctx->sourcePort);
            answer(403);
            return;
        }
        answer(200);
        // The INVITE server transaction with the same branch and Call-ID.
        osip_via_t* via = static_cast<osip_via_t*>(osip_list_get(&request->vias, 0));
        osip_generic_param_t* branch = nullptr;
        if (via)
            osip_via_param_get_byname(via, const_cast<char*>("branch"), &branch);
        for (auto& entry : calls) {
            Call& call = entry.second;
            if (call.outgoing || call.answered || !call.invite)
                continue;
            osip_via_t* iv = static_cast<osip_via_t*>(osip_list_get(&call.invite->vias, 0));
            osip_generic_param_t* ib = nullptr;
            if (iv)
                osip_via_param_get_byname(iv, const_cast<char*>("branch"), &ib);
            if (!branch || !ib || !branch->gvalue || !ib->gvalue ||
                std::strcmp(branch->gvalue, ib->gvalue) != 0 ||
                std::strcmp(call.invite->call_id->number, request->call_id->number) != 0)
                continue;
            SendInServer(call.inviteTid, NewResponse(call.invite, 487, call.localTag));
            call.answered = true;
            int cid = call.cid;
            Queue(SIPWIRE_CALL_CANCELLED, request, call.inviteTid, call.did, 0, 0, cid);
            EndCall(cid);
            break;
        }
        return;
    }

    if (MSG_IS_INVITE(request)) {
        Dialog* dialog = TagOf(request->to) ? DialogForRequest(request) : nullptr;
        if (TagOf(request->to) && !dialog) {
            answer(481);
            return;
        }
        if (dialog && !fromRoute) {
            Log("refused an INVITE within a call from %s:%d, not the route", ctx->sourceHost.c_str(),
                ctx->sourcePort);
            answer(403);
            return;
        }
        if (dialog) {
            // A new offer within the call: the caller answers it.
            osip_dialog_update_osip_cseq_as_uas(dialog->d, request);
            ctx->cid = dialog->cid;
            ctx->did = dialog->did;
            Queue(SIPWIRE_CALL_MESSAGE_NEW, request, ctx->tid, dialog->did, 0, 0, dialog->cid);
            return;
        }
        Call call;
        call.cid = nextId++;
        call.outgoing = false;
        call.inviteTid = ctx->tid;
        call.localTag = ctx->toTag;
        qsip_message_clone(request, &call.invite);
        ctx->owner = Owner::Invite;
        ctx->cid = call.cid;
        int cid = call.cid;
        calls[cid] = call;
        answer(100);
        Queue(SIPWIRE_CALL_INVITE, request, ctx->tid, 0, 0, 0, cid);
        return;
    }

    Dialog* dialog = TagOf(request->to) ? DialogForRequest(request) : nullptr;

    if (MSG_IS_NOTIFY(request)) {
        // A NOTIFY of one of our subscriptions: same Call-ID, its To tag is our From tag.
        Subscription* sub = nullptr;
        const char* toTag = TagOf(request->to);
        for (auto& entry : subscriptions)
            if (toTag && entry.second.callId == Text(request->call_id->number) &&
                entry.second.fromTag == toTag)
                sub = &entry.second;
        if (!sub) {
            answer(481);
            return;
        }
        if (sub->did == 0 || !DialogOf(sub->did)) {
            osip_dialog_t* d = nullptr;
            if (osip_dialog_init_as_uac_with_remote_request(&d, request, sub->cseq) == OSIP_SUCCESS)
                sub->did = AddDialog(d, sub->sid, 0);
        } else {
            Dialog* own = DialogOf(sub->did);
            osip_dialog_update_osip_cseq_as_uas(own->d, request);
            if (!own->d->remote_tag) {
                const char* remote = TagOf(request->from);
                own->d->remote_tag = remote ? osip_strdup(remote) : nullptr;
            }
        }
        answer(200);
        int sid = sub->sid;
        Queue(SIPWIRE_SUBSCRIPTION_NOTIFY, request, ctx->tid, sub->did, sid, 0, 0);
        qsip_param_header* state = nullptr;
        if (qsip_message_get_subscription_state(request, &state) == 0 &&
            qsip_strcasecmp(state->value, "terminated") == 0)
            sipwire_subscribe_remove(sid);
        qsip_param_header_free(state);
        return;
    }

    if (dialog && dialog->cid && !fromRoute) {
        Log("refused a %s within a call from %s:%d, not the route", Text(request->sip_method).c_str(),
            ctx->sourceHost.c_str(), ctx->sourcePort);
        answer(403);
        return;
    }
    if (MSG_IS_BYE(request)) {
        if (!dialog || !dialog->cid) {
            answer(481);
            return;
        }
        answer(200);
        int cid = dialog->cid;
        Queue(SIPWIRE_CALL_CLOSED, request, ctx->tid, dialog->did, 0, 0, cid);
        EndCall(cid);
        return;
    }

    if (dialog) {
        osip_dialog_update_osip_cseq_as_uas(dialog->d, request);
        ctx->did = dialog->did;
        ctx->cid = dialog->cid;
        Queue(dialog->cid ? SIPWIRE_CALL_MESSAGE_NEW : SIPWIRE_MESSAGE_NEW, request, ctx->tid, dialog->did,
              dialog->sid, 0, dialog->cid);
        return;
    }
    Queue(SIPWIRE_MESSAGE_NEW, request, ctx->tid, 0, 0, 0, 0);
}

// ---- datagrams ----

int Stack::HandleIncoming(const char* data, size_t length, const char* host, int port)
{
    if (!data || length == 0 || length > 65535) {
        Log("dropped a datagram of %zu bytes from %s:%d: not a SIP message", length, host ? host : "?", port);
        return -1;
    }
    osip_event_t* ev = osip_parse(data, length);
    if (!ev || !ev->sip || !Complete(ev->sip)) {
        Log("dropped a datagram of %zu bytes from %s:%d: not a SIP message", length, host ? host : "?", port);
        if (ev)
            osip_event_free(ev);
        return -1;
    }
    osip_message_t* m = ev->sip;
    if (MSG_IS_REQUEST(m) && host && *host)
        osip_message_fix_last_via_header(m, host, port);
    LogMessage(("received from " + Text(host) + ":" + std::to_string(port)).c_str(), m);
    // The transaction of this message, looked for in the one list it can be in (by its CSeq method,
    // as libosip2 does).
    const bool invite = std::strcmp(m->cseq->method, "INVITE") == 0;
    const bool ack = std::strcmp(m->cseq->method, "ACK") == 0;
    osip_list_t* list = MSG_IS_REQUEST(m)
                            ? (invite || ack ? &osip->osip_ist_transactions : &osip->osip_nist_transactions)
                            : (invite ? &osip->osip_ict_transactions : &osip->osip_nict_transactions);
    osip_transaction_t* existing = FindTransactionOf(list, ev);
    if (existing) {
        AddEvent(existing, ev);
        return 0;
    }
    if (MSG_IS_RESPONSE(m)) {
        // A repeated 2xx of an INVITE whose transaction has ended: our ACK again.
        if (m->status_code >= 200 && m->status_code < 300 && MSG_IS_RESPONSE_FOR(m, "INVITE"))
            for (auto& entry : calls) {
                Call& call = entry.second;
                Dialog* d = DialogOf(call.did);
                if (call.outgoing && call.ack && d && osip_dialog_match_as_uac(d->d, m) == OSIP_SUCCESS)
                    QueueSend(call.ack, call.ackHost, call.ackPort, 0, 0);
            }
        osip_event_free(ev);
        return 0;
    }
    if (MSG_IS_ACK(m)) {
        // The ACK of a 2xx we sent: it belongs to the dialog, not to a transaction.
        Dialog* dialog = DialogForRequest(m);
        osip_stop_200ok_retransmissions(osip, m);
        if (dialog && dialog->cid && calls.count(dialog->cid))
            Queue(SIPWIRE_CALL_ACK, m, 0, dialog->did, 0, 0, dialog->cid);
        osip_event_free(ev);
        return 0;
    }
    osip_transaction_t* tr = osip_create_transaction(osip, ev);
    if (!tr) {
        Log("dropped a request from %s:%d: no transaction could be made", host ? host : "?", port);
        osip_event_free(ev);
        return -1;
    }
    ApplyTimers(tr);
    IndexTransaction(tr);
    if (MSG_IS_REQUEST(m)) {
        auto* ctx = new TxContext();
        ctx->tid = tr->transactionid;
        ctx->owner = Owner::Server;
        ctx->sourceHost = Text(host);
        ctx->sourcePort = port;
        tr->your_instance = ctx;
    }
    AddEvent(tr, ev);
    return 0;
}

}  // namespace sipwire_internal
