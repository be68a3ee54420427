// Signals and slots. A signal keeps a list of (receiver, member function) connections; emitting
// calls them synchronously on the emitting thread in connection order. A receiver derives from
// has_slots, which ends all its connections when it is destroyed, so no signal ever calls into a
// dead object. Connections made or dropped while a signal is being emitted take effect for the next
// emission, except that a dropped connection is never called.
//
// `signal` is single-threaded. `locked_signal` may be emitted on one thread while another connects,
// disconnects or destroys a receiver: it holds its own recursive lock across each emission and each
// change of its connection list, so ending a receiver's connections waits for an emission in
// progress and the receiver is never called afterwards. A receiver that may be destroyed while
// another thread emits to it calls disconnect_all() first in its own destructor: has_slots' destructor
// runs only after the receiver's own parts are gone. The receiver side (has_slots) is not locked: the
// connections of one receiver are made and ended on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Qt defines `emit` as an empty macro; the member below keeps its name in either world (code that
// sees Qt's macro calls the signal as a function instead).
#pragma push_macro("emit")
#undef emit

namespace sigslot {

class has_slots;

class _signal_base
{
public:
    virtual ~_signal_base() = default;
    virtual void slot_disconnect(has_slots* slot) = 0;
};

class has_slots
{
public:
    has_slots() = default;
    // A copy is a new receiver without connections.
    has_slots(const has_slots&) : m_senders() {}
    has_slots& operator=(const has_slots&) { return *this; }
    virtual ~has_slots() { disconnect_all(); }

    void signal_connect(_signal_base* sender) { m_senders.insert(sender); }
    void signal_disconnect(_signal_base* sender) { m_senders.erase(sender); }
    void disconnect_all()
    {
        std::set<_signal_base*> senders;
        senders.swap(m_senders);
        for (_signal_base* sender : senders)
            sender->slot_disconnect(this);
    }

private:
    std::set<_signal_base*> m_senders;
};

// Lock policies: none, or one recursive mutex shared with every emission in progress (an emission
// keeps it alive when a slot destroys the signal).
struct single_threaded
{
    void lock() {}
    void unlock() {}
};

struct multi_threaded_local
{
    void lock() { m_mutex->lock(); }
    void unlock() { m_mutex->unlock(); }

private:
    std::shared_ptr<std::recursive_mutex> m_mutex = std::make_shared<std::recursive_mutex>();
};

template <class Policy, class... Args>
class basic_signal : public _signal_base
{
    struct Guard
    {
        explicit Guard(Policy& policy) : m_policy(policy) { m_policy.lock(); }
        ~Guard() { m_policy.unlock(); }
        Policy& m_policy;
    };

public:
    basic_signal() = default;
    basic_signal(const basic_signal& other) : _signal_base()
    {
        Guard guard(const_cast<basic_signal&>(other).m_policy);
        for (const Connection& c : other.m_connections) {
            m_connections.push_back({c.dest, c.call, m_nextId++});
            c.dest->signal_connect(this);
        }
    }
    basic_signal& operator=(const basic_signal&) = delete;
    ~basic_signal() override
    {
        Guard guard(m_policy);
        disconnect_all();
        if (m_destroyed)
            *m_destroyed = true;
    }

    // Connects a member function of a receiver; its parameters must accept the signal's values.
    template <class Dest, class... SlotArgs>
    void connect(Dest* dest, void (Dest::*method)(SlotArgs...))
    {
        has_slots* receiver = dest;
        Guard guard(m_policy);
        m_connections.push_back(
            {receiver, [dest, method](Args... args) { (dest->*method)(args...); }, m_nextId++});
        receiver->signal_connect(this);
    }

    // Drops every connection to this receiver.
    void disconnect(has_slots* dest)
    {
        Guard guard(m_policy);
        bool found = false;
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->dest == dest) {
                it = m_connections.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        if (found)
            dest->signal_disconnect(this);
    }

    void disconnect_all()
    {
        Guard guard(m_policy);
        std::list<Connection> connections;
        connections.swap(m_connections);
        for (const Connection& c : connections)
            c.dest->signal_disconnect(this);
    }

    bool is_empty() const
    {
        Guard guard(const_cast<basic_signal*>(this)->m_policy);
        return m_connections.empty();
    }

    void emit(Args... args)
    {
        // Slots may connect, disconnect or even destroy this signal's owner while it emits; the
        // copy of the policy keeps a shared lock alive until the end.
        Policy policy = m_policy;
        Guard guard(policy);
        std::vector<uint64_t> ids;
        ids.reserve(m_connections.size());
        for (const Connection& c : m_connections)
            ids.push_back(c.id);
        bool destroyed = false;
        bool* outer = m_destroyed;
        m_destroyed = &destroyed;
        for (uint64_t id : ids) {
            std::function<void(Args...)> call;
            for (const Connection& c : m_connections) {
                if (c.id == id) {
                    call = c.call;
                    break;
                }
            }
            if (!call)
                continue;
            call(args...);
            if (destroyed) {
                if (outer)
                    *outer = true;
                return;
            }
        }
        m_destroyed = outer;
    }
    void operator()(Args... args) { emit(args...); }

    void slot_disconnect(has_slots* slot) override
    {
        Guard guard(m_policy);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->dest == slot)
                it = m_connections.erase(it);
            else
                ++it;
        }
    }

private:
    struct Connection
    {
        has_slots* dest;
        std::function<void(Args...)> call;
        uint64_t id;
    };
    std::list<Connection> m_connections;
    uint64_t m_nextId = 1;
    bool* m_destroyed = nullptr;
    Policy m_policy;
};

template <class... Args>
class signal : public basic_signal<single_threaded, Args...>
{
};

template <class... Args>
class locked_signal : public basic_signal<multi_threaded_local, Args...>
{
};

// Fixed-arity names; the trailing parameter only keeps the usual spelling `signal0<>` valid.
template <class = void>
using signal0 = signal<>;
template <class A1, class = void>
using signal1 = signal<A1>;
template <class A1, class A2, class = void>
using signal2 = signal<A1, A2>;
template <class A1, class A2, class A3, class = void>
using signal3 = signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4, class = void>
using signal4 = signal<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5, class = void>
using signal5 = signal<A1, A2, A3, A4, A5>;

template <class = void>
using locked_signal0 = locked_signal<>;
template <class A1, class = void>
using locked_signal1 = locked_signal<A1>;
template <class A1, class A2, class = void>
using locked_signal2 = locked_signal<A1, A2>;
template <class A1, class A2, class A3, class = void>
using locked_signal3 = locked_signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4, class = void>
using locked_signal4 = locked_signal<A1, A2, A3, A4>;

}  // namespace sigslot

#pragma pop_macro("emit")
