/*
 * Turns an audio spec string into a back end that is polled for 16-bit mono samples. A caller gets
 * a device from one of the two factories, opens it and then calls read and write at its own pace;
 * neither waits for sound to arrive or to be played. What cannot be served is replaced instead of
 * reported: missing input becomes zeros, output without a destination is dropped. The PortAudio
 * back end keeps one stream for each direction, so either can work without the other.
 */
#include "platform/audiodev/AudioDevice.h"

#include "platform/audiodev/WavFile.h"

#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace audiodev {
namespace {

class NullDevice : public AudioDevice
{
public:
    std::vector<std::string> inputNames() const override { return {"Null input"}; }
    std::vector<std::string> outputNames() const override { return {"Null output"}; }
    bool open(const std::string&, const std::string&) override { return true; }
    void close() override {}
    void read(int16_t* samples, int count) override { std::fill(samples, samples + count, 0); }
    void write(const int16_t*, int) override {}
};

// Reads IN as the microphone (then silence) and appends the speaker to OUT.
class FileDevice : public AudioDevice
{
public:
    FileDevice(std::string in, std::string out) : inPath_(std::move(in)), outPath_(std::move(out)) {}
    std::vector<std::string> inputNames() const override { return {"File input"}; }
    std::vector<std::string> outputNames() const override { return {"File output"}; }
    bool open(const std::string&, const std::string&) override
    {
        // Reopening starts over: the old output is closed and the input is loaded again from its
        // first sample.
        close();
        position_ = 0;
        input_.clear();
        if (!inPath_.empty() && !readWav(inPath_, input_))
            return false;
        // With an empty output path the writer stays closed, and write drops the sound.
        if (!outPath_.empty() && !writer_.open(outPath_))
            return false;
        return true;
    }
    void close() override { writer_.close(); }
    void read(int16_t* samples, int count) override
    {
        // position_ never passes input_.size(), so the unsigned subtraction cannot wrap. With 100
        // samples left and count 160, 100 are copied and 60 zeroed; from then on n is 0 and the
        // whole buffer is silence.
        const size_t n = std::min(static_cast<size_t>(count), input_.size() - position_);
        std::copy_n(input_.data() + position_, n, samples);
        std::fill(samples + n, samples + count, 0);
        position_ += n;
    }
    void write(const int16_t* samples, int count) override
    {
        if (writer_.isOpen())
            writer_.write(samples, static_cast<size_t>(count));
    }

private:
    std::string inPath_, outPath_;
    std::vector<int16_t> input_;
    size_t position_ = 0;
    WavWriter writer_;
};

// PortAudio's blocking streams, read and written only as far as they can go without waiting.
class PortAudioDevice : public AudioDevice
{
public:
    PortAudioDevice() { ok_ = Pa_Initialize() == paNoError; }
    ~PortAudioDevice() override
    {
        // The streams must be closed before Pa_Terminate, which is called only to match an
        // initialization that succeeded.
        close();
        if (ok_)
            Pa_Terminate();
    }
    bool usable() const { return ok_ && Pa_GetDeviceCount() > 0; }
    std::vector<std::string> inputNames() const override { return names(true); }
    std::vector<std::string> outputNames() const override { return names(false); }
    bool open(const std::string& input, const std::string& output) override
    {
        close();
        if (!ok_)
            return false;
        in_ = openStream(find(input, true), true);
        out_ = openStream(find(output, false), false);
        // One working direction is enough: without in_ read gives silence, without out_ write
        // drops the sound.
        return in_ || out_;
    }
    void close() override
    {
        // Resetting each pointer lets close run repeatedly; open and the destructor both call it.
        for (PaStream** s : {&in_, &out_}) {
            if (*s) {
                Pa_StopStream(*s);
                Pa_CloseStream(*s);
                *s = nullptr;
            }
        }
    }
    void read(int16_t* samples, int count) override
    {
        std::fill(samples, samples + count, 0);
        // A partial frame is not taken: with 100 of 160 samples captured, this call gives silence
        // and the 100 stay for a later one. An error code from PortAudio is negative and fails the
        // comparison too.
        if (in_ && Pa_GetStreamReadAvailable(in_) >= count)
            Pa_ReadStream(in_, samples, count);
    }
    void write(const int16_t* samples, int count) override
    {
        // Without room for the whole frame it is dropped, since Pa_WriteStream would block.
        if (out_ && Pa_GetStreamWriteAvailable(out_) >= count)
            Pa_WriteStream(out_, samples, count);
    }

private:
    std::vector<std::string> names(bool input) const
    {
        std::vector<std::string> result;
        if (!ok_)
            return result;
        const PaDeviceIndex first = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (!info || (input ? info->maxInputChannels : info->maxOutputChannels) < 1)
                continue;
            // The default device moves to the front and the others keep PortAudio's order: A, B, C
            // with B as default gives B, A, C.
            if (i == first)
                result.insert(result.begin(), info->name);
            else
                result.emplace_back(info->name);
        }
        return result;
    }
    PaDeviceIndex find(const std::string& name, bool input) const
    {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && name == info->name)
                return i;
        }
        // This can be paNoDevice when the system has no default, which openStream turns into a
        // null stream.
        return input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    }
    static PaStream* openStream(PaDeviceIndex device, bool input)
    {
        if (device == paNoDevice)
            return nullptr;
        PaStreamParameters p{};
        p.device = device;
        p.channelCount = 1;
        p.sampleFormat = paInt16;
        p.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowInputLatency;
        PaStream* stream = nullptr;
        // Passing no callback selects PortAudio's blocking calls, which read and write rely on.
        // Buffers of 160 frames last 20 ms at 8000 Hz.
        if (Pa_OpenStream(&stream, input ? &p : nullptr, input ? nullptr : &p, kSampleRate, 160, paNoFlag,
                          nullptr, nullptr) != paNoError)
            return nullptr;
        // A stream that opened but does not start must still be closed here, as nobody else gets
        // its handle.
        if (Pa_StartStream(stream) != paNoError) {
            Pa_CloseStream(stream);
            return nullptr;
        }
        return stream;
    }

    bool ok_ = false;
    PaStream* in_ = nullptr;
    PaStream* out_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioDevice> createAudioDevice(const std::string& spec)
{
    if (spec == "null")
        return std::make_unique<NullDevice>();
    if (spec.rfind("file:", 0) == 0) {
        const std::string rest = spec.substr(5);
        // The first comma splits the paths: "file:in.wav,out.wav" gives "in.wav" and "out.wav".
        // Without a comma the whole rest is the input and the output is empty.
        const size_t comma = rest.find(',');
        return std::make_unique<FileDevice>(
            rest.substr(0, comma), comma == std::string::npos ? std::string() : rest.substr(comma + 1));
    }
    if (spec == "portaudio")
        return std::make_unique<PortAudioDevice>();
    return nullptr;
}

std::unique_ptr<AudioDevice> createAudioDevice()
{
    const char* env = std::getenv("MIREL_AUDIO_DEVICE");
    if (env && *env) {
        // An unknown spelling gives null and falls through to the automatic choice. A recognised
        // one is returned as it is, so "portaudio" is not checked with usable() here.
        if (auto device = createAudioDevice(env))
            return device;
    }
    auto pa = std::make_unique<PortAudioDevice>();
    if (pa->usable())
        return pa;
    return std::make_unique<NullDevice>();
}

}  // namespace audiodev
