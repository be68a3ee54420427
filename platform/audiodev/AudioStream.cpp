/*
 * Provides blocking one-way audio streams, either on the sound card or simulated at the pace of
 * real time. A spec string selects the back end; the caller initializes it, opens a stream for one
 * direction, starts it and then loops on read or write, which return when the frames are due or
 * have been moved. stop or abort from another thread ends a paced wait early and makes that call
 * return false. The simulated streams share one pacing class and differ only in the source or sink
 * function handed to it. Failures to open leave their text in the back end's lastError.
 */
#include "platform/audiodev/AudioStream.h"

#include "platform/audiodev/AudioDevice.h"
#include "platform/audiodev/WavFile.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace audiodev {
namespace {

using Clock = std::chrono::steady_clock;

// A stream that moves its frames at the pace of real time: the n-th frame is due n / 8000 s after
// start(). What the frames are is up to the two functions it is given.
class PacedStream : public AudioStream
{
public:
    using Source = std::function<void(int16_t*, int)>;
    using Sink = std::function<bool(const int16_t*, int)>;

    // Either function may be empty: without a source read gives silence, without a sink write
    // succeeds and drops the sound.
    PacedStream(Source source, Sink sink) : m_source(std::move(source)), m_sink(std::move(sink)) {}

    bool start() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = true;
        // The start time and the frame count belong together, as every due time is computed from
        // both. The source is not rewound, so a restarted stream goes on where its sound left off.
        m_start = Clock::now();
        m_frames = 0;
        return true;
    }
    bool stop() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        // Wakes a read or write waiting in waitFor, which then sees m_running false and fails
        // without moving its frames.
        m_wake.notify_all();
        return true;
    }
    void abort() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        m_wake.notify_all();
    }
    bool read(int16_t* samples, int frames) override
    {
        if (!samples || frames < 0 || !waitFor(frames))
            return false;
        // waitFor has released the mutex by now, so a slow source or file does not hold up stop or
        // abort.
        if (m_source)
            m_source(samples, frames);
        else
            std::fill(samples, samples + frames, 0);
        return true;
    }
    bool write(const int16_t* samples, int frames) override
    {
        if (!samples || frames < 0 || !waitFor(frames))
            return false;
        return !m_sink || m_sink(samples, frames);
    }

private:
    // Waits until the next `frames` frames are due; false when the stream is not running or is
    // aborted meanwhile.
    bool waitFor(int frames)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_running)
            return false;
        // The count includes the frames of this call, so a read returns when its last frame would
        // have been captured, not its first.
        m_frames += frames;
        // Counting from the start keeps delays and rounding from adding up. With 160 frames a
        // call, the first is due at 160 * 1000000 / 8000 = 20000 us and the second at 40000 us; a
        // caller that comes late does not wait until it has caught up.
        const auto due = m_start + std::chrono::microseconds(m_frames * 1000000 / kSampleRate);
        // The predicate keeps a spurious wake-up from ending the wait early.
        m_wake.wait_until(lock, due, [this] { return !m_running; });
        return m_running;
    }

    Source m_source;
    Sink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    Clock::time_point m_start;
    int64_t m_frames = 0;
};

