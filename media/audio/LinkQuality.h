// The judgement of a channel's link once a second: loss and delay from the engine's RTCP reports,
// kept over the last three turns, turned into a quality level 1 (worst) to 5 (best).
#pragma once

#include "platform/voxcore/voxcore.h"

#include <cstdint>

namespace audio {

// Level from the loss in percent, then lowered for the delay in milliseconds.
int linkLevel(float lossPercent, float delayMs);

struct LinkTurn
{
    float loss = 0;  // this turn's loss in percent (event 5)
    float judgedLoss = 0;
    float judgedDelay = 0;
    int level = 5;          // event 20
    int32_t stats[3] = {};  // event 21: loss %, delay ms, jitter ms
};

class LinkJudge
{
public:
    // One turn from the reports of the participant: loss and jitter are the larger of [0] (how we
    // receive) and [2] (its sender report), the delay the largest round trip of the three.
    LinkTurn turn(const TS_RTCPReport reports[3]);

private:
    float m_loss[3] = {};
    float m_delay[3] = {};
    int m_index = 0;
    bool m_warmUp = true;
};

}  // namespace audio
