// The stack's inner state (one per process), shared by the files of the library; not installed for
// callers, who use sipwire.h.
#pragma once

#include "platform/sipwire/SipStackInternal.h"
#include "platform/sipwire/sipwire.h"

#include <osip2/osip.h>
#include <osip2/osip_dialog.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sipwire_internal {

enum class Owner { None, Register, Subscribe, Invite, Cancel, Bye, InDialog, Message, Server };

// What a transaction belongs to; the transaction's your_instance.
struct TxContext
{
    int tid = 0;
    Owner owner = Owner::None;
    int sid = 0, rid = 0, cid = 0, did = 0;
    bool finalReported = false;
    bool resent = false;  // made by ResendRequest (credentials answered once)
    int events = 0;       // events naming this transaction not yet freed (eventsOut)
    std::string toTag;    // server transactions: the tag of our answers
    // Server transactions: the address the request's datagram came from (not what its Via says).
    std::string sourceHost;
    int sourcePort = 0;
};

struct Dialog
{
    int did = 0;
    osip_dialog_t* d = nullptr;
    int sid = 0;
    int cid = 0;
};

struct Subscription
{
    int sid = 0;
    std::string event;
    std::string callId;
    std::string fromTag;
    int did = 0;
    int cseq = 1;
    // The last request sent: the request of transaction lastTid while that lives, then
    // lastRequest, which takes it over when the transaction ends (no copy per request).
    int lastTid = 0;
    qsip_message* lastRequest = nullptr;
};

struct Registration
{
    int rid = 0;
    std::string from, registrar, contact, callId, fromTag;
    int cseq = 0;
};

struct Call
{
    int cid = 0;
    bool outgoing = true;
    int inviteTid = 0;
    int did = 0;
    int cseq = 1;
    bool provisional = false;  // a 1xx came (outgoing) or was sent (incoming)
    bool answered = false;     // a final answer came or was sent
    bool cancelPending = false;
    std::string localTag;            // incoming: the To tag of our answers
    qsip_message* invite = nullptr;  // outgoing: the INVITE sent (for CANCEL); incoming: received
    qsip_message* ack = nullptr;     // the ACK sent for the 2xx (sent again on a repeated 2xx)
    qsip_message* answer = nullptr;  // incoming: the 2xx libosip2 repeats until the ACK (owned here)
    std::string ackHost;
    int ackPort = 0;
};

struct Outgoing
{
    qsip_message* message;
    std::string host;
    int port;
    int tid;
    int sid;
};

// The messages one thread's unlocks did not send while it held its sends (sipwire_hold_sends).
struct HeldSends
{
    int depth = 0;
    std::vector<Outgoing> messages;
    ~HeldSends()
    {
        for (Outgoing& out : messages)
            qsip_message_free(out.message);
    }
};

struct Stack
{
    Stack();
    ~Stack();

    std::recursive_mutex mu;
    int depth = 0;
    // The transactions given an event since the machines last ran, and whether every transaction
    // may hold one (the timers ran): the outermost unlock runs only those, so that an unlock does
    // not walk the thousands of transactions that wait for their end timers.
    std::vector<osip_transaction_t*> touched;
    bool walkAll = false;
    // Transactions by the branch of their request's top Via, for those whose branch has the
    // RFC 3261 magic cookie: a request or an answer is matched against the few of its branch
    // instead of all (completed ones wait seconds for their end timers, thousands under load).
    std::multimap<std::string, osip_transaction_t*> byBranch;
    // The live transactions by tid: those in the machines' lists and the completed ones below.
    std::map<int, osip_transaction_t*> byTid;
    // Non-INVITE transactions that have completed (a client one has its final answer, a server
    // one has sent it), taken out of libosip2's lists at once, by the time their end timer (K or
    // J) runs out. They wait only to absorb repeats: a repeated answer to a client one is dropped
    // by its machine, a repeated request to a server one gets the last answer again; both still
    // find them through the branch index. Out of the lists, the thousands that wait under load
    // no longer make every append, removal and timer pass of libosip2 walk them.
    std::multimap<uint64_t, osip_transaction_t*> completed;
    std::unordered_map<osip_transaction_t*, std::multimap<uint64_t, osip_transaction_t*>::iterator>
        completedAt;
    // The events queued or handed out whose tid names a live transaction, until they are freed: a
    // completed client non-INVITE transaction is kept while its answer's event may still ask for
    // it (credentials, a 423 retry) and ends once the last of them is freed. Its end timer K
    // would only absorb repeats of the answer, and a repeated answer that finds no transaction is
    // dropped just the same; ended early, its memory (libosip2 makes 15 KB per transaction)
    // serves the next one instead of thousands waiting seconds under load.
    std::unordered_set<const sipwire_event*> eventsOut;
    osip_t* osip = nullptr;
    sipwire_send_sip_msg_cb sendCallback = nullptr;
    std::string routeHost;
    int routePort = 0;
    std::string transport = "UDP";
    std::string localAddress = "127.0.0.1";
    int localPort = 5060;
    int t1 = 500;
    int timerF = 32000;
    int timerB = 32000;
    int nextId = 1;

    std::deque<sipwire_event*> events;
    std::vector<Outgoing> outbox;
    std::vector<osip_transaction_t*> garbage;
    std::map<int, Dialog> dialogs;
    // The dialogs by Call-ID: an in-dialog request is matched against those of its Call-ID only.
    std::multimap<std::string, int> dialogsByCallId;
    std::map<int, Subscription> subscriptions;
    std::map<int, Registration> registrations;
    // The Call-ID and last CSeq of each address of record at each registrar ("from\nregistrar")
    // whose registrations were removed: a later registration of the same pair goes on in them, as a
    // UA keeps one Call-ID towards a registrar, so the registrar can order the requests.
    std::map<std::string, std::pair<std::string, int>> registerCallIds;
    std::map<int, Call> calls;

