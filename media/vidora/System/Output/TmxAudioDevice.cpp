/*
 * Plays PCM by queueing it on the caller's thread and feeding it to a sink from an output thread.
 * Write appends to m_pending, SubmitLocked cuts blocks from it into m_system, and Run passes them
 * one by one to the sink's Play, whose return counts as the completion that triggers further
 * submissions. TmxClockedAudioSink paces that loop by a clock. Close has to wake both the queue
 * wait and a blocked Play before it can join the thread.
 */
#include "media/vidora/System/Output/TmxAudioDevice.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Decoder/TmxPostProcess.h"
#include "media/vidora/System/TmxTimer.h"

#include <algorithm>
#include <cstring>

TmxAudioSink::~TmxAudioSink() = default;

void TmxAudioSink::ApplyVolume(uint8_t* data, int length) const
{
    const int volume = m_volume.load(std::memory_order_relaxed);
    if (volume >= 100)
        return;
    // The samples go through memcpy because the byte buffer need not be aligned for int16_t. An
    // odd last byte stays as it is. Division truncates toward zero: at volume 50, 1001 becomes 500
    // and -1001 becomes -500.
    for (int i = 0; i + 1 < length; i += 2) {
        int16_t sample;
        std::memcpy(&sample, data + i, 2);
        sample = static_cast<int16_t>(sample * volume / 100);
        std::memcpy(data + i, &sample, 2);
    }
}

TmxClockedAudioSink::TmxClockedAudioSink(TmxClock* clock, const char* path) : m_clock(clock)
{
    // The terminating zero is stored too, so that m_path.data() can go straight to fopen; an empty
    // vector means no file.
    if (path && *path)
        m_path.assign(path, path + std::strlen(path) + 1);
    m_clock->AddWaiter(&m_lock, &m_wake);
}

TmxClockedAudioSink::~TmxClockedAudioSink()
{
    // The clock was given the addresses of m_lock and m_wake, so they are withdrawn before those
    // members are destroyed.
    m_clock->RemoveWaiter(&m_lock, &m_wake);
    if (m_file)
        std::fclose(m_file);
}

bool TmxClockedAudioSink::Open(const TmxAudioFormat& format)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bytesPerSecond = static_cast<int64_t>(format.channels) * format.bitsPerSample / 8 * format.sampleRate;
    m_startUs = -1;
    m_played = 0;
    m_aborted = false;
    if (!m_path.empty() && !m_file) {
        m_file = std::fopen(m_path.data(), "wb");
        if (!m_file) {
            TMX_LOG_ERROR("Audio sink cannot create %s", m_path.data());
            return false;
        }
    }
    return m_bytesPerSecond > 0;
}

bool TmxClockedAudioSink::Play(const uint8_t* data, int length)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_aborted || m_bytesPerSecond <= 0)
        return false;
    if (m_startUs < 0)
        m_startUs = m_clock->NowUs();
    if (m_file) {
        std::vector<uint8_t> block(data, data + length);
        ApplyVolume(block.data(), length);
        std::fwrite(block.data(), 1, block.size(), m_file);
        std::fflush(m_file);
    }
    // The due time comes from the running total, not from the previous block, so late wake-ups do
    // not add up. At 16000 bytes per second, blocks of 800 bytes fall due 50000, 100000 and 150000
    // us after the first Play began.
    m_played += length;
    // The block is taken once the output has played everything up to its end.
    const int64_t dueUs = m_startUs + m_played * 1000000 / m_bytesPerSecond;
    while (!m_aborted && m_clock->NowUs() < dueUs)
        m_clock->WaitUntil(lock, m_wake, dueUs);
    return !m_aborted;
}

void TmxClockedAudioSink::Abort()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_aborted = true;
    }
    m_wake.notify_all();
}

int64_t TmxClockedAudioSink::BytesPlayed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_played;
}

TmxAudioDevice::~TmxAudioDevice() = default;

