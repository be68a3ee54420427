// sipwire: the SIP stack that callsig, eventwatch and the call components share in one process
// (libsipwire.so). It runs libosip2's four transaction machines (client and server, INVITE and
// other requests) and adds dialogs, client subscriptions, registrations and calls on top. It has no
// transport: every message to send goes to the send callback, every datagram received comes in
// through sipwire_handle_incoming_message, and sipwire_execute runs the timers.
//
// Threads and the lock. Every call takes the stack's re-entrant lock itself; a caller that builds
// and sends a request in several calls holds it across them with sipwire_lock/sipwire_unlock. A
// request handed over while the lock is held is sent only when the outermost sipwire_unlock runs,
// so a header (such as Expires) may still be edited until then. The send callback is always called
// with the lock released. A caller that holds locks of its own around a request (so that its
// answer cannot overtake the caller's bookkeeping) brackets them with sipwire_hold_sends and
// sipwire_send_held: what the stack sends on that thread meanwhile goes out at the last
// sipwire_send_held, after the caller has released its locks, so the socket write does not keep
// the thread that handles answers waiting on them.
//
// Ids: transactions (tid), dialogs (did), subscriptions (sid), registrations (rid) and calls (cid)
// are positive integers, never reused while the stack runs; 0 means none.
//
// Results: 0 (or an id > 0) is success, -1 (or any other negative value) a failure.
#pragma once

#include "platform/sipwire/qsip.h"

#include <cstdint>
#include <string>

// Event codes of sipwire_event. Every event carries the ids it belongs to and, where there is one,
// a copy of the message that caused it (freed with the event).
enum sipwire_event_type {
    // Registrations (rid): a 2xx answer; any other final answer, or none (message null).
    SIPWIRE_REGISTRATION_SUCCESS = 1,
    SIPWIRE_REGISTRATION_FAILURE = 2,
    // Outgoing calls (cid): 100, 180/183 (did of the early dialog), 2xx (the layer has sent the ACK),
    // final failures by class, and no answer at all.
    SIPWIRE_CALL_PROCEEDING = 8,
    SIPWIRE_CALL_RINGING = 9,
    SIPWIRE_CALL_ANSWERED = 10,
    SIPWIRE_CALL_REDIRECTED = 11,
    SIPWIRE_CALL_REQUESTFAILURE = 12,
    SIPWIRE_CALL_SERVERFAILURE = 13,
    SIPWIRE_CALL_GLOBALFAILURE = 14,
    SIPWIRE_CALL_NOANSWER = 7,
    // Incoming calls (cid, tid of the INVITE): a new INVITE (the layer has answered 100), its ACK,
    // its CANCEL (the layer has answered 200 and 487).
    SIPWIRE_CALL_INVITE = 5,
    SIPWIRE_CALL_ACK = 15,
    SIPWIRE_CALL_CANCELLED = 16,
    // Both directions: a request inside the call's dialog other than BYE and ACK (answer it with
    // sipwire_message_send_response); the peer's BYE (answered 200 by the layer); the call ended.
    SIPWIRE_CALL_MESSAGE_NEW = 17,
    SIPWIRE_CALL_CLOSED = 20,
    SIPWIRE_CALL_RELEASED = 21,
    // A request outside any dialog (OPTIONS, MESSAGE, INFO, a SUBSCRIBE to us ...): answer it.
    SIPWIRE_MESSAGE_NEW = 22,
    // Answers to requests sent with sipwire_message_send_request.
    SIPWIRE_MESSAGE_ANSWERED = 23,
    SIPWIRE_MESSAGE_REQUESTFAILURE = 24,
    // Subscriptions (sid): a final answer to a SUBSCRIBE; a NOTIFY within the subscription (answered
    // 200 by the layer); the SUBSCRIBE had no answer (Timer F); the SUBSCRIBE could not be sent.
    SIPWIRE_SUBSCRIPTION_ANSWERED = 28,
    SIPWIRE_SUBSCRIPTION_NOTIFY = 53,
    SIPWIRE_SUBSCRIPTION_NOANSWER = 76,
    SIPWIRE_SUBSCRIPTION_TRANSPORT_ERROR = 78,
};

struct sipwire_event
{
    int type;               // sipwire_event_type
    qsip_message* message;  // may be null; owned by the event
    int tid;
    int did;
    int sid;
    int rid;
    int cid;
};

// Called for every message to send, with the host and port it goes to. The message is the stack's
// copy for this one send: the callback may add headers (credentials) before printing it. Returns
// 0 when the datagram went out.
typedef int (*sipwire_send_sip_msg_cb)(qsip_message* message, const char* host, int port);

// Milliseconds of a monotonic clock; the stack's timers read it.
typedef uint64_t (*sipwire_clock_cb)();

// The 64-byte local network record: transport ("UDP"), local port as decimal text, local address,
// each zero-terminated within its field.
struct sipwire_local_net_info
{
    char transport[8];
    char port[8];
    char address[48];
};

