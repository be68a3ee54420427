// The audio device layer of the whole program: 8 kHz mono 16-bit frames from a microphone and to a
// speaker. Three back ends, chosen by MIREL_AUDIO_DEVICE: "portaudio" (the sound card; the default
// when PortAudio finds a device), "null" (silence in, sound dropped; the default without a sound
// card) and "file:IN.wav,OUT.wav" (IN read as the microphone, ended by silence; the speaker written
// to OUT; either side may be empty). Frames are moved without blocking: a read that finds no
// captured sound yields silence, so the caller keeps its own clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audiodev {

constexpr int kSampleRate = 8000;

class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    // Names of the input and output devices, the back end's first (default) one first.
    virtual std::vector<std::string> inputNames() const = 0;
    virtual std::vector<std::string> outputNames() const = 0;
    // Opens the named devices (an empty name or an unknown one takes the default). False on failure.
    virtual bool open(const std::string& input, const std::string& output) = 0;
    virtual void close() = 0;
    // Fills `count` samples of microphone sound; silence where none was captured.
    virtual void read(int16_t* samples, int count) = 0;
    // Plays `count` samples.
    virtual void write(const int16_t* samples, int count) = 0;
};

// The back end MIREL_AUDIO_DEVICE names (see above).
std::unique_ptr<AudioDevice> createAudioDevice();
// One back end by its spelling in MIREL_AUDIO_DEVICE; null for an unknown one.
std::unique_ptr<AudioDevice> createAudioDevice(const std::string& spec);

}  // namespace audiodev
