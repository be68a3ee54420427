/*
 * Turns a clock value into device writes: RenderUpTo peeks the oldest decoded packet, compares its
 * timestamp with the clock, passes it to the subclass's Write and pops it on the following pass.
 * m_current is the packet in hand and m_holding says whether it is finished with, so a packet the
 * device refused stays for the next call. The audio class adds silence for gaps and the equaliser,
 * and must be opened before the first Write, as Open stores the format that sizes both.
 */
#include "media/vidora/Playback/Render/TmxRenderer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"

#include <vector>

TmxRenderer::~TmxRenderer() = default;

bool TmxRenderer::Attach(TmxDecodeEngine* engine)
{
    if (!engine) {
        TMX_LOG_ERROR("Render Attach NULL DecodeEngine failed");
        return false;
    }
    m_engine = engine;
    return true;
}

bool TmxRenderer::Detach()
{
    m_engine = nullptr;
    m_current = nullptr;
    m_holding = false;
    return true;
}

bool TmxRenderer::Render(int32_t* clockMs)
{
    return RenderUpTo(clockMs);
}

// m_current is cleared before the pop, so no pointer to the popped packet stays behind. Without a
// current packet nothing is popped, which keeps a queued packet that was not looked at yet.
bool TmxRenderer::Release()
{
    if (!m_engine || !m_current)
        return false;
    m_current = nullptr;
    return m_engine->Pop(nullptr);
}

bool TmxRenderer::HasPending()
{
    TmxPacket* front = nullptr;
    return m_current || (m_engine && m_engine->Peek(&front) && front);
}

// False means that no engine is attached or that the first pass found no packet, and TmxPlayback
// then begins its stop. A packet that is not due yet, or a refused write, must therefore answer
// true.
bool TmxRenderer::RenderUpTo(int32_t* timeMs)
{
    if (!m_engine) {
        TMX_LOG_ERROR("Render not attach DecodeEngine");
        return false;
    }
    if (*timeMs < -1)
        return true;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (m_holding)
            Release();
        m_holding = true;
        if (!m_current && (!m_engine->Peek(&m_current) || !m_current)) {
            m_current = nullptr;
            m_holding = false;
            return pass > 0;
        }
        const int32_t time = m_current->GetTimestamp();
        if (m_type == kTmxMediaVideo) {
            // With the clock at 500, a picture at 380 is skipped (480 < 500) and one at 400 is
            // still drawn. The count runs on across calls, so after 99 skips in a row the next
            // late picture is drawn and the screen does not freeze.
            if (*timeMs != -1 && time + kLateMs < *timeMs) {
                ++m_lateCount;
                if (m_lateCount < kMaxPasses)
                    continue;  // skipped: released on the next pass
            }
            m_lateCount = 0;
        }
        if (*timeMs == -1) {
            *timeMs = time;
            m_lastTime = time;
            m_lastDuration = 0;
        }
        if (time > *timeMs) {
            // The last sound ended before the clock and the next is not due. With a packet at 1000
            // lasting 20 and the clock at 1050, 30 ms are filled and the record becomes 1020 plus
            // 30. FillSilence reads the old values, so it must run before they change.
            if (m_lastTime + m_lastDuration < *timeMs) {
                FillSilence(*timeMs);
                m_lastTime += m_lastDuration;
                m_lastDuration = *timeMs - m_lastTime;
            }
            m_holding = false;
            return true;
        }
        if (!Write(m_current->GetPacketDataAddr(), m_current->GetLength(), m_current)) {
            m_holding = false;
            return true;
        }
        m_lastTime = time;
        m_lastDuration = m_current->GetDuration();
    }
    TMX_LOG_ERROR("Render Play Cycle Error: %d", *timeMs);
    return true;
}

TmxAudioRenderer::TmxAudioRenderer(TmxAudioDevice* device)
    : TmxRenderer(kTmxMediaAudio), m_device(device), m_process(std::make_unique<TmxAudioProcess>())
{
}

