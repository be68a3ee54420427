// The MP4 writer of the recording container: one ISO base media file (major brand "mp42", minor
// version 0) with an H.264 video track and/or an AAC audio track, muxed by libavformat, with the
// component's own timing and bit-rate rules:
//   - video: time scale = the encoder's time base denominator, sample times = the encoder's
//     decoding and presentation times shifted so that the first frame decodes at 0; the stream
//     headers' SEI unit begins the first sample; the last sample lasts until (2 x largest - second)
//     of the encoder's close times;
//   - audio: time scale 8000, one raw AAC frame per sample, 1024 ticks apart from 0, decoder
//     configuration 15 88 (AAC-LC, 8000 Hz, mono);
//   - the object descriptor's profile levels are 0x15 (visual) and 0 (audio);
//   - the audio elementary-stream descriptor carries the buffer size (largest sample), the largest
//     number of bits in one second of samples and the average bit rate, which the writer computes
//     from the samples and stores into the written file (64-bit maths; 0 for no duration).
//
// A track set fixed at open decides which tracks the file gets; the file's header is written at the
// first sample, once every track of the set has its parameters. All operations answer 0 on success
// and -1 on failure unless stated; the writer is not thread-safe (the container locks it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace AVDECK {

// What the writer needs of the video encoder's settings.
struct Mp4VideoParams
{
    int width = 0;
    int height = 0;
    int timebaseNum = 1;
    int timebaseDen = 15;
    int bframes = 0;
    int bpyramid = 0;
};

// One unit of the encoder's stream headers: its bytes with the 4-byte length prefix.
struct Mp4Nal
{
    const uint8_t* data = nullptr;
    int size = 0;
};

struct Mp4Writer
{
    AVFormatContext* format = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    std::string path;
    // The file, written through the writer's own I/O context: the muxer's bytes go to the file
    // where they belong, except those of its trailer (the movie box), which are kept until close so
    // that the bit rates are stored into them before they are written once.
    int fd = -1;
    AVIOContext* io = nullptr;
    int64_t ioPos = 0;          // where the next write of the muxer lands
    int64_t ioEnd = 0;          // the file's length as the muxer sees it
    int64_t tailStart = -1;     // from here on writes are kept in `tail` (-1: none kept)
    std::vector<uint8_t> tail;  // the trailer's bytes from tailStart on
    uint8_t head[16] = {};      // the file's first bytes (the ftyp box's head)
    bool ioFailed = false;
    bool wantVideo = false;
    bool wantAudio = false;
    bool headerWritten = false;
    bool failed = false;
    // video
    bool videoReady = false;
    std::vector<uint8_t> avcConfig;
    std::vector<uint8_t> pending;  // bytes waiting to begin the next sample (the SEI)
    AVPacket* held = nullptr;      // the last frame, written once its duration is known
    uint64_t timeResolution = 0;
    uint64_t timeIncrement = 0;
    int64_t initialDelay = 0;
    int frameCount = 0;
    int64_t firstCompositionOffset = 0;
    // audio
    bool audioReady = false;
    AVPacket* audioPacket = nullptr;  // reused for every sample; it points at the caller's bytes
    int64_t audioTime = 0;
    std::vector<int> audioSizes;
};

// Creates the file and the writer record; tracks: bit 1 audio, bit 2 video.
int mp4_open(const std::string& path, int tracks, Mp4Writer** writer);
int mp4_set_param(Mp4Writer* writer, const Mp4VideoParams& params);
// SPS, PPS and SEI in this order; answers the bytes taken or -1.
int mp4_write_headers(Mp4Writer* writer, const Mp4Nal* nals, int count);
// One access unit (length-prefixed units back to back) with the encoder's times; answers size.
int mp4_write_frame(Mp4Writer* writer, const uint8_t* data, int size, int64_t dts, int64_t pts,
                    bool keyframe);
int mp4_set_param_audio(Mp4Writer* writer);
int mp4_write_audio_sample(Mp4Writer* writer, const uint8_t* data, int size);
// Finishes the file with the encoder's close times (largest and second presentation times) and
// frees the writer.
int mp4_close(Mp4Writer* writer, int64_t largest, int64_t second);

// The bit rates of one track from its sample sizes and decoding times: buffer size (largest sample),
// maximum (bits in the fullest window of one time scale) and average (bits per second).
struct Mp4BitRates
{
    uint32_t bufferSize = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;
};
Mp4BitRates mp4_bit_rates(const std::vector<int>& sizes, const std::vector<int64_t>& times, int64_t duration,
                          int64_t timescale);

}  // namespace AVDECK