// A synthetic microphone: a sine, continuous across reads.
class SineSource
{
public:
    SineSource(double hz, double amplitude) : m_hz(hz), m_amplitude(amplitude) {}
    void operator()(int16_t* samples, int frames)
    {
        // m_n runs on across calls, which keeps the wave free of jumps at frame borders. At 2000
        // Hz a period is 8000 / 2000 = 4 samples: 0, the amplitude, 0, minus the amplitude.
        for (int i = 0; i < frames; ++i, ++m_n) {
            const double v = m_amplitude * std::sin(2.0 * M_PI * m_hz * double(m_n) / kSampleRate);
            // The clamp comes before the narrowing, so a value beyond 16 bits is flattened at the
            // limit and does not wrap round.
            samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }

private:
    double m_hz;
    double m_amplitude;
    int64_t m_n = 0;
};

// Raw samples into a file, created anew by each stream.
class RawFileSink
{
public:
    explicit RawFileSink(const std::string& path)
        : m_file(std::fopen(path.c_str(), "wb"), [](FILE* f) {
              // A shared_ptr runs its custom deleter even for a null pointer, so a failed fopen
              // has to be sorted out here.
              if (f)
                  std::fclose(f);
          })
    {
    }
    bool ok() const { return m_file != nullptr; }
    bool operator()(const int16_t* samples, int frames)
    {
        // Flushing after each write puts the samples in the file while the stream is still open,
        // and lets a full disk show as a failed write.
        return std::fwrite(samples, sizeof(int16_t), size_t(frames), m_file.get()) == size_t(frames) &&
               std::fflush(m_file.get()) == 0;
    }

private:
    // Shared because std::function copies its target: the copies use one open file, which closes
    // with the last of them.
    std::shared_ptr<FILE> m_file;
};

// The back ends that are not a sound card: what the microphone gives and where the speaker goes.
class PacedBackend : public StreamBackend
{
public:
    // The values index the names table in devices(), so both must keep the same order.
    enum Kind { Null, Sine, Pcm, Wav };
    PacedBackend(Kind kind, std::string first, std::string second = std::string())
        : m_kind(kind), m_first(std::move(first)), m_second(std::move(second))
    {
    }
    bool initialize() override { return true; }
    std::vector<StreamDevice> devices() const override
    {
        static const char* const names[] = {"Null", "Sine", "Raw file", "WAV file"};
        return {{0, std::string(names[m_kind]) + " input", 1, 0},
                {1, std::string(names[m_kind]) + " output", 0, 1}};
    }
    std::unique_ptr<AudioStream> openDefaultStream(bool input) override
    {
        // A kind without a source of its own, such as Pcm, passes an empty function here, and its
        // microphone is silent.
        if (input)
            return std::make_unique<PacedStream>(source(), nullptr);
        PacedStream::Sink sink;
        if (m_kind == Pcm) {
            RawFileSink file(m_first);
            if (!file.ok()) {
                m_error = "cannot create " + m_first;
                return nullptr;
            }
            sink = file;
        } else if (m_kind == Wav && !m_second.empty()) {
            // The lambda holds the writer, so the WAV file stays open as long as the stream that
            // owns the sink.
            auto writer = std::make_shared<WavWriter>();
            if (!writer->open(m_second)) {
                m_error = "cannot create " + m_second;
                return nullptr;
            }
            sink = [writer](const int16_t* s, int n) { return writer->write(s, size_t(n)); };
        }
        return std::make_unique<PacedStream>(nullptr, sink);
    }
    std::string lastError() const override { return m_error; }

private:
    PacedStream::Source source()
    {
        if (m_kind == Sine) {
            double hz = 440.0, amplitude = 8000.0;
            if (!m_first.empty())
                hz = std::atof(m_first.c_str());
            if (!m_second.empty())
                amplitude = std::atof(m_second.c_str());
            // Written as a negated range so that NaN, which atof can return, also takes the
            // default. Text that is no number reads as 0 and gives 440 Hz; the upper limit is half
            // the sample rate, 4000 Hz.
            if (!(hz > 0.0 && hz < kSampleRate / 2.0))
                hz = 440.0;
            // Zero is allowed here, unlike for the frequency, and gives silence.
            if (!(amplitude >= 0.0 && amplitude <= 32767.0))
                amplitude = 8000.0;
            return SineSource(hz, amplitude);
        }
        if (m_kind == Wav && !m_first.empty()) {
            auto samples = std::make_shared<std::vector<int16_t>>();
            readWav(m_first, *samples);
            // The position lives on the heap so that the lambda, whose captures are const, can
            // advance it and its copies share it. It never passes the sample count; after the end
            // n is 0 and only silence follows.
            auto position = std::make_shared<size_t>(0);
            return [samples, position](int16_t* out, int frames) {
                const size_t n = std::min(size_t(frames), samples->size() - *position);
                std::copy_n(samples->data() + *position, n, out);
                std::fill(out + n, out + frames, 0);
                *position += n;
            };
        }
        return nullptr;
    }

