// The local operator's SIP proxy beside its registrar: it forwards INVITE, ACK, BYE, CANCEL and
// their answers between registered accounts, statelessly. A request for an account of the domain
// goes to the account's registered contact (404 for an unknown account, 480 for one without a
// binding); an in-dialog request goes where its request URI points. Each forwarded request gets
// our Via on top (its branch derived from the one below, so a CANCEL follows its INVITE) and an
// INVITE our Record-Route, so the requests of the dialog pass here too; an answer loses our Via
// and goes to the address of the next one. Other requests get 405, answers not carrying our Via
// are dropped.
//
// Only the calls of accounts pass: a new INVITE is answered 407 until it carries the caller's digest
// (the registrar's nonces and passwords), its From must be that account at our domain, it goes only
// to a registered binding, and we assert the caller's identity to the called side (any
// P-Asserted-Identity it brought is dropped, its credentials are not passed on). Each INVITE let
// through opens a dialog record: the addresses of both sides. Every other request (ACK, BYE,
// CANCEL, a request within a dialog) and every answer must name such a dialog, come from one of its
// sides and go to the other; the requests that cannot carry credentials (ACK, CANCEL) are held to
// the same addresses. The records are bounded in all and per account and end a while after the
// dialog's BYE or refusal, or after a day unused.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mirelpeers {

class SipRegistrar;

class SipProxy
{
public:
    struct Datagram
    {
        std::string text;
        std::string host;
        uint16_t port = 0;
    };
    using LogSink = std::function<void(const std::string& line)>;

    // Uses `registrar`'s accounts and location table; our address is 127.0.0.1 at the registrar's
    // port unless SetAddress says otherwise.
    explicit SipProxy(SipRegistrar* registrar) : m_registrar(registrar) {}
    void SetAddress(const std::string& host, uint16_t port)
    {
        m_host = host;
        m_port = port;
    }
    void SetDomain(const std::string& domain) { m_domain = domain; }
    void SetLog(LogSink log) { m_log = std::move(log); }

    // What to send for one received datagram (from `fromHost`:`fromPort`): forwarded messages and
    // our own answers. Empty when nothing is due.
    std::vector<Datagram> Route(const std::string& datagram, const std::string& fromHost, uint16_t fromPort);

    // The dialogs kept at most in all and for one calling account (the oldest go first past
    // either), how long one is kept unused, and how long after its end (for retransmissions).
    static constexpr size_t kMaxDialogs = 4096;
    static constexpr size_t kMaxDialogsPerAccount = 16;
    static constexpr std::chrono::hours kDialogIdle{24};
    static constexpr std::chrono::seconds kDialogLinger{64};
    size_t DialogCount() const { return m_dialogs.size(); }

private:
    struct Address
    {
        std::string host;
        uint16_t port = 0;
        bool operator==(const Address& other) const { return port == other.port && host == other.host; }
    };
    struct Dialog
    {
        std::string caller;
        std::string fromTag;
        Address callerSource;
        Address callerContact;
        Address callee;
        std::chrono::steady_clock::time_point until;
        std::chrono::steady_clock::time_point opened;
    };

    void Log(const std::string& line);
    // Drops ended dialogs and, past the bounds, the oldest of all or of `caller`.
    void Prune(const std::string& caller);
    // The dialog a request or answer names when it comes from one of its sides and `to` is the other
    // side; null otherwise.
    Dialog* DialogBetween(const std::string& callId, const std::string& tag1, const std::string& tag2,
                          const Address& from, const Address& to);

    SipRegistrar* m_registrar;
    std::string m_host = "127.0.0.1";
    uint16_t m_port = 0;
    std::string m_domain = "mirel.test";
    LogSink m_log;
    std::map<std::string, Dialog> m_dialogs;  // by Call-ID
};

}  // namespace mirelpeers