int TmxAudioDevice::GetDelay()
{
    const int32_t delay = m_delay;
    m_delay = 0;
    return delay;
}

bool TmxAudioDevice::GetSpectrum(int32_t** levels)
{
    (void)levels;
    return true;
}

bool TmxAudioDevice::SetSpectrum(int, const int32_t*)
{
    return true;
}

TmxPosixAudioDevice::TmxPosixAudioDevice(std::unique_ptr<TmxAudioSink> sink)
    : m_sink(std::move(sink)), m_process(std::make_unique<TmxAudioProcess>()), m_levels(2, 0)
{
}

TmxPosixAudioDevice::~TmxPosixAudioDevice()
{
    Close();
}

bool TmxPosixAudioDevice::Open(const TmxAudioFormat& format)
{
    if (format.formatTag != static_cast<int32_t>(kTmxAudioPcm) || format.channels <= 0 ||
        format.bitsPerSample <= 0 || format.sampleRate <= 0)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_open || !m_sink)
        return false;
    const int64_t bytesPerSecond =
        static_cast<int64_t>(format.channels) * format.bitsPerSample * format.sampleRate / 8;
    // At 8000 Hz mono 16-bit this is 16000 * 50 / 1000 = 800 bytes. Clearing the low bit keeps the
    // size even: 11025 Hz mono 8-bit gives 551 and ends as 550.
    m_blockBytes = static_cast<int>(bytesPerSecond * kBlockMs / 1000) & ~1;
    if (m_blockBytes <= 0)
        return false;
    if (!m_sink->Open(format)) {
        TMX_LOG_ERROR("Wave Open Error: %d", -1);
        return false;
    }
    m_sink->SetVolume(m_volume);
    m_channels = format.channels;
    m_queued = 0;
    m_state = kIdle;
    m_pending.clear();
    m_system.clear();
    m_stopping = false;
    m_open = true;
    // Run takes m_lock first, so it cannot touch the queue until Open has let go of it.
    m_thread = std::thread(&TmxPosixAudioDevice::Run, this);
    return true;
}

bool TmxPosixAudioDevice::Close()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return true;
        m_state = kIdle;
        m_stopping = true;
        m_open = false;
        // Run takes m_lock again after Play, so joining under the lock would deadlock; the thread
        // is moved out and joined once the lock is free.
        thread = std::move(m_thread);
    }
    m_work.notify_all();
    if (m_sink)
        m_sink->Abort();
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.clear();
    m_system.clear();
    m_queued = 0;
    return true;
}

bool TmxPosixAudioDevice::Write(const uint8_t* data, int length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open) {
        TMX_LOG_ERROR("Audio Render dose not Init");
        return false;
    }
    // A write is taken whole or not at all: with 800-byte blocks the list holds 12800 bytes, so
    // 400 more on top of 12600 are refused.
    if (!data || length < 0 ||
        m_pending.size() + static_cast<size_t>(length) > static_cast<size_t>(kPendingBlocks) * m_blockBytes)
        return false;
    m_pending.insert(m_pending.end(), data, data + length);
    if (m_state == kIdle && m_pending.size() >= static_cast<size_t>(m_blockBytes)) {
        m_state = kStarted;
        SubmitLocked();
    }
    return true;
}

bool TmxPosixAudioDevice::SubmitLocked(bool partial)
{
    // The caller holds m_lock and must have moved the state off idle first, or nothing is handed
    // over.
    if (!m_open || m_state == kIdle || m_pending.empty() ||
        (!partial && m_pending.size() < static_cast<size_t>(m_blockBytes)))
        return false;
    const auto length =
        static_cast<std::ptrdiff_t>(std::min(m_pending.size(), static_cast<size_t>(m_blockBytes)));
    std::vector<uint8_t> block(m_pending.begin(), m_pending.begin() + length);
    m_pending.erase(m_pending.begin(), m_pending.begin() + length);
    if (m_spectrumOn == 1) {
        std::memset(m_lastBlock, 0, sizeof m_lastBlock);
        std::memcpy(m_lastBlock, block.data(), std::min<size_t>(block.size(), sizeof m_lastBlock));
    }
    ++m_queued;
    m_system.push_back(std::move(block));
    m_work.notify_all();
    return true;
}

