// The slow-down of failed logins that a login server or a stream's login applies: each failure
// counts for the account it named and for the address it came from, and once either has had more
// than kFreeFailures within kForget of each other, the refusal of the next waits: kFirstDelay, twice
// that for each further failure, at most kMaxDelay. A login that succeeds is answered at once and
// forgets its account's failures, so the owner of an account that someone else is guessing at
// still logs in without waiting; a failure of his waits as the others do. What is kept is bounded:
// kMaxEntries names and addresses, each kept as a hash of fixed size (the quietest go first). Every
// operation may be called from any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <mutex>

namespace mirelpeers {

class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 16000;
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;
    static constexpr size_t kMaxEntries = 65536;

    LoginThrottle();
    // The clock in milliseconds (a steady clock when not set); for tests.
    void SetClock(std::function<qint64()> clock) { m_now = std::move(clock); }

    // A failed login naming `account` from `address`: how long its refusal waits, in milliseconds.
    qint64 Failed(const QString& account, const QString& address);
    // A login of `account` succeeded.
    void Succeeded(const QString& account);

private:
    struct Entry
    {
        int failures = 0;
        qint64 last = 0;
    };
    int Count(std::map<QByteArray, Entry>& table, const QString& name, qint64 now);

    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
    std::mutex m_lock;
    std::map<QByteArray, Entry> m_accounts;  // by the hash of the name
    std::map<QByteArray, Entry> m_addresses;
};

}  // namespace mirelpeers