    Kind m_kind;
    // Their meaning depends on the kind: frequency and amplitude as text for Sine, the output path
    // in m_first for Pcm, input and output paths for Wav.
    std::string m_first, m_second;
    std::string m_error;
};

// Wraps an open PortAudio stream and owns its handle. It should be destroyed before its back end,
// whose Pa_Terminate may close streams that are still open.
class PortAudioStream : public AudioStream
{
public:
    explicit PortAudioStream(PaStream* stream) : m_stream(stream) {}
    ~PortAudioStream() override { Pa_CloseStream(m_stream); }
    bool start() override
    {
        // Cleared before the start, so a stream that was aborted can be used again.
        m_aborted = false;
        return Pa_StartStream(m_stream) == paNoError;
    }
    // Pa_StopStream lets the buffers already written play out, while abort discards them.
    bool stop() override { return Pa_StopStream(m_stream) == paNoError; }
    void abort() override
    {
        // Set before Pa_AbortStream, so that a read or write it interrupts in another thread finds
        // the flag when it returns.
        m_aborted = true;
        Pa_AbortStream(m_stream);
    }
    bool read(int16_t* samples, int frames) override
    {
        if (m_aborted)
            return false;
        const PaError rc = Pa_ReadStream(m_stream, samples, static_cast<unsigned long>(frames));
        // An overflow means that earlier input was lost, but this buffer is filled, so the read
        // counts as a success.
        return !m_aborted && (rc == paNoError || rc == paInputOverflowed);
    }
    bool write(const int16_t* samples, int frames) override
    {
        if (m_aborted)
            return false;
        const PaError rc = Pa_WriteStream(m_stream, samples, static_cast<unsigned long>(frames));
        // An underflow means there was a gap before this buffer; the samples were still taken.
        return !m_aborted && (rc == paNoError || rc == paOutputUnderflowed);
    }

private:
    PaStream* m_stream;
    std::atomic<bool> m_aborted{false};
};

class PortAudioBackend : public StreamBackend
{
public:
    ~PortAudioBackend() override
    {
        if (m_initialized)
            Pa_Terminate();
    }
    bool initialize() override
    {
        // PortAudio counts its initializations, so repeated calls must not add any: the destructor
        // calls Pa_Terminate just once.
        if (m_initialized)
            return true;
        const PaError rc = Pa_Initialize();
        if (rc != paNoError) {
            m_error = Pa_GetErrorText(rc);
            return false;
        }
        m_initialized = true;
        return true;
    }
    std::vector<StreamDevice> devices() const override
    {
        std::vector<StreamDevice> result;
        if (!m_initialized)
            return result;
        const PaHostApiIndex host = Pa_GetDefaultHostApi();
        const PaDeviceIndex count = Pa_GetDeviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            // Sound cards appear once under each host API, so listing only the default API avoids
            // duplicates. The ids remain PortAudio's own indices and may have gaps.
            if (info && info->hostApi == host)
                result.push_back(
                    {i, info->name ? info->name : "", info->maxInputChannels, info->maxOutputChannels});
        }
        return result;
    }
    std::unique_ptr<AudioStream> openDefaultStream(bool input) override
    {
        if (!m_initialized) {
            m_error = "not initialised";
            return nullptr;
        }
        PaStream* stream = nullptr;
        // Without a callback the stream is used through the blocking Pa_ReadStream and
        // Pa_WriteStream.
        const PaError rc = Pa_OpenDefaultStream(&stream, input ? 1 : 0, input ? 0 : 1, paInt16, kSampleRate,
                                                paFramesPerBufferUnspecified, nullptr, nullptr);
        if (rc != paNoError || !stream) {
            m_error = Pa_GetErrorText(rc);
            return nullptr;
        }
        return std::make_unique<PortAudioStream>(stream);
    }
    std::string lastError() const override { return m_error; }

private:
    bool m_initialized = false;
    std::string m_error;
};

}  // namespace

std::unique_ptr<StreamBackend> createStreamBackend(const std::string& spec)
{
    // Returns the text from `from` up to the next colon, and that colon's position, or npos when
    // the text runs to the end.
    auto field = [&](size_t from) {
        const size_t colon = spec.find(':', from);
        return std::make_pair(
            spec.substr(from, colon == std::string::npos ? std::string::npos : colon - from), colon);
    };
    if (spec == "null")
        return std::make_unique<PacedBackend>(PacedBackend::Null, std::string());
    if (spec == "sine" || spec.rfind("sine:", 0) == 0) {
        std::string hz, amplitude;
        // "sine" and "sine:" leave both texts empty, which gives the defaults. For
        // "sine:1000:3000" field(5) returns "1000" and the colon at 9, so the amplitude is the
        // text from 10, "3000".
        if (spec.size() > 5) {
            auto first = field(5);
            hz = first.first;
            if (first.second != std::string::npos)
                amplitude = spec.substr(first.second + 1);
        }
        return std::make_unique<PacedBackend>(PacedBackend::Sine, hz, amplitude);
    }
    if (spec.rfind("pcm:", 0) == 0)
        return std::make_unique<PacedBackend>(PacedBackend::Pcm, spec.substr(4));
    if (spec.rfind("file:", 0) == 0) {
        const std::string rest = spec.substr(5);
        const size_t comma = rest.find(',');
        return std::make_unique<PacedBackend>(
            PacedBackend::Wav, rest.substr(0, comma),
            comma == std::string::npos ? std::string() : rest.substr(comma + 1));
    }
    // Every other spelling, the empty one included, ends up at the sound card; null is not
    // returned.
    return std::make_unique<PortAudioBackend>();
}

std::unique_ptr<StreamBackend> createStreamBackend()
{
    const char* env = std::getenv("MIREL_AUDIO_DEVICE");
    return createStreamBackend(env ? env : "");
}

}  // namespace audiodev