void TmxPosixAudioDevice::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_system.empty(); });
        if (m_stopping)
            return;
        std::vector<uint8_t> block = std::move(m_system.front());
        m_system.pop_front();
        // Play can block for the length of a block, so the lock is released to let Write and Close
        // in meanwhile.
        lock.unlock();
        const bool played = m_sink->Play(block.data(), static_cast<int>(block.size()));
        lock.lock();
        if (m_stopping)
            return;
        if (!played)
            TMX_LOG_ERROR("Audio WaveOut Write Error %d", -1);
        // The block's completion: keep up to four blocks with the output, or go idle when none
        // is left.
        --m_queued;
        if (m_state == kIdle)
            continue;
        m_state = kPlaying;
        // A completion can submit two blocks, so the queue grows by one each time while enough is
        // pending: from 1 it drops to 0 and rises to 2, then 3, then 4. From 4 it drops to 3, this
        // submission is skipped and the next brings it back to 4.
        if (m_queued <= 2)
            SubmitLocked();
        if (!SubmitLocked() && m_queued == 0)
            m_state = kIdle;
    }
}

bool TmxPosixAudioDevice::Drain()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open)
        return true;
    // Run goes idle when only part of a block is left, and SubmitLocked refuses in that state, so
    // it is raised first.
    if (m_state == kIdle && !m_pending.empty())
        m_state = kStarted;
    // Whole blocks go on the completions as usual; what is left below a block goes now (after
    // the blocks already with the output, which it follows in order).
    if (m_pending.size() < static_cast<size_t>(m_blockBytes))
        SubmitLocked(true);
    else if (m_queued == 0)
        SubmitLocked();
    // Nothing waits here, so the caller asks again until the answer is true. With 900 bytes
    // pending, an idle device and 800-byte blocks, one call submits 800, a later one the last 100,
    // and true follows once both have completed.
    return m_pending.empty() && m_queued == 0;
}

bool TmxPosixAudioDevice::SetVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    // Open, on the engine's worker, hands the volume to the output under the lock.
    std::lock_guard<std::mutex> guard(m_lock);
    m_volume = volume;
    if (m_sink)
        m_sink->SetVolume(volume);
    return true;
}

bool TmxPosixAudioDevice::SetSpectrum(int on, const int32_t* setup)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (on == 0 || !setup || setup[1] == m_spectrumBands)
        return true;
    m_spectrumOn = on;
    m_spectrumMode = setup[0];
    m_spectrumBands = setup[1];
    m_process->SetSpectrum(on, setup[0]);
    // A count of zero or less builds one band, so m_levels has at least two entries; 16 bands give
    // 32.
    const int bands = setup[1] <= 0 ? 1 : setup[1];
    m_process->BuildBands(bands);
    m_levels.assign(static_cast<size_t>(2) * bands, 0);
    return true;
}

bool TmxPosixAudioDevice::GetSpectrum(int32_t** levels)
{
    if (!levels)
        return false;
    {
        // Only the copy is made under the lock; the computation runs on m_workBlock, so it does
        // not hold up the output thread.
        std::lock_guard<std::mutex> guard(m_lock);
        std::memcpy(m_workBlock, m_lastBlock, sizeof m_workBlock);
    }
    TmxSpectrumRequest request{m_levels.data(), static_cast<int32_t>(m_levels.size() / 2)};
    m_process->ComputeSpectrum(m_workBlock, 2048, m_channels > 0 ? m_channels : 1, &request);
    *levels = m_levels.data();
    return true;
}

int TmxPosixAudioDevice::State() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

int TmxPosixAudioDevice::Queued() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queued;
}

int TmxPosixAudioDevice::PendingBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_pending.size());
}