    void Lock();
    void Unlock();
    // Hands messages taken from the outbox to the send callback (with the lock released); a
    // SUBSCRIBE that did not go out is reported once.
    void Flush(std::vector<Outgoing>& toSend, sipwire_send_sip_msg_cb callback);
    void RunMachines();
    // Takes tr out of libosip2's lists into `completed` when it is a completed non-INVITE one.
    void RetireIfCompleted(osip_transaction_t* tr);
    // Ends the completed transactions whose end timer has run out, as the timer would.
    void EndCompleted();
    // A completed client non-INVITE transaction that no event names any more ends at once.
    void EndIfAnswered(osip_transaction_t* tr);
    // event (from the queue) is freed: its transaction may end.
    void ForgetEvent(const sipwire_event* event);
    // Ends tr as libosip2's kill callback does: a client one without a final answer reports its
    // time-out, and tr is freed after the machines' run.
    void EndTransaction(osip_transaction_t* tr);
    void FreeGarbage();
    // tid carries the subscription's newest request; the one kept before is forgotten.
    void SetLastRequest(Subscription& sub, int tid);
    // The subscription's last request sent, or null.
    const qsip_message* LastRequest(const Subscription& sub);
    void QueueSend(osip_message_t* message, const std::string& host, int port, int tid, int sid);
    void Queue(int type, const osip_message_t* message, int tid, int did, int sid, int rid, int cid);

    osip_transaction_t* FindTransaction(int tid);
    // The transaction (in list: IST, NIST, ICT or NICT) that the incoming message of ev belongs to.
    osip_transaction_t* FindTransactionOf(osip_list_t* list, osip_event_t* ev);
    // A new transaction into the indexes; an ended one out of them.
    void IndexTransaction(osip_transaction_t* tr);
    void UnindexTransaction(osip_transaction_t* tr);
    // Queues ev (taken) for tr and notes tr for the next run of the machines.
    void AddEvent(osip_transaction_t* tr, osip_event_t* ev);
    // The first transaction of the four machines for which match is true, or null. Walks each list
    // with an iterator: indexing a libosip2 list walks it from its head every time.
    template <typename Match>
    osip_transaction_t* FirstTransaction(Match match)
    {
        osip_list_t* lists[] = {&osip->osip_ict_transactions, &osip->osip_ist_transactions,
                                &osip->osip_nict_transactions, &osip->osip_nist_transactions};
        for (osip_list_t* list : lists) {
            osip_list_iterator_t it;
            for (void* item = osip_list_get_first(list, &it); item; item = osip_list_get_next(&it)) {
                auto* tr = static_cast<osip_transaction_t*>(item);
                if (match(tr))
                    return tr;
            }
        }
        return nullptr;
    }
    void ApplyTimers(osip_transaction_t* tr);
    // Starts a client transaction for request (taken); returns its tid or -1.
    int StartClientTransaction(osip_message_t* request, const TxContext& context);
    // Hands response (taken) to server transaction tid.
    int SendInServer(int tid, osip_message_t* response);

    std::string LocalHostPort() const;
    std::string ContactFor(const osip_from_t* from) const;
    bool AddVia(osip_message_t* message);
    void NewBranch(osip_message_t* message);
    osip_message_t* NewRequest(const char* method, const char* requestUri, const char* from, const char* to,
                               const std::string& callId, int cseq, const std::string& fromTag);
    // A request in dialog; cseq <= 0 takes the dialog's next CSeq.
    osip_message_t* NewInDialogRequest(Dialog& dialog, const char* method, int cseq);
    osip_message_t* NewResponse(const osip_message_t* request, int status, const std::string& toTag);

    int AddDialog(osip_dialog_t* d, int sid, int cid);
    void RemoveDialog(int did);
    Dialog* DialogOf(int did);
    Dialog* DialogForRequest(osip_message_t* request);

    // Incoming traffic and the machines' callbacks (SipEvents.cpp).
    int HandleIncoming(const char* data, size_t length, const char* host, int port);
    void OnClientAnswer(osip_transaction_t* tr, osip_message_t* answer);
    void OnClientTimeout(osip_transaction_t* tr);
    void OnServerRequest(osip_transaction_t* tr, osip_message_t* request);
    void SendCancel(Call& call);
    void SendAckFor(Call& call, osip_message_t* answer);
    void EndCall(int cid);
};

Stack* TheStack();
// The calling thread's held sends.
HeldSends& Held();
Stack* StartStack();
void StopStack();
void InstallCallbacks(osip_t* osip);
uint64_t NowMs();
void SetClock(sipwire_clock_cb clock);
int EnableLog(bool on, const char* directory);
void LogMessage(const char* what, const qsip_message* message);
TxContext* Ctx(osip_transaction_t* tr);
void SetCSeq(osip_message_t* message, int number, const char* method);
int CSeqNumber(const osip_message_t* message);

// Runs body with the stack locked; -1 when the stack is not running.
template <typename F>
auto Locked(F body) -> decltype(body(*TheStack()))
{
    Stack* s = TheStack();
    if (!s)
        return -1;
    s->Lock();
    auto result = body(*s);
    s->Unlock();
    return result;
}

}  // namespace sipwire_internal
