// The mixer over ALSA's simple mixer interface: the cards in the system's order, each counted for
// playback or recording when it has a PCM device of that direction.
#include "platform/mixer/Mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace mixer {

// Owns the ALSA handle, which stays null until snd_mixer_open succeeds; closeMixer relies on that
// to release a half-opened mixer.
struct Mixer
{
    snd_mixer_t* handle = nullptr;
};

namespace {

// Walks the card's PCM devices and stops at the first that answers for the wanted direction. A
// card whose control device cannot be opened counts as having none, so findCard passes over it.
bool hasStream(int card, snd_pcm_stream_t stream)
{
    snd_ctl_t* ctl = nullptr;
    const std::string name = "hw:" + std::to_string(card);
    if (snd_ctl_open(&ctl, name.c_str(), 0) < 0)
        return false;
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_malloc(&info);
    bool found = false;
    // -1 asks ALSA for the first device, and ALSA gives -1 back after the last one, which ends the
    // loop.
    int device = -1;
    while (info && !found && snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
        snd_pcm_info_set_device(info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, stream);
        // An error here means that this device lacks the direction, not that the search failed, so
        // the loop goes on to the next device.
        found = snd_ctl_pcm_info(ctl, info) >= 0;
    }
    snd_pcm_info_free(info);
    snd_ctl_close(ctl);
    return found;
}

snd_mixer_elem_t* element(Mixer* m, const char* name)
{
    snd_mixer_selem_id_t* id = nullptr;
    // The id lives on this function's stack, so it serves the lookup below and must not be kept.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    return snd_mixer_find_selem(m->handle, id);
}

// The first element whose name holds "Mic Boost" (cards name it "Mic Boost", "Front Mic Boost",
// "Internal Mic Boost", ...), with a switch or a volume.
snd_mixer_elem_t* boostElement(Mixer* m)
{
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(m->handle); e; e = snd_mixer_elem_next(e)) {
        const char* name = snd_mixer_selem_get_name(e);
        if (!name || !std::strstr(name, "Mic Boost"))
            continue;
        if (snd_mixer_selem_has_playback_switch(e) || snd_mixer_selem_has_capture_switch(e) ||
            snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_capture_volume(e))
            return e;
    }
    return nullptr;
}

}  // namespace

// The index counts only the cards that have the wanted direction, so it can differ from ALSA's
// card number. If card 0 only plays and card 1 also records, recording index 0 skips card 0 and
// gives card 1. When nothing matches, *card is left untouched.
int findCard(bool playback, int index, int* card)
{
    if (!card || index < 0)
        return kNoCard;
    int n = -1, seen = 0;
    while (snd_card_next(&n) >= 0 && n >= 0) {
        if (!hasStream(n, playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE))
            continue;
        if (seen++ == index) {
            *card = n;
            return kOk;
        }
    }
    return kNoCard;
}

// The steps depend on each other: the card is attached, the simple element class registered, and
// only then does the load fill in the elements that the lookups below search. The chain stops at
// the first negative code, which r keeps for the error text.
Mixer* openMixer(int card, std::string* error)
{
    Mixer* m = new Mixer;
    const std::string name = "hw:" + std::to_string(card);
    int r = snd_mixer_open(&m->handle, 0);
    if (r >= 0 && (r = snd_mixer_attach(m->handle, name.c_str())) >= 0 &&
        (r = snd_mixer_selem_register(m->handle, nullptr, nullptr)) >= 0)
        r = snd_mixer_load(m->handle);
    if (r < 0) {
        if (error)
            *error = name + ": " + snd_strerror(r);
        // Also right when snd_mixer_open itself failed, because closeMixer skips a null handle.
        closeMixer(m);
        return nullptr;
    }
    return m;
}

void closeMixer(Mixer* m)
{
    if (!m)
        return;
    if (m->handle)
        snd_mixer_close(m->handle);
    delete m;
}

