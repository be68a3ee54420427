// The system mixer of a sound card: the playback volume of the card that plays a device and the
// microphone boost of the card that records one. Two implementations share this header: ALSA's
// simple mixer (library platform_mixer) and a scripted one for tests (library mixer_fake, with
// FakeMixer.h); a program links one. Device indexes are those of the media engine's device lists;
// the n-th device is served by the n-th sound card of the system.
#pragma once

#include <string>

namespace mixer {

enum Result {
    kOk = 0,
    kNoControl = -1,  // the card's mixer has no control of the kind asked for
    kNoCard = -2,     // no sound card serves the device (a machine without sound hardware)
    kFailed = -3      // the mixer could not be opened or read
};

struct Mixer;

// The card that plays (`playback`) or records device `index`.
int findCard(bool playback, int index, int* card);
// Opens the simple mixer of the card; null with `error` set when that fails. Close it with
// closeMixer.
Mixer* openMixer(int card, std::string* error);
void closeMixer(Mixer* mixer);

// The master playback volume in percent: the largest of its channels. The card needs a volume on
// its wave output ("PCM") or on its master line; the master line's is the one read, the wave
// output's when there is no master.
int playerVolume(Mixer* mixer, int* percent);
// The microphone boost: the boost switch of the microphone, or its boost volume at full (on) or
// at zero (off).
int recorderBoost(Mixer* mixer, bool* on);
int setRecorderBoost(Mixer* mixer, bool on);

// A line of text for a result, for logs.
const char* resultText(int result);

}  // namespace mixer
