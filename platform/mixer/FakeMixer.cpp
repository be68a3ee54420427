/*
 * Answers the mixer calls from a scripted list of cards instead of hardware. Every function works
 * on one process-wide state under its lock, so a test can set cards, let other code use the mixer,
 * then look at the calls and at the cards as changed. Calls with a bad index or a null output are
 * recorded too, because recording comes before the checks. Closing a null mixer leaves no trace.
 */
#include "platform/mixer/FakeMixer.h"
#include "platform/mixer/Mixer.h"

#include <algorithm>
#include <mutex>

namespace mixer {

struct Mixer
{
    // Position in the scripted list, not a pointer, so setCards may replace the list while a mixer
    // is open; later calls then see the new card at that position.
    int card = -1;
};
}  // namespace mixer

namespace {

struct State
{
    std::mutex lock;
    std::vector<mixerfake::Card> cards;
    std::vector<std::string> calls;
    int open = 0;
};

State& state()
{
    // Created on first use, so it is ready even for callers that run during static initialisation.
    static State s;
    return s;
}

using Guard = std::lock_guard<std::mutex>;

}  // namespace

namespace mixerfake {

void reset()
{
    State& s = state();
    Guard g(s.lock);
    s.cards.clear();
    s.calls.clear();
    s.open = 0;
}

void setCards(const std::vector<Card>& cards)
{
    // The recorded calls and the count of open mixers are kept; only reset clears those.
    State& s = state();
    Guard g(s.lock);
    s.cards = cards;
}

std::vector<Card> cards()
{
    State& s = state();
    Guard g(s.lock);
    return s.cards;
}

std::vector<std::string> calls()
{
    State& s = state();
    Guard g(s.lock);
    return s.calls;
}

int openMixers()
{
    State& s = state();
    Guard g(s.lock);
    return s.open;
}

}  // namespace mixerfake

namespace mixer {

namespace {

// The caller must hold the lock, and use the pointer only while holding it, since setCards and
// reset can invalidate it. Null covers both a null mixer and a position that the current list no
// longer has.
mixerfake::Card* cardOf(State& s, Mixer* m)
{
    return m && m->card >= 0 && static_cast<size_t>(m->card) < s.cards.size()
               ? &s.cards[static_cast<size_t>(m->card)]
               : nullptr;
}

}  // namespace

int findCard(bool playback, int index, int* card)
{
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back("findCard(" + std::to_string(playback ? 1 : 0) + "," + std::to_string(index) + ")");
    // The direction is recorded but not used for the choice: each scripted card both plays and
    // records, so device n is card n.
    if (!card || index < 0 || static_cast<size_t>(index) >= s.cards.size())
        return kNoCard;
    *card = index;
    return kOk;
}

Mixer* openMixer(int card, std::string* error)
{
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back("open(" + std::to_string(card) + ")");
    if (card < 0 || static_cast<size_t>(card) >= s.cards.size()) {
        if (error)
            *error = "no such card";
        return nullptr;
    }
    ++s.open;
    return new Mixer{card};
}

void closeMixer(Mixer* m)
{
    if (!m)
        return;
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back("close(" + std::to_string(m->card) + ")");
    --s.open;
    delete m;
}

int playerVolume(Mixer* m, int* percent)
{
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back("playerVolume");
    mixerfake::Card* c = cardOf(s, m);
    if (!c || !percent)
        return kFailed;
    // Master goes before wave, as in the ALSA version. An empty channel list stands for a control
    // that cannot be read and gives kFailed, whereas {30, 70} gives 70.
    const std::vector<int>* values = c->master ? &c->masterPercent : c->wave ? &c->wavePercent : nullptr;
    if (!values)
        return kNoControl;
    if (values->empty())
        return kFailed;
    *percent = *std::max_element(values->begin(), values->end());
    return kOk;
}

int recorderBoost(Mixer* m, bool* on)
{
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back("recorderBoost");
    mixerfake::Card* c = cardOf(s, m);
    if (!c || !on)
        return kFailed;
    if (c->boost < 0)
        return kNoControl;
    *on = c->boost != 0;
    return kOk;
}

int setRecorderBoost(Mixer* m, bool on)
{
    State& s = state();
    Guard g(s.lock);
    s.calls.push_back(std::string("setRecorderBoost(") + (on ? "1" : "0") + ")");
    mixerfake::Card* c = cardOf(s, m);
    if (!c)
        return kFailed;
    if (c->boost < 0)
        return kNoControl;
    // Written into the scripted card itself, so both recorderBoost and cards() show the new state.
    c->boost = on ? 1 : 0;
    return kOk;
}

}  // namespace mixer
