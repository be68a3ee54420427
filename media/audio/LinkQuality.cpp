/*
 * Turns RTCP reports into a loss, a delay and a level from 1 to 5. LinkJudge::turn converts the
 * report units, stores the values in a ring of three turns and passes the worst of them to
 * linkLevel. The judge keeps state between calls, so each link needs its own, called once per
 * turn.
 */
#include "media/audio/LinkQuality.h"

#include <algorithm>

namespace audio {

int linkLevel(float loss, float delay)
{
    int level;
    if (loss <= 2)
        level = 5;
    else if (loss <= 8)
        level = 4;
    else if (loss <= 15)
        level = 3;
    else if (loss <= 25)
        level = 2;
    else
        level = 1;  // heavier loss than 25 %, up to total loss, is the worst link
    // Loss sets the base and delay lowers it, never below 1: 5 % loss gives 4, and 1500 ms takes
    // it to 2.
    if (delay > 2000)
        level = level >= 4 ? level - 3 : 1;
    else if (delay > 1400)
        level = level >= 3 ? level - 2 : 1;
    else if (delay > 800)
        level = level >= 2 ? level - 1 : level;
    return level;
}

LinkTurn LinkJudge::turn(const TS_RTCPReport reports[3])
{
    LinkTurn t;
    const uint8_t lost = std::max(reports[0].fraction_lost, reports[2].fraction_lost);
    // The engine answers the round trip in the peer's report about our stream ([1]).
    const uint32_t roundTrip =
        std::max({reports[0].round_trip, reports[1].round_trip, reports[2].round_trip});
    // The lost fraction counts in 256ths: 64 is 25 %.
    float loss = lost * 100.0f / 256.0f;
    // Round trips count in 65536ths of a second: 32768 is 500 ms.
    float delay = static_cast<float>(roundTrip) * 1000.0f / 65536.0f;
    t.loss = loss;
    m_loss[m_index] = loss;
    m_delay[m_index] = delay;
    m_index = (m_index + 1) % 3;
    // The first three turns are judged on their own values; from the fourth on, one bad turn holds
    // the level down until it leaves the ring.
    if (m_warmUp) {
        if (m_index == 0)
            m_warmUp = false;
    } else {
        loss = std::max({m_loss[0], m_loss[1], m_loss[2]});
        delay = std::max({m_delay[0], m_delay[1], m_delay[2]});
    }
    t.judgedLoss = loss;
    t.judgedDelay = delay;
    t.level = linkLevel(loss, delay);
    t.stats[0] = static_cast<int32_t>(loss);
    t.stats[1] = static_cast<int32_t>(delay);
    // Eight timestamp ticks make a millisecond at 8 kHz, so a jitter of 160 is 20 ms.
    t.stats[2] = static_cast<int32_t>(std::max(reports[0].jitter, reports[2].jitter) / 8);
    return t;
}

}  // namespace audio
