// The shipped audio output: the program's audio layer (PortAudio, or the back end MIREL_AUDIO_DEVICE
// names), which plays 8000 Hz mono 16-bit sound. Any other format, a layer without an output device
// or a failed open plays into the real-time null device instead, logged, so that the device keeps
// taking blocks at the pace of the sound and the playback clock never stalls.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "media/vidora/System/TmxTimer.h"
#include "platform/audiodev/AudioDevice.h"
#include "platform/audiodev/AudioStream.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

class TmxSystemAudioSink : public TmxAudioSink
{
public:
    bool Open(const TmxAudioFormat& format) override
    {
        Release();
        m_aborted = false;
        if (format.sampleRate == audiodev::kSampleRate && format.channels == 1 &&
            format.bitsPerSample == 16) {
            m_backend = audiodev::createStreamBackend();
            if (m_backend && m_backend->initialize())
                m_stream = m_backend->openDefaultStream(false);
            if (m_stream && m_stream->start())
                return true;
            TMX_LOG_ERROR("Audio output unavailable (%s), playing into the null device",
                          m_backend ? m_backend->lastError().c_str() : "no audio layer");
            m_stream.reset();
        } else {
            TMX_LOG_ERROR(
                "Audio output cannot play %d Hz, %d channels, %d bits; playing into the null device",
                format.sampleRate, format.channels, format.bitsPerSample);
        }
        m_null = std::make_unique<TmxClockedAudioSink>(TmxSteadyClock());
        return m_null->Open(format);
    }

    bool Play(const uint8_t* data, int length) override
    {
        if (m_aborted)
            return false;
        if (m_stream) {
            std::vector<uint8_t> block(data, data + length);
            ApplyVolume(block.data(), length);
            return m_stream->write(reinterpret_cast<const int16_t*>(block.data()), length / 2);
        }
        return m_null && m_null->Play(data, length);
    }

    void Abort() override
    {
        m_aborted = true;
        if (m_stream)
            m_stream->abort();
        if (m_null)
            m_null->Abort();
    }

    ~TmxSystemAudioSink() override { Release(); }

private:
    void Release()
    {
        if (m_stream) {
            m_stream->abort();
            m_stream->stop();
        }
        m_stream.reset();
        m_backend.reset();
        m_null.reset();
    }

    std::atomic<bool> m_aborted{false};
    std::unique_ptr<audiodev::StreamBackend> m_backend;
    std::unique_ptr<audiodev::AudioStream> m_stream;
    std::unique_ptr<TmxClockedAudioSink> m_null;
};

}  // namespace

TmxAudioDevice* TmxCreateAudioDevice()
{
    return new (std::nothrow) TmxPosixAudioDevice(std::make_unique<TmxSystemAudioSink>());
}
