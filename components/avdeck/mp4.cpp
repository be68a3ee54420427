#include "components/avdeck/mp4.h"

#include "components/avdeck/AvLibrary.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace AVDECK {

namespace {

constexpr int kAudioRate = 8000;
constexpr int kAudioFrame = 1024;
const uint8_t kAudioConfig[2] = {0x15, 0x88};  // AAC-LC (2), 8000 Hz (index 11), mono

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

bool SetExtradata(AVCodecParameters* par, const uint8_t* data, size_t size)
{
    AV(av_freep)(&par->extradata);
    par->extradata_size = 0;
    par->extradata = static_cast<uint8_t*>(AV(av_mallocz)(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return false;
    std::memcpy(par->extradata, data, size);
    par->extradata_size = static_cast<int>(size);
    return true;
}

// Writes the file's header once every track of the set has its parameters.
bool EnsureHeader(Mp4Writer* w)
{
    if (w->headerWritten)
        return true;
    if (w->failed || (w->wantVideo && !w->videoReady))
        return false;
    if (w->wantVideo && !SetExtradata(w->video->codecpar, w->avcConfig.data(), w->avcConfig.size()))
        return false;
    AVDictionary* options = nullptr;
    AV(av_dict_set)(&options, "brand", "mp42", 0);
    AV(av_dict_set)(&options, "iods_video_profile", "21", 0);  // 0x15
    AV(av_dict_set)(&options, "iods_audio_profile", "0", 0);
    AV(av_dict_set)(&options, "skip_iods", "0", 0);
    // An edit list only where the first video sample is presented after it is decoded.
    if (!w->wantVideo)
        AV(av_dict_set)(&options, "use_editlist", "0", 0);
    if (w->wantVideo)
        AV(av_dict_set_int)(&options, "video_track_timescale", static_cast<int64_t>(w->timeResolution), 0);
    const int rc = AV(avformat_write_header)(w->format, &options);
    AV(av_dict_free)(&options);
    if (rc < 0) {
        w->failed = true;
        return false;
    }
    w->headerWritten = true;
    return true;
}

// Writes the held video frame with the given duration (ticks).
bool WriteHeld(Mp4Writer* w, int64_t duration)
{
    if (!w->held)
        return true;
    w->held->duration = std::max<int64_t>(duration, 1);
    const bool ok = AV(av_write_frame)(w->format, w->held) >= 0;
    AV(av_packet_free)(&w->held);
    return ok;
}

// Finds the descriptor tag `tag` in [p, end) at the start and returns the start of its body.
const uint8_t* DescriptorBody(const uint8_t* p, const uint8_t* end, uint8_t tag, uint32_t* length)
{
    if (p >= end || *p != tag)
        return nullptr;
    ++p;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return nullptr;
        const uint8_t b = *p++;
        len = (len << 7) | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    if (len > uint32_t(end - p))
        return nullptr;
    *length = len;
    return p;
}

// Stores the bit rates into the DecoderConfigDescriptor of the esds box at `box` (size bytes).
void PatchEsds(uint8_t* box, uint32_t size, const Mp4BitRates& rates)
{
    uint8_t* end = box + size;
    uint8_t* p = box + 12;  // box header, version and flags
    uint32_t len = 0;
    const uint8_t* es = DescriptorBody(p, end, 0x03, &len);
    if (!es || len < 3)
        return;
    const uint8_t* esEnd = es + len;
    const uint8_t flags = es[2];
    const uint8_t* q = es + 3;
    if (flags & 0x80)
        q += 2;
    if (flags & 0x40) {
        if (q >= esEnd)
            return;
        q += 1 + *q;
    }
    if (flags & 0x20)
        q += 2;
    if (q >= esEnd)
        return;
    const uint8_t* dc = DescriptorBody(q, esEnd, 0x04, &len);
    if (!dc || len < 13)
        return;
    uint8_t* d = box + (dc - box);
    d[2] = uint8_t(rates.bufferSize >> 16), d[3] = uint8_t(rates.bufferSize >> 8),
    d[4] = uint8_t(rates.bufferSize);
    PutBe32(d + 5, rates.maxBitRate);
    PutBe32(d + 9, rates.avgBitRate);
}

// Stores the bit rates into the esds and btrt boxes of every AAC sample entry of the movie box.
void PatchAudioEntries(uint8_t* moov, size_t moovSize, const Mp4BitRates& rates)
{
    for (size_t i = 4; i + 4 <= moovSize; ++i) {
        if (std::memcmp(&moov[i], "mp4a", 4) != 0)
            continue;
        const size_t entry = i - 4;
        const uint64_t entrySize = Be32(&moov[entry]);
        if (entrySize < 36 || entrySize > moovSize - entry)
            continue;
        // Children follow the 8-byte box header and the 28 bytes of the audio sample entry.
        for (size_t child = entry + 36; child + 8 <= entry + entrySize;) {
            const uint32_t childSize = Be32(&moov[child]);
            if (childSize < 8 || childSize > entry + entrySize - child)
                break;
            if (std::memcmp(&moov[child + 4], "esds", 4) == 0 && childSize >= 12) {
                PatchEsds(&moov[child], childSize, rates);
            } else if (std::memcmp(&moov[child + 4], "btrt", 4) == 0 && childSize >= 20) {
                PutBe32(&moov[child + 8], rates.bufferSize);
                PutBe32(&moov[child + 12], rates.maxBitRate);
                PutBe32(&moov[child + 16], rates.avgBitRate);
            }
            child += childSize;
        }
    }
}

// Writes `size` bytes at `offset` of the file, whatever the number of calls it takes.
bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n, size -= size_t(n), offset += n;
    }
    return true;
}

// The muxer's output: bytes before tailStart go to the file at the muxer's position; those from
// tailStart on are kept in the tail. The first 16 bytes are also kept, for the ftyp box's head.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
int IoWrite(void* opaque, const uint8_t* data, int size)
#else
int IoWrite(void* opaque, uint8_t* data, int size)
#endif
{
    Mp4Writer* w = static_cast<Mp4Writer*>(opaque);
    if (size <= 0)
        return 0;
    const int64_t pos = w->ioPos;
    const int64_t end = pos + size;
    for (int64_t at = pos; at < end && at < int64_t(sizeof w->head); ++at)
        w->head[at] = data[at - pos];
    int64_t fileEnd = end;
    if (w->tailStart >= 0 && end > w->tailStart) {
        fileEnd = std::max(pos, w->tailStart);
        const size_t from = size_t(fileEnd - w->tailStart);
        if (w->tail.size() < size_t(end - w->tailStart))
            w->tail.resize(size_t(end - w->tailStart));
        std::memcpy(&w->tail[from], data + (fileEnd - pos), size_t(end - fileEnd));
    }
    if (fileEnd > pos && !WriteAt(w->fd, data, size_t(fileEnd - pos), pos)) {
        w->ioFailed = true;
        return AVERROR(errno ? errno : EIO);
    }
    w->ioPos = end;
    w->ioEnd = std::max(w->ioEnd, end);
    return size;
}

int64_t IoSeek(void* opaque, int64_t offset, int whence)
{
    Mp4Writer* w = static_cast<Mp4Writer*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return w->ioEnd;
    int64_t pos = offset;
    if (whence == SEEK_CUR)
        pos += w->ioPos;
    else if (whence == SEEK_END)
        pos += w->ioEnd;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (pos < 0)
        return AVERROR(EINVAL);
    w->ioPos = pos;
    return pos;
}

// Finishes the file: the ftyp minor version becomes 0, the audio bit rates go into every movie
// box of the kept trailer, which is then written. Box sizes do not change.
bool FinishFile(Mp4Writer* w, bool audio, const Mp4BitRates& rates)
{
    std::vector<uint8_t>& t = w->tail;
    for (size_t offset = 0; audio && offset + 8 <= t.size();) {
        uint64_t size = Be32(&t[offset]);
        size_t headSize = 8;
        if (size == 1) {
            if (offset + 16 > t.size())
                break;
            size = (uint64_t(Be32(&t[offset + 8])) << 32) | Be32(&t[offset + 12]);
            headSize = 16;
        }
        if (size < headSize || size > t.size() - offset)
            break;
        if (std::memcmp(&t[offset + 4], "moov", 4) == 0)
            PatchAudioEntries(&t[offset], size_t(size), rates);
        offset += size_t(size);
    }
    bool ok = !w->ioFailed && (t.empty() || WriteAt(w->fd, t.data(), t.size(), w->tailStart));
    if (ok && w->ioEnd >= 16 && std::memcmp(w->head + 4, "ftyp", 4) == 0 && Be32(w->head) >= 16) {
        const uint8_t zero[4] = {0, 0, 0, 0};
        ok = WriteAt(w->fd, zero, 4, 12);
    }
    return ok;
}

// Frees the writer's I/O context and closes the file.
void CloseFile(Mp4Writer* w)
{
    if (w->format)
        w->format->pb = nullptr;
    if (w->io) {
        AV(av_freep)(&w->io->buffer);
        AV(avio_context_free)(&w->io);
    }
    if (w->fd >= 0)
        ::close(w->fd);
    w->fd = -1;
}

}  // namespace