int playerVolume(Mixer* m, int* percent)
{
    if (!m || !percent)
        return kFailed;
    snd_mixer_elem_t* wave = element(m, "PCM");
    snd_mixer_elem_t* master = element(m, "Master");
    // An element found by name may have only a switch; dropping it here lets the other one be
    // used, or kNoControl be returned if neither has a volume.
    if (wave && !snd_mixer_selem_has_playback_volume(wave))
        wave = nullptr;
    if (master && !snd_mixer_selem_has_playback_volume(master))
        master = nullptr;
    snd_mixer_elem_t* e = master ? master : wave;
    if (!e)
        return kNoControl;
    long low = 0, high = 0;
    // An empty range is refused because high - low is the divisor of the percentage.
    if (snd_mixer_selem_get_playback_volume_range(e, &low, &high) < 0 || high <= low)
        return kFailed;
    // The loudest channel is scaled to the range and rounded. With a range of 0 to 87 and channels
    // at 40 and 60, best is 60 and 60 * 100 / 87 gives 69.
    long best = low;
    bool any = false;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        long v = 0;
        if (snd_mixer_selem_has_playback_channel(e, channel) &&
            snd_mixer_selem_get_playback_volume(e, channel, &v) >= 0) {
            best = any ? std::max(best, v) : v;
            any = true;
        }
    }
    // Without this check, a control with no readable channel would be reported as 0 percent.
    if (!any)
        return kFailed;
    *percent = static_cast<int>(std::lround((best - low) * 100.0 / static_cast<double>(high - low)));
    return kOk;
}

int recorderBoost(Mixer* m, bool* on)
{
    if (!m || !on)
        return kFailed;
    snd_mixer_elem_t* e = boostElement(m);
    if (!e)
        return kNoControl;
    // A switch wins over a volume, and capture over playback. setRecorderBoost picks in the same
    // order, so a state that was set is read back from the same control.
    if (snd_mixer_selem_has_capture_switch(e) || snd_mixer_selem_has_playback_switch(e)) {
        int v = 0;
        const int r = snd_mixer_selem_has_capture_switch(e)
                          ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_MONO, &v)
                          : snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_MONO, &v);
        if (r < 0)
            return kFailed;
        *on = v != 0;
        return kOk;
    }
    long low = 0, high = 0, v = 0;
    // Without a switch, any level above the minimum counts as on. In a range of 0 to 3, a level of
    // 1 reads as on, while setRecorderBoost(true) writes 3.
    const bool capture = snd_mixer_selem_has_capture_volume(e);
    const int r = capture ? snd_mixer_selem_get_capture_volume_range(e, &low, &high)
                          : snd_mixer_selem_get_playback_volume_range(e, &low, &high);
    if (r < 0 || (capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_MONO, &v)
                          : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_MONO, &v)) < 0)
        return kFailed;
    *on = v > low;
    return kOk;
}

int setRecorderBoost(Mixer* m, bool on)
{
    if (!m)
        return kFailed;
    snd_mixer_elem_t* e = boostElement(m);
    if (!e)
        return kNoControl;
    int r;
    if (snd_mixer_selem_has_capture_switch(e))
        r = snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0);
    else if (snd_mixer_selem_has_playback_switch(e))
        r = snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0);
    else {
        // The ends of the range are asked for because the minimum need not be 0, and recorderBoost
        // compares against that same minimum.
        long low = 0, high = 0;
        const bool capture = snd_mixer_selem_has_capture_volume(e);
        r = capture ? snd_mixer_selem_get_capture_volume_range(e, &low, &high)
                    : snd_mixer_selem_get_playback_volume_range(e, &low, &high);
        if (r >= 0)
            r = capture ? snd_mixer_selem_set_capture_volume_all(e, on ? high : low)
                        : snd_mixer_selem_set_playback_volume_all(e, on ? high : low);
    }
    return r < 0 ? kFailed : kOk;
}

}  // namespace mixer
