// The channel's reports to its callback: the gain-and-level poll of the control thread and the
// network thread's link judgement once a second.
#include "media/audio/AudioLibrary.h"
#include "media/audio/LinkQuality.h"

namespace audio {

namespace {

// Full scale 65535 becomes 100. Adding 0.5 before the cast rounds to the nearest whole number, so
// 32768 gives 50.
int32_t percent(uint32_t value)
{
    return static_cast<int32_t>(value / 655.35 + 0.5);
}

}  // namespace

void pollGainsAndLevels(Channel& c)
{
    if (!c.callback)
        return;
    Library& l = library();
    uint16_t gain = 0;
    // The exchange runs only after a successful read, so a failed read leaves the stored gain as
    // it was. Comparing and storing in one step reports a change once. The levels below have no
    // such memory and are sent on every poll.
    if (TSVoice_GetAudioParams(ts_apm_system_mic_gain, &gain) == TS_OK && gain != l.micGain.exchange(gain)) {
        int32_t p = percent(gain);
        c.event(MMA_SYSTEM_MIC_GAIN, &p);
    }
    if (TSVoice_GetAudioParams(ts_apm_system_speaker_gain, &gain) == TS_OK &&
        gain != l.speakerGain.exchange(gain)) {
        int32_t p = percent(gain);
        c.event(MMA_SYSTEM_SPEAKER_GAIN, &p);
    }
    uint32_t level = 0;
    if (TSVoice_GetMicLevel(&level) == TS_OK) {
        int32_t p = percent(level);
        c.event(MMA_MIC_LEVEL, &p);
    }
    if (TSVoice_GetSpeakerLevel(&level) == TS_OK) {
        int32_t p = percent(level);
        c.event(MMA_SPEAKER_LEVEL, &p);
    }
}

void networkThread(Channel* c)
{
    MMA_TRACE("---NetThreadProc(%p,%p)", static_cast<void*>(c), reinterpret_cast<void*>(c->callback));
    if (!c->callback)
        return;
    c->silence = 0;
    // The judge lives as long as this thread, so its history of turns starts empty with each run.
    LinkJudge judge;
    while (c->sleep(1000)) {
        // Read once per turn, so the branch and the level come from the same number even if the
        // field changes meanwhile.
        const int32_t silence = c->silence;
        if (c->receiveEnabled && silence > 0) {
            if (silence < 5) {
                float loss = silence * 0.2f;
                // One to four silent turns give levels 4 down to 1; from five on, the link counts
                // as having no media.
                int32_t level = 5 - silence;
                c->event(MMA_PACKET_LOSS, &loss);
                c->event(MMA_LINK_QUALITY, &level);
            } else {
                float loss = 100.0f;
                int32_t zero = 0;
                c->event(MMA_PACKET_LOSS, &loss);
                c->event(MMA_NO_MEDIA, &zero);
            }
            continue;
        }
        int32_t count = 0;
        // Without a participant there is nothing to judge. A receiving channel reports missing
        // media, a send-only one a missing peer report, and a channel doing neither stays quiet.
        if (TSVoice_GetParticipantCount(c->engineChannel, &count) != TS_OK || count <= 0) {
            int32_t zero = 0;
            if (c->receiveEnabled)
                c->event(MMA_NO_MEDIA, &zero);
            else if (c->sendEnabled)
                c->event(MMA_NO_PEER_REPORT, &zero);
            continue;
        }
        TS_RTCPReport reports[3] = {};
        int32_t r = TS_OK;
        for (int32_t i = 0; i < count; ++i) {
            uint32_t ssrc = 0;
            r = TSVoice_EnumParticipants(c->engineChannel, i, &ssrc);
            if (r == TS_OK)
                r = TS_RTCP_GetParticipantReports(c->engineChannel, ssrc, reports);
        }
        // A skipped turn does not reach the judge, so its window keeps the earlier values.
        if (r != TS_OK)
            continue;
        const LinkTurn t = judge.turn(reports);
        // The loss is this turn's own, while level and stats may come from the worst of the last
        // three turns. A loss of 0 can therefore arrive with a low level.
        float loss = t.loss;
        int32_t level = t.level;
        MMALinkStats stats{t.stats[0], t.stats[1], t.stats[2]};
        c->event(MMA_PACKET_LOSS, &loss);
        c->event(MMA_LINK_QUALITY, &level);
        c->event(MMA_LINK_STATS, &stats);
    }
    MMA_TRACE("---NetThreadProc(%d)", c->engineChannel);
}

}  // namespace audio