Mp4BitRates mp4_bit_rates(const std::vector<int>& sizes, const std::vector<int64_t>& times, int64_t duration,
                          int64_t timescale)
{
    Mp4BitRates rates;
    uint64_t total = 0, windowBytes = 0, maximum = 0;
    int64_t windowStart = 0;
    for (size_t i = 0; i < sizes.size() && i < times.size(); ++i) {
        const uint64_t length = static_cast<uint64_t>(std::max(sizes[i], 0));
        rates.bufferSize = std::max<uint32_t>(rates.bufferSize, static_cast<uint32_t>(length));
        total += length;
        windowBytes += length;
        if (times[i] > windowStart + timescale) {
            maximum = std::max(maximum, windowBytes);
            windowStart = times[i];
            windowBytes = 0;
        }
    }
    if (duration > 0 && timescale > 0) {
        const double seconds = double(duration) / double(timescale);
        rates.avgBitRate =
            static_cast<uint32_t>(std::min<double>(double(total) / seconds * 8.0, 4294967295.0));
    }
    rates.maxBitRate = static_cast<uint32_t>(std::min<uint64_t>(maximum * 8, 0xFFFFFFFFu));
    return rates;
}

int mp4_open(const std::string& path, int tracks, Mp4Writer** writer)
{
    if (!writer)
        return -1;
    *writer = nullptr;
    if (!AvLib().ok)
        return -1;
    auto* w = new (std::nothrow) Mp4Writer;
    if (!w)
        return -1;
    w->path = path;
    w->wantAudio = (tracks & 1) != 0;
    w->wantVideo = (tracks & 2) != 0;
    if (AV(avformat_alloc_output_context2)(&w->format, nullptr, "mp4", path.c_str()) < 0 || !w->format) {
        mp4_close(w, 0, 0);
        return -1;
    }
    // The file is created (or truncated) as libavformat's file protocol does; the muxer writes it
    // through a buffer of the same size as that protocol's.
    constexpr int kIoBuffer = 32768;
    w->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    uint8_t* buffer = w->fd >= 0 ? static_cast<uint8_t*>(AV(av_malloc)(kIoBuffer)) : nullptr;
    if (buffer)
        w->io = AV(avio_alloc_context)(buffer, kIoBuffer, 1, w, nullptr, IoWrite, IoSeek);
    if (!w->io) {
        AV(av_freep)(&buffer);
        mp4_close(w, 0, 0);
        return -1;
    }
    w->format->pb = w->io;
    w->format->flush_packets = 0;
    // The video track comes first, as the encoder's parameters arrive before any audio.
    if (w->wantVideo) {
        w->video = AV(avformat_new_stream)(w->format, nullptr);
        if (!w->video) {
            mp4_close(w, 0, 0);
            return -1;
        }
        w->video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        w->video->codecpar->codec_id = AV_CODEC_ID_H264;
    }
    if (w->wantAudio) {
        w->audio = AV(avformat_new_stream)(w->format, nullptr);
        if (!w->audio) {
            mp4_close(w, 0, 0);
            return -1;
        }
        AVCodecParameters* par = w->audio->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_AAC;
        par->sample_rate = kAudioRate;
        AV(av_channel_layout_default)(&par->ch_layout, 1);
        par->bits_per_coded_sample = 16;
        par->frame_size = kAudioFrame;
        w->audio->time_base = AVRational{1, kAudioRate};
        w->audioPacket = AV(av_packet_alloc)();
        if (!w->audioPacket || !SetExtradata(par, kAudioConfig, sizeof kAudioConfig)) {
            mp4_close(w, 0, 0);
            return -1;
        }
    }
    *writer = w;
    return 0;
}

