// The audio decoders of the player: a recorded ".amr" or ".pcm" file back into blocks of 160
// samples (16-bit mono 8000 Hz), emitted on a signal, then a completion signal at the end of the
// file. The decoders read their file themselves.
//
// Decoder() runs on the player's thread until the file ends, a read fails or Stop() is called from
// another thread; Stop() waits (up to 3000 ms) for the pass in progress, which the event marks: reset
// while a pass works, set between passes.
//
// A damaged file never keeps Decoder() busy: an AMR buffer that holds no decodable frame loses its
// first byte and the search goes on, so any file ends in a completion; a ".pcm" file whose length is
// not a whole number of blocks has its last block padded with silence.
#pragma once

#include "platform/talkbase/Event.h"
#include "platform/talkbase/FileStream.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace AVDECK {

class CAudioDecoder
{
public:
    virtual ~CAudioDecoder() = default;
    // Opens and checks the file: 0, 1003 (no memory), 1502 (cannot open), 1503 (cannot read the
    // header), 1504 (not this kind of file), 1536 (codec cannot be opened).
    virtual int Open(const std::string& path) = 0;
    virtual int Decoder() = 0;
    virtual void Stop();
    virtual int Close() = 0;

    sigslot::locked_signal2<const int16_t*, int> SignalSamples;
    sigslot::locked_signal0<> SignalDecodeComplete;

protected:
    enum { kCreated = 0, kOpen = 1, kStopping = 2 };
    std::unique_ptr<talk_base::Event> m_event;
    std::unique_ptr<talk_base::FileStream> m_stream;
    std::atomic<int> m_state{kCreated};
};

class CAudioDecoderAmrnb : public CAudioDecoder
{
public:
    ~CAudioDecoderAmrnb() override;
    int Open(const std::string& path) override;
    int Decoder() override;
    int Close() override;

    static constexpr int kBufferBytes = 1024;

private:
    void* m_instance = nullptr;
    uint8_t* m_buffer = nullptr;
};

class CAudioDecoderPcm : public CAudioDecoder
{
public:
    ~CAudioDecoderPcm() override;
    int Open(const std::string& path) override;
    int Decoder() override;
    int Close() override;

    static constexpr int kBlockBytes = 320;

private:
    uint8_t* m_buffer = nullptr;
};

}  // namespace AVDECK
