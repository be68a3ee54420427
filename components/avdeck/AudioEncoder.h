// The audio encoders of a recording: blocks of 16-bit mono 8000 Hz samples in, file bytes out on two
// signals (the file header once, then the coded data), which the recording's file container stores.
// An encoder never touches a file.
//
//   CAudioEncoderPcm    the samples as they are (".pcm").
//   CAudioEncoderAmrnb  "#!AMR\n", then one 12.2 kbit/s storage frame of 32 bytes per 160 samples.
//   CAudioEncoderFAAC   raw AAC-LC access units (no ADTS header), 1024 samples each, 8 kbit/s;
//                       the first calls emit nothing while the encoder fills its look-ahead, and
//                       Close drains the frames it still holds.
//
// Results: 0 success; 1 no memory, 2 no codec instance, 3 the AAC encoder refused its settings.
// The encoders run on the recorder's worker thread while the command thread connects their signals
// and destroys them, hence the locked signals.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace AVDECK {

class CAudioEncoder
{
public:
    virtual ~CAudioEncoder() = default;
    virtual int Open() = 0;
    // Encodes one block of `count` samples (the AMR encoder always takes 160, the AAC one 1024).
    virtual int Encode(const int16_t* samples, int count) = 0;
    virtual int Close() = 0;

    sigslot::locked_signal2<const uint8_t*, int> SignalHeader;
    sigslot::locked_signal2<const uint8_t*, int> SignalData;
};

class CAudioEncoderPcm : public CAudioEncoder
{
public:
    int Open() override;
    int Encode(const int16_t* samples, int count) override;
    int Close() override;
};

class CAudioEncoderAmrnb : public CAudioEncoder
{
public:
    ~CAudioEncoderAmrnb() override;
    int Open() override;
    int Encode(const int16_t* samples, int count) override;
    int Close() override;

private:
    void* m_instance = nullptr;
    uint8_t* m_buffer = nullptr;
};

class CAudioEncoderFAAC : public CAudioEncoder
{
public:
    ~CAudioEncoderFAAC() override;
    int Open() override;
    int Encode(const int16_t* samples, int count) override;
    int Close() override;

    // Samples the encoder takes per call (1024), known once it is open.
    int InputSamples() const { return m_inputSamples; }

private:
    // Emits every packet the encoder has ready.
    int Drain();
    void Free();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_inputSamples = 0;
    int64_t m_pts = 0;
};

}  // namespace AVDECK