int mp4_set_param(Mp4Writer* w, const Mp4VideoParams& params)
{
    if (!w || !w->video || w->headerWritten)
        return -1;
    const int delayFrames = params.bframes == 0 ? 0 : (params.bpyramid ? 2 : 1);
    const uint64_t multiplier = 0 * uint64_t(delayFrames) + 1;  // DTS compression is off
    if (params.timebaseDen <= 0 || params.timebaseNum <= 0 || params.width <= 0 || params.height <= 0)
        return -1;
    w->timeResolution = uint64_t(params.timebaseDen) * multiplier;
    w->timeIncrement = uint64_t(params.timebaseNum) * multiplier;
    if (w->timeResolution > 0x0FFFFFFF)
        return -1;
    AVCodecParameters* par = w->video->codecpar;
    par->width = params.width;
    par->height = params.height;
    w->video->time_base = AVRational{1, static_cast<int>(w->timeResolution)};
    return 0;
}

int mp4_write_headers(Mp4Writer* w, const Mp4Nal* nals, int count)
{
    if (!w || !w->video || !nals || count < 3)
        return -1;
    const Mp4Nal& sps = nals[0];
    const Mp4Nal& pps = nals[1];
    const Mp4Nal& sei = nals[2];
    // SPS and PPS without their length prefix; the SPS needs its NAL header and three profile bytes.
    if (!sps.data || sps.size < 4 + 4 || !pps.data || pps.size < 4 + 1 || sps.size - 4 > 0xFFFF ||
        pps.size - 4 > 0xFFFF || (sei.size > 0 && !sei.data) || sei.size < 0)
        return -1;
    const uint8_t* s = sps.data + 4;
    const int sLen = sps.size - 4;
    const uint8_t* p = pps.data + 4;
    const int pLen = pps.size - 4;
    std::vector<uint8_t>& c = w->avcConfig;
    c.clear();
    c.push_back(1);     // configuration version
    c.push_back(s[1]);  // profile indication
    c.push_back(s[2]);  // profile compatibility
    c.push_back(s[3]);  // level indication
    c.push_back(0xFF);  // 4-byte lengths
    c.push_back(0xE1);  // one SPS
    c.push_back(uint8_t(sLen >> 8)), c.push_back(uint8_t(sLen));
    c.insert(c.end(), s, s + sLen);
    c.push_back(1);  // one PPS
    c.push_back(uint8_t(pLen >> 8)), c.push_back(uint8_t(pLen));
    c.insert(c.end(), p, p + pLen);
    if (sei.size > 0)
        w->pending.insert(w->pending.end(), sei.data, sei.data + sei.size);
    w->videoReady = w->timeResolution > 0;
    return sps.size + pps.size + sei.size;
}

