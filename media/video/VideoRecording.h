// What snapshots and recordings are made of, apart from the channels: the crop check, the BMP
// writer, the microphone ring with the mixing of the bound voice channel's sound, and the AVI
// writer (Microsoft Video 1 pictures at 15 a second, 16-bit PCM at 8000 samples a second, mono).
// Pictures are 24-bit blue-green-red with their rows bottom-up, as the render callbacks hold them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace mmv {

// True when the rectangle lies inside a frame of frameWidth x frameHeight, all values taken as
// unsigned and compared without overflow (x + width may pass 2^32).
bool cropFits(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t frameWidth,
              uint32_t frameHeight);

// Bytes of a BMP file of a width x height picture (rows filled up to a multiple of 4 bytes).
uint32_t bmpFileSize(int width, int height);

// Writes a 24-bit bottom-up BMP of the frame (bottom row first in `pixels`, `stride` bytes a row),
// or of the crop when its width and height are both non-zero (x, y counted from the top left
// corner; the crop must fit). False when a write fails.
bool writeBmp(std::FILE* file, const uint8_t* pixels, int stride, int frameWidth, int frameHeight, int x,
              int y, int width, int height);

// The microphone samples of the bound voice channel on their way to the mix: a ring written by
// the microphone hook and read by the mixing hook (one writer, one reader, each on its own
// position). A chunk that does not fit into the free part of the ring is dropped whole; the
// reader never passes the writer.
class SoundMixer
{
public:
    static constexpr int kRing = 16000;
    static constexpr int kChunk = 160;  // 20 ms at 8000 samples a second
    // The microphone is mixed in once this many of its samples arrived (0.4 s).
    static constexpr uint64_t kMicrophoneDelay = 3200;

    // False when the chunk was dropped (the ring is full).
    bool microphone(const int16_t* samples, int count);
    // Mixes `count` (at most kChunk) decoded samples with the microphone into `out`, each sum
    // limited to -32767..32767, and takes the microphone samples it used (or, before the
    // microphone's delay, dropped) off the ring.
    void mix(const int16_t* decoded, int count, int16_t* out);
    uint64_t received() const { return m_received.load(); }
    uint64_t dropped() const { return m_dropped.load(); }

private:
    int16_t m_ring[kRing] = {};
    std::atomic<uint32_t> m_read{0};
    std::atomic<uint32_t> m_write{0};
    std::atomic<uint64_t> m_received{0};
    std::atomic<uint64_t> m_dropped{0};
};

// An AVI file written through libavformat: a Microsoft Video 1 stream of 15 frame positions a
// second, and optionally a PCM stream. Pictures are placed by their position: a picture for the
// position of the one before replaces it, and positions without a picture stay empty. The video
// and the sound may be written from two threads.
class AviWriter
{
public:
    AviWriter() = default;
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;
    ~AviWriter();

    // Creates the file (width and height multiples of 4); on failure `failure` names the step and
    // the error code, and nothing stays open.
    bool open(const std::string& path, int width, int height, int64_t bitRate, bool sound,
              std::string& failure, int& error);
    bool hasSound() const { return m_sound != nullptr; }
    // The picture for frame position `index` (bottom row first). A position before the last one
    // is refused.
    bool writePicture(int64_t index, const uint8_t* pixels, int stride);
    // Appends samples to the sound track.
    bool writeSound(const int16_t* samples, int count);
    // Encodes the last picture and completes the file.
    void close();
    uint64_t picturesEncoded() const { return m_encoded; }

private:
    bool encodePending();
    bool writePacket(AVPacket* packet, AVStream* stream);
    void release();

    std::mutex m_muxLock;  // the file, shared by the picture and the sound threads
    std::mutex m_videoLock;
    AVFormatContext* m_format = nullptr;
    AVStream* m_video = nullptr;
    AVStream* m_sound = nullptr;
    AVCodecContext* m_encoder = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    AVPacket* m_soundPacket = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_pending = false;
    int64_t m_pendingIndex = -1;
    int64_t m_soundPosition = 0;
    uint64_t m_encoded = 0;
    bool m_headerWritten = false;
};

}  // namespace mmv
