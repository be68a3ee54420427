// A SIP registrar for the local operator: REGISTER requests over UDP on 127.0.0.1, answered with
// an MD5 digest challenge (a fresh nonce for every challenge, each nonce good for one answer within
// kNonceLifetime), a 403 for wrong credentials, and a 200 that binds (Expires > 0) or removes
// (Expires 0) the contact in a location table whose bindings expire. Other requests get 405.
// Messages are parsed with libosip2's parser.
//
// A nonce carries the time it was issued and a keyed hash of it (the key is the registrar's own,
// made at its start), so issuing one keeps nothing: however many challenges strangers ask for, no
// other client's challenge goes stale. Only nonces that were answered are kept, until they expire,
// so that none is taken twice.
#pragma once

#include <osipparser2/osip_parser.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace mirelpeers {

class SipProxy;

class SipRegistrar
{
public:
    // The password of a user (the user part of the address of record); false for an unknown user.
    using PasswordLookup = std::function<bool(const std::string& user, std::string* password)>;
    // A line about every refusal and binding change.
    using LogSink = std::function<void(const std::string& line)>;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long a challenge may be answered.
    static constexpr std::chrono::seconds kNonceLifetime{300};
    // The answered nonces kept at most (the oldest go first past it).
    static constexpr size_t kMaxAnswered = 65536;

    SipRegistrar();
    ~SipRegistrar();
    SipRegistrar(const SipRegistrar&) = delete;
    SipRegistrar& operator=(const SipRegistrar&) = delete;

    void SetRealm(const std::string& realm) { m_realm = realm; }
    void SetPasswords(PasswordLookup lookup) { m_passwords = std::move(lookup); }
    void SetLog(LogSink log) { m_log = std::move(log); }
    // The clock of nonces and bindings (the steady clock when not set); for tests.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Listens on 127.0.0.1:port (0 for an ephemeral port); false when the port cannot be bound.
    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return m_port; }

    // Whether the user is an account of ours.
    bool Known(const std::string& user);
    // Forwards every datagram but REGISTER requests to `proxy` (null: the registrar answers 405).
    void SetProxy(SipProxy* proxy) { m_proxy = proxy; }

    // The contacts bound to the user now (expired bindings left out).
    std::vector<std::string> Contacts(const std::string& user);
    // The answer to one datagram (empty when none is due); public for the fuzz and unit tests.
    std::string Handle(const std::string& datagram);

    // What a request's credentials prove for `user`, the digest taken over `method`: none given, a
    // nonce not ours, expired or used before (it is used up by this check, right or wrong), wrong
    // credentials, or good ones.
    enum class Verdict { None, Stale, Wrong, Good };
    Verdict Check(osip_authorization_t* credentials, const std::string& method, const std::string& user);
    // The value of a digest challenge with a fresh nonce.
    std::string Challenge(bool stale);

private:
    struct Binding
    {
        std::string contact;
        std::chrono::steady_clock::time_point expires;
    };

    void Run();
    std::chrono::steady_clock::time_point Now() const;
    std::string NewNonce();
    // Takes an answered nonce: true when this registrar issued it, it has not expired and it was
    // not answered before (it is then used up).
    bool TakeNonce(const std::string& nonce);
    void Log(const std::string& line);

    std::string m_realm = "mirel.test";
    PasswordLookup m_passwords;
    LogSink m_log;
    SipProxy* m_proxy = nullptr;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::thread m_thread;
    Clock m_clock;
    std::string m_key;  // of the nonces' hash
    std::mutex m_lock;
    // The answered nonces that have not expired, and when each expires, in the order answered.
    std::set<std::string> m_answered;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> m_answeredOrder;
    std::map<std::string, std::vector<Binding>> m_bindings;
};

}  // namespace mirelpeers