int mp4_write_frame(Mp4Writer* w, const uint8_t* data, int size, int64_t dts, int64_t pts, bool keyframe)
{
    if (!w || !w->video || !data || size <= 0 || !EnsureHeader(w))
        return -1;
    if (w->frameCount == 0)
        w->initialDelay = -dts;
    const int64_t inc = static_cast<int64_t>(w->timeIncrement);
    const int64_t sampleDts = (dts + w->initialDelay) * inc;
    const int64_t sampleCts = (pts + w->initialDelay) * inc;
    AVPacket* packet = AV(av_packet_alloc)();
    if (!packet || AV(av_new_packet)(packet, static_cast<int>(w->pending.size()) + size) < 0) {
        AV(av_packet_free)(&packet);
        return -1;
    }
    std::copy(w->pending.begin(), w->pending.end(), packet->data);
    std::memcpy(packet->data + w->pending.size(), data, static_cast<size_t>(size));
    w->pending.clear();
    packet->stream_index = w->video->index;
    packet->dts = sampleDts;
    packet->pts = sampleCts;
    if (keyframe)
        packet->flags |= AV_PKT_FLAG_KEY;
    if (w->frameCount == 0)
        w->firstCompositionOffset = sampleCts - sampleDts;
    if (w->held && !WriteHeld(w, sampleDts - w->held->dts)) {
        AV(av_packet_free)(&packet);
        return -1;
    }
    w->held = packet;
    ++w->frameCount;
    return size;
}

