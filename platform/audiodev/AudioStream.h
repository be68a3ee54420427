// Blocking audio streams at 8000 Hz, mono, 16-bit: a read returns once the asked number of frames
// has been captured, a write once the frames have been taken for playing. This is the shape of
// PortAudio's blocking streams, which back it by default; MIREL_AUDIO_DEVICE chooses another back end:
//   unset or "portaudio"   the sound card through PortAudio;
//   "null"                 silence in, sound dropped, both at the pace of real time;
//   "sine[:HZ[:AMPLITUDE]]" a synthetic microphone: a sine of HZ (default 440) with peak AMPLITUDE
//                          (default 8000), at the pace of real time; the speaker as "null";
//   "pcm:FILE"             the speaker written to FILE as raw samples (created anew by each output
//                          stream), at the pace of real time; the microphone as "null";
//   "file:IN.wav,OUT.wav"  IN read as the microphone (then silence), the speaker written to OUT.
// Any other text means PortAudio.
//
// Threads: a stream is opened, started, stopped and closed by one thread; read or write may run on
// another, and abort() may be called from any thread: it makes a blocked read or write return false
// at once, and every later one too, so a worker blocked in a read can be joined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audiodev {

// One device of the back end: its index, its name and its channel counts.
struct StreamDevice
{
    int index = 0;
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;
};

class AudioStream
{
public:
    virtual ~AudioStream() = default;
    // Starts capturing or playing; false on failure.
    virtual bool start() = 0;
    // Stops the stream (output: after the frames written so far); false on failure.
    virtual bool stop() = 0;
    // Ends a blocked read or write at once; callable from any thread. A later start() resumes.
    virtual void abort() = 0;
    // Reads `frames` samples, blocking until they are captured. False after abort() or on failure.
    virtual bool read(int16_t* samples, int frames) = 0;
    // Writes `frames` samples, blocking until they are taken. False after abort() or on failure.
    virtual bool write(const int16_t* samples, int frames) = 0;
};

class StreamBackend
{
public:
    virtual ~StreamBackend() = default;
    // Starts the back end; false when it cannot run (PortAudio's initialisation failed).
    virtual bool initialize() = 0;
    // Every device of the back end's default host in index order; empty before initialize().
    virtual std::vector<StreamDevice> devices() const = 0;
    // Opens the default input (`input` true) or output device; null when there is none or it
    // cannot be opened. The stream is not started.
    virtual std::unique_ptr<AudioStream> openDefaultStream(bool input) = 0;
    // A short text of the last failure, for logs.
    virtual std::string lastError() const = 0;
};

// The back end MIREL_AUDIO_DEVICE names (see above).
std::unique_ptr<StreamBackend> createStreamBackend();
// The back end of one spelling (see above); an unknown one gives PortAudio.
std::unique_ptr<StreamBackend> createStreamBackend(const std::string& spec);

}  // namespace audiodev