TmxAudioRenderer::~TmxAudioRenderer()
{
    if (m_device)
        m_device->Close();
    else
        TMX_LOG_ERROR("Audio device is NULL");
    delete m_device;
}

bool TmxAudioRenderer::NoDevice() const
{
    if (m_device)
        return false;
    TMX_LOG_ERROR("Audio device is NULL");
    return true;
}

bool TmxAudioRenderer::Open(const TmxAudioFormat& format)
{
    if (NoDevice())
        return false;
    m_format = format;
    m_frameBytes = format.bitsPerSample / 8 * format.channels;
    return m_device->Open(format);
}

bool TmxAudioRenderer::Close()
{
    return !NoDevice() && m_device->Close();
}

bool TmxAudioRenderer::Pause()
{
    return !NoDevice() && m_device->Pause();
}

bool TmxAudioRenderer::Write(const uint8_t* data, int length, TmxPacket*)
{
    if (m_mode != 1)
        return true;  // consumed silently
    if (NoDevice())
        return false;
    if (m_equalizerOn && m_frameBytes > 0 && m_format.bitsPerSample == 16) {
        // Filtered in place: the decoded item belongs to the renderer until it is released.
        m_process->ApplyEqualizer(reinterpret_cast<int16_t*>(const_cast<uint8_t*>(data)),
                                  length / m_frameBytes, m_format.channels);
    }
    return m_device->Write(data, length);
}

bool TmxAudioRenderer::FillSilence(int32_t timeMs)
{
    const int64_t gap = static_cast<int64_t>(timeMs) - m_lastTime - m_lastDuration;
    if (gap <= kSilenceMinMs)
        return true;
    // 64-bit: a long gap of 44.1 kHz stereo would wrap 32 bits.
    int64_t bytes = static_cast<int64_t>(m_format.channels) * m_format.bitsPerSample * m_format.sampleRate;
    // 30 ms of 16-bit stereo at 44100 Hz gives 1411200 * 30 / 8 / 1000 = 5292 bytes. The mask then
    // rounds down to a multiple of 4, one such stereo frame.
    bytes = bytes * gap / 8 / 1000;
    bytes &= ~static_cast<int64_t>(3);
    if (bytes <= 0 || bytes > (1 << 24))
        return true;
    const std::vector<uint8_t> zeros(static_cast<size_t>(bytes), 0);
    return Write(zeros.data(), static_cast<int>(bytes), nullptr);
}

bool TmxAudioRenderer::Drain()
{
    return !m_device || m_device->Drain();
}

int TmxAudioRenderer::GetClockAdvance()
{
    // TmxPlayback adds this to the clock right after this renderer's pass, so a renderer in the
    // second place already works with the moved clock.
    return NoDevice() ? 0 : m_device->GetDelay();
}

int TmxAudioRenderer::GetOutputDelay()
{
    return NoDevice() ? 0 : m_device->GetOutputDelay();
}

bool TmxAudioRenderer::SetVolume(int volume)
{
    return !NoDevice() && m_device->SetVolume(volume);
}

bool TmxAudioRenderer::SetSpectrum(int on, const int32_t* setup)
{
    return !NoDevice() && m_device->SetSpectrum(on, setup);
}

bool TmxAudioRenderer::GetSpectrum(int32_t** levels)
{
    return !NoDevice() && m_device->GetSpectrum(levels);
}

bool TmxAudioRenderer::SetEqualizer(int on, const TmxEqRecord* record)
{
    if (!m_process) {
        TMX_LOG_ERROR("Audio Process is NULL");
        return false;
    }
    // The record is copied, so the caller's need not outlive the call. Switching off only clears
    // the flag that Write tests.
    if (on && record) {
        m_equalizer = *record;
        m_equalizerOn = true;
        return m_process->SetEqualizer(on, m_equalizer.gainIndex, m_equalizer.bands);
    }
    m_equalizerOn = false;
    return true;
}