int mp4_set_param_audio(Mp4Writer* w)
{
    if (!w || !w->audio)
        return -1;
    w->audioReady = true;
    return 0;
}

int mp4_write_audio_sample(Mp4Writer* w, const uint8_t* data, int size)
{
    if (!w || !w->audio || !w->audioReady || !data || size <= 0 || size > 2048 || !EnsureHeader(w))
        return -1;
    // The muxer copies the bytes of a packet that has no buffer of its own before it returns, so the
    // packet points at the caller's bytes instead of a copy.
    AVPacket* packet = w->audioPacket;
    packet->buf = nullptr;
    packet->data = const_cast<uint8_t*>(data);
    packet->size = size;
    packet->stream_index = w->audio->index;
    packet->dts = packet->pts = w->audioTime;
    packet->duration = kAudioFrame;
    packet->flags = AV_PKT_FLAG_KEY;
    const int rc = AV(av_write_frame)(w->format, packet);
    packet->data = nullptr;
    packet->size = 0;
    if (rc < 0)
        return -1;
    w->audioSizes.push_back(size);
    w->audioTime += kAudioFrame;
    return 0;
}

int mp4_close(Mp4Writer* w, int64_t largest, int64_t second)
{
    if (!w)
        return 0;
    int result = 0;
    if (w->format && w->io) {
        // A file without any sample still gets its tracks (a video track needs its parameters).
        EnsureHeader(w);
        if (w->held) {
            const int64_t inc = static_cast<int64_t>(w->timeIncrement);
            // The close times are the encoder's own presentation times: shifted like every sample's.
            const int64_t wanted = (2 * largest - second + w->initialDelay) * inc;
            const int64_t lastDts = w->held->dts;
            const int64_t duration = wanted > lastDts ? wanted - lastDts : (largest - second) * inc;
            if (!WriteHeld(w, duration))
                result = -1;
        }
        // The trailer's bytes are kept from the current end of the samples on.
        w->tailStart = AV(avio_seek)(w->io, 0, SEEK_CUR);
        if (w->headerWritten && AV(av_write_trailer)(w->format) < 0)
            result = -1;
        AV(avio_flush)(w->io);
        if (w->headerWritten) {
            std::vector<int64_t> times(w->audioSizes.size());
            for (size_t i = 0; i < times.size(); ++i)
                times[i] = int64_t(i) * kAudioFrame;
            const Mp4BitRates rates =
                mp4_bit_rates(w->audioSizes, times, int64_t(w->audioSizes.size()) * kAudioFrame, kAudioRate);
            if (!FinishFile(w, w->audio != nullptr, rates))
                result = -1;
        } else {
            result = -1;
        }
    }
    CloseFile(w);
    AV(av_packet_free)(&w->held);
    AV(av_packet_free)(&w->audioPacket);
    AV(avformat_free_context)(w->format);
    delete w;
    return result;
}

}  // namespace AVDECK
