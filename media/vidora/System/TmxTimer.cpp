/*
 * Hands out up to kSlots timers and calls their owners' OnTime when a delay has run out. SetTimer
 * queues the due time with the slot and its generation, and starts a tick if none is running; the
 * derived server answers StartTick by calling RunTick later. RunTick works off what is due and
 * starts the next tick while anything is queued, otherwise it clears m_running. m_lock guards
 * slots, queues and flags but is not held during OnTime.
 */
#include "media/vidora/System/TmxTimer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxQueue.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <new>

namespace {
// A queued expiry's value: the slot in the low 5 bits, the slot's generation above them.
constexpr uint32_t kSlotBits = 5;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// The 27 bits left above the slot; a generation wraps within them, so it survives the shift in
// SetTimer unchanged.
constexpr uint32_t kGenerationMask = 0xFFFFFFFFu >> kSlotBits;
}  // namespace

TmxClock::~TmxClock() = default;
void TmxClock::AddWaiter(std::mutex*, std::condition_variable*) {}
void TmxClock::RemoveWaiter(std::mutex*, std::condition_variable*) {}

TmxTimer::TmxTimer(TmxTimerServer* server, TmxNotify* owner, int index)
    : m_server(server), m_owner(owner), m_index(index)
{
}

TmxTimer::~TmxTimer() = default;

bool TmxTimer::SetTimer(uint32_t delayMs)
{
    return m_server->SetTimer(m_index, delayMs);
}

uint32_t TmxTimer::GetTime()
{
    return m_server->GetTime();
}

TmxTimerServer::TmxTimerServer() : m_queues{new TmxWeightQueue(0), new TmxWeightQueue(0)} {}

TmxTimerServer::~TmxTimerServer()
{
    delete m_queues[0];
    delete m_queues[1];
}

bool TmxTimerServer::Running() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

// Drops the queued expiries only; the timers keep their slots and can be set again.
void TmxTimerServer::ClearTimers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queues[1]->Clear();
    m_queues[0]->Clear();
}

bool TmxTimerServer::NewTimer(TmxTimer** timer, TmxNotify* owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int slot = 0;
    while (slot < kSlots && m_clients[slot])
        ++slot;
    if (slot == kSlots) {
        TMX_LOG_ERROR("Timer Server Full");
        return false;
    }
    TmxTimer* client = new (std::nothrow) TmxTimer(this, owner, slot);
    if (timer)
        *timer = client;
    if (!client) {
        TMX_LOG_ERROR("New Timer Client Error");
        return false;
    }
    m_clients[slot] = client;
    return true;
}

bool TmxTimerServer::DeleteTimer(TmxTimer** timer)
{
    if (!timer || !*timer)
        return false;
    TmxTimer* client = *timer;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const int slot = client->m_index;
        const auto holds = [&] { return slot >= 0 && slot < kSlots && m_clients[slot] == client; };
        if (!holds()) {
            TMX_LOG_ERROR("Error Timer ID");
            return false;
        }
        // Another thread waits until a running OnTime of this slot has returned. On the tick
        // thread the wait would never end, because m_firingSlot is cleared only after OnTime
        // returns.
        if (std::this_thread::get_id() != m_tickThread)
            m_fired.wait(lock, [&] { return m_firingSlot != slot; });
        // The wait released the lock, so another call may have emptied the slot meanwhile.
        if (!holds()) {
            TMX_LOG_ERROR("Error Timer ID");
            return false;
        }
        m_clients[slot] = nullptr;
        // Expiries still queued for this timer carry the old generation, and RunTick drops them.
        m_generation[slot] = (m_generation[slot] + 1) & kGenerationMask;
    }
    delete client;
    *timer = nullptr;
    return true;
}

bool TmxTimerServer::SetTimer(int index, uint32_t delayMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    TmxTimer* client = index >= 0 && index < kSlots ? m_clients[index] : nullptr;
    if (!client) {
        TMX_LOG_ERROR("Timer ID not exist %d", index);
        return false;
    }
    if (client->m_queue > 1)
        return false;
    const uint32_t due = GetTime() + delayMs;
    // Slot 3 with generation 2 gives 3 | 64 = 67; RunTick gets back 67 & 31 = 3 and 67 >> 5 = 2.
    const uint32_t value = static_cast<uint32_t>(index) | (m_generation[index] << kSlotBits);
    const bool pushed = m_queues[client->m_queue]->Push(due, value, client->m_weight);
    if (pushed && !m_running) {
        m_running = true;
        if (!StartTick(kTickMs)) {
            // The expiry stays queued, and the next SetTimer tries to start the tick again.
            m_running = false;
            TMX_LOG_ERROR("Timer Tick Start Error");
        }
    }
    return pushed;
}

void TmxTimerServer::TickStartFailed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = false;
    TMX_LOG_ERROR("Timer Tick Start Error");
}

void TmxTimerServer::RunTick()
{
    const uint32_t start = GetTime();
    // Queue 1 is worked off first, so queue 0 gets only what is left of the budget.
    for (int queue : {1, 0}) {
        for (;;) {
            const uint32_t now = GetTime();
            // The unsigned difference holds across a wrap of the clock: from 0xFFFFFFFE to 3 is 5
            // ms. The test comes between callbacks, so one long OnTime can overrun the budget.
            if (now - start >= kBudgetMs) {
                // Out of budget: what is still due waits for the next tick.
                if (!StartTick(kTickMs))
                    TickStartFailed();
                return;
            }
            TmxNotify* owner = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                uint32_t due = 0;
                uint32_t value = 0;
                if (!m_queues[queue]->Pop(now, &due, &value))
                    break;
                const uint32_t slot = value & kSlotMask;
                TmxTimer* client = m_clients[slot];
                // An empty slot, or one a newer client has taken since, drops the expiry.
                if (!client || m_generation[slot] != (value >> kSlotBits))
                    continue;
                // Copied under the lock and called after it is released, so that OnTime can itself
                // set or delete timers.
                owner = client->m_owner;
                m_firingSlot = static_cast<int>(slot);
                m_tickThread = std::this_thread::get_id();
            }
            if (owner)
                owner->OnTime();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_firingSlot = -1;
            }
            m_fired.notify_all();
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Checked under the lock that SetTimer pushes under: a new expiry is either seen here or
        // finds m_running false and starts a tick.
        if (m_queues[0]->IsEmpty() && m_queues[1]->IsEmpty()) {
            m_running = false;
            return;
        }
    }
    if (!StartTick(kTickMs))
        TickStartFailed();
}