// Stack.
int sipwire_init();
void sipwire_quit();
// Switches the library log (file "sipwire.log" in directory) on or off. Logged messages never show
// the values of Authorization or Proxy-Authorization headers.
int sipwire_enable_log(int on, const char* directory);
int sipwire_set_callback_send_sip_msg(sipwire_send_sip_msg_cb callback);
// Every request goes to this proxy (host, port as decimal text); an empty host sends requests to
// their Route or request URI.
int sipwire_set_preset_route(const char* host, const char* port);
int sipwire_set_local_net_info(const sipwire_local_net_info* info);
// T1 (500 ms by default) and Timer F, the time a non-INVITE request waits for an answer, and Timer
// B for INVITE (64 * T1 by default); values <= 0 keep the default.
int sipwire_set_timers(int t1_ms, int timer_f_ms);
// The clock of the stack's timers (null: the system's monotonic clock).
void sipwire_set_clock(sipwire_clock_cb clock);
// A datagram received from host:port. -1 when it is not a SIP message (dropped with a log line).
int sipwire_handle_incoming_message(const char* data, size_t length, int flags, const char* host, int port);
// Runs timers and transactions; events are queued for sipwire_event_get.
int sipwire_execute();
// The oldest queued event (null when there is none); freed with sipwire_event_free.
sipwire_event* sipwire_event_get();
void sipwire_event_free(sipwire_event* event);
void sipwire_lock();
void sipwire_unlock();
// Holds what the calling thread's outermost sipwire_unlock would send until as many
// sipwire_send_held calls as sipwire_hold_sends calls have been made (pairs nest); then it goes
// out in order. Messages sent by other threads' unlocks are not held.
void sipwire_hold_sends();
void sipwire_send_held();

// Answers a request received in server transaction tid. build makes the answer (To tag added for
// status > 100); send hands it over (the message passes to the stack).
int sipwire_message_build_response(qsip_message** message, int status, int tid);
// The address (host, port) the request of server transaction tid came from, as the datagram's
// sender, whatever its Via names. -1 for an unknown transaction.
int sipwire_transaction_source(int tid, char* host, size_t size, int* port);
int sipwire_message_send_response(int tid, qsip_message* message);
// A request outside any dialog (OPTIONS, MESSAGE ...): built, then sent; send returns the tid.
int sipwire_message_build_request(qsip_message** message, const char* method, const char* to,
                                  const char* from, const char* route);
int sipwire_message_send_request(qsip_message* message);
// A copy of the request a client transaction sent (null when tid is unknown).
qsip_message* sipwire_transaction_get_request(int tid);

// Client subscriptions.
int sipwire_subscribe_build_initial_subscribe(qsip_message** message, const char* to, const char* from,
                                              int expires, const char* event);
int sipwire_subscribe_send_initial_subscribe(qsip_message* message, int* sid);
int sipwire_subscribe_build_refresh_subscribe(qsip_message** message, int sid, int did, int expires);
int sipwire_subscribe_send_refresh_subscribe(int sid, int did, qsip_message* message);
// The request that transaction tid of the subscription sent, again with a new CSeq and branch,
// for a 4XX answer (423 Min-Expires ...); the Expires header may be edited before it is sent.
int sipwire_build_new_request_for_4XX(int sid, int did, int tid, qsip_message** message);
int sipwire_send_new_request_for_4XX(int sid, int did, int tid, qsip_message* message);
// Forgets a subscription (its dialog with it).
int sipwire_subscribe_remove(int sid);

// Registrations: a REGISTER of from at registrar (a SIP URI); contact null makes one from the local
// network record. build_initial returns the rid; build_register makes the next REGISTER of rid
// (same Call-ID, next CSeq; expires 0 removes the binding).
int sipwire_register_build_initial_register(qsip_message** message, const char* from, const char* registrar,
                                            const char* contact, int expires);
int sipwire_register_build_register(qsip_message** message, int rid, int expires);
int sipwire_register_send_register(int rid, qsip_message* message);
int sipwire_register_remove(int rid);

// Calls. An outgoing INVITE is built, given a body (SDP) by the caller, and sent (returns the cid).
// terminate ends a call in any state: CANCEL before the answer (sent once a provisional answer has
// come), BYE once answered, 603 to an incoming call not yet answered.
int sipwire_call_build_initial_invite(qsip_message** message, const char* to, const char* from,
                                      const char* route, const char* subject);
int sipwire_call_send_initial_invite(qsip_message* message);
// Answers incoming call tid (1xx, 2xx with the caller's body, or a failure).
int sipwire_call_build_answer(int tid, int status, qsip_message** message);
int sipwire_call_send_answer(int tid, int status, qsip_message* message);
// A request within the call's dialog (INFO, ...), built and then sent (returns the tid).
int sipwire_call_build_request(int did, const char* method, qsip_message** message);
int sipwire_call_send_request(int did, qsip_message* message);
int sipwire_call_terminate(int cid, int did);

// The text of a message with the values of Authorization and Proxy-Authorization headers replaced
// by "[redacted]", for logs.
std::string sipwire_redact_credentials(const char* text, size_t length);
