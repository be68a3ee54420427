// The crop check, the BMP writer, the microphone ring with its mixing, and the AVI writer over
// libavformat's AVI muxer and libavcodec's Microsoft Video 1 encoder.
#include "media/video/VideoRecording.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

namespace mmv {

namespace {

// Also the video time base: picture index 30 stands at 2 seconds.
constexpr int kFramesPerSecond = 15;
constexpr int kKeyFrameInterval = 15;
constexpr int kSampleRate = 8000;

// Writes the low byte first, whatever the processor's byte order, and moves the caller's pointer
// on: 0x1234 becomes 34 12. Bits above the lowest 16 are dropped.
void put16(uint8_t*& p, uint32_t v)
{
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t*& p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p, v >> 16);
}

// BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and give 16, while 176
// pixels take 528 and stay 528.
uint32_t paddedRow(int width)
{
    return (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
}

}  // namespace

// The position is tested first, so the subtraction after it cannot wrap. With a 352 wide frame, x
// = 0xFFFFFFF0 and width = 0x20 would add up to 0x10 and seem to fit; here x alone already fails.
// A size of zero passes.
bool cropFits(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t frameWidth,
              uint32_t frameHeight)
{
    // x + width <= frameWidth, without forming the sum.
    return x <= frameWidth && width <= frameWidth - x && y <= frameHeight && height <= frameHeight - y;
}

// Must agree with what writeBmp writes: 14 bytes of file header, 40 of picture header, then the
// padded rows. 176 x 144 gives 54 + 528 * 144 = 76086.
uint32_t bmpFileSize(int width, int height)
{
    return 54 + paddedRow(width) * static_cast<uint32_t>(height);
}

// Writes the crop, or the whole frame when either crop size is zero or less. The crop is not
// checked against the frame here, so it must have passed cropFits; otherwise the row copy reads
// outside `pixels`. The file stays open for the caller, and after false it may hold part of a
// picture.
bool writeBmp(std::FILE* file, const uint8_t* pixels, int stride, int frameWidth, int frameHeight, int x,
              int y, int width, int height)
{
    const bool crop = width > 0 && height > 0;
    const int w = crop ? width : frameWidth;
    const int h = crop ? height : frameHeight;
    const uint32_t row = paddedRow(w);
    const uint32_t image = row * static_cast<uint32_t>(h);
    uint8_t header[54];
    uint8_t* p = header;
    *p++ = 'B';
    *p++ = 'M';
    put32(p, 54 + image);
    put16(p, 0);
    put16(p, 0);
    put32(p, 54);
    put32(p, 40);
    put32(p, static_cast<uint32_t>(w));
    put32(p, static_cast<uint32_t>(h));  // positive: the rows follow bottom-up
    put16(p, 1);
    put16(p, 24);
    put32(p, 0);
    put32(p, image);
    // Resolution and palette counts, 16 bytes that complete the 54.
    for (int i = 0; i < 4; ++i)
        put32(p, 0);
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
        return false;
    // The buffer is bottom-up: the crop's bottom row is buffer row frameHeight - y - h.
    const int firstRow = crop ? frameHeight - y - h : 0;
    const int column = crop ? x : 0;
    // Zero-filled once; the copies touch only the first w * 3 bytes, so the padding stays zero in
    // each row.
    std::vector<uint8_t> line(row, 0);
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = pixels + static_cast<size_t>(firstRow + r) * static_cast<size_t>(stride) +
                             static_cast<size_t>(column) * 3;
        std::memcpy(line.data(), src, static_cast<size_t>(w) * 3);
        if (std::fwrite(line.data(), 1, row, file) != row)
            return false;
    }
    // Brings out a write error still hidden in the stream's buffer, such as a full disk, while the
    // result can report it.
    return std::fflush(file) == 0;
}

// The writing end of the ring; mix is the reading end. Only this method moves m_write and only mix
// moves m_read, which lets them run on two threads without a lock, but not two callers of the same
// end at once.
bool SoundMixer::microphone(const int16_t* samples, int count)
{
    if (count <= 0)
        return true;
    const uint32_t write = m_write.load(std::memory_order_relaxed);
    const uint32_t read = m_read.load(std::memory_order_acquire);
    // One place stays free, so that a full ring is told from an empty one.
    const uint32_t free = (read + kRing - write - 1) % kRing;
    // A block is taken whole or not at all, so the ring never holds a torn block. A dropped block
    // does not count towards m_received.
    if (static_cast<uint32_t>(count) > free) {
        m_dropped.fetch_add(static_cast<uint64_t>(count));
        return false;
    }
    // With 40 places left before the end, a block of 160 is split into 40 there and 120 at the
    // start. Without a wrap the second copy has length zero.
    const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(count), kRing - write);
    std::memcpy(m_ring + write, samples, first * sizeof(int16_t));
    std::memcpy(m_ring, samples + first, (static_cast<uint32_t>(count) - first) * sizeof(int16_t));
    // The release store comes after the copies and pairs with the acquire load in mix, so the
    // reader never sees a position whose samples are not there yet.
    m_write.store((write + static_cast<uint32_t>(count)) % kRing, std::memory_order_release);
    m_received.fetch_add(static_cast<uint64_t>(count));
    return true;
}

// Adds waiting microphone samples to the decoded sound. At most kChunk samples are handled;
// whatever lies beyond that in `out` is left unwritten.
void SoundMixer::mix(const int16_t* decoded, int count, int16_t* out)
{
    count = std::max(0, std::min(count, kChunk));
    const uint32_t read = m_read.load(std::memory_order_relaxed);
    const uint32_t write = m_write.load(std::memory_order_acquire);
    const uint32_t available = (write + kRing - read) % kRing;
    const uint32_t taken = std::min<uint32_t>(static_cast<uint32_t>(count), available);
    // Until kMicrophoneDelay samples have come in, the microphone's samples are still taken from
    // the ring but thrown away, so `out` carries the decoded sound alone.
    const uint32_t used = m_received.load() >= kMicrophoneDelay ? taken : 0;
    for (int i = 0; i < count; ++i) {
        int v = decoded[i];
        // When the ring runs short, the rest is decoded sound only: of 160 samples with 100
        // waiting, the last 60 pass unmixed.
        if (static_cast<uint32_t>(i) < used)
            v += m_ring[(read + static_cast<uint32_t>(i)) % kRing];
        // Summed as int and then limited, since 30000 + 10000 would wrap in 16 bits; it becomes
        // 32767. The lower limit is -32767, so a decoded -32768 changes by one.
        out[i] = static_cast<int16_t>(std::max(-32767, std::min(32767, v)));
    }
    // Stored after the loop: it hands the places back to microphone, which may overwrite them at
    // once.
    m_read.store((read + taken) % kRing, std::memory_order_release);
}

AviWriter::~AviWriter()
{
    close();
}

// Finishes any earlier file first. On false, `failure` names the step and `error` holds its code,
// and everything made so far is freed; on success both stay untouched. The file is created only
// after the encoder and streams are ready, so an earlier failure leaves nothing on disk.
bool AviWriter::open(const std::string& path, int width, int height, int64_t bitRate, bool sound,
                     std::string& failure, int& error)
{
    close();
    // Calls release and not close: without a complete header there is no trailer to write.
    auto fail = [&](const char* step, int code) {
        failure = step;
        error = code;
        release();
        return false;
    };
    m_width = width;
    m_height = height;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    // The "file:" prefix keeps the path a file name whatever it looks like (no protocol of it
    // is ever opened).
    const std::string url = "file:" + path;
    int r = avformat_alloc_output_context2(&m_format, avi, nullptr, url.c_str());
    if (r < 0 || !m_format)
        return fail("avformat_alloc_output_context2", r);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
    if (!codec)
        return fail("avcodec_find_encoder", AVERROR_ENCODER_NOT_FOUND);
    m_video = avformat_new_stream(m_format, nullptr);
    m_encoder = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_soundPacket = av_packet_alloc();
    if (!m_video || !m_encoder || !m_frame || !m_packet || !m_soundPacket)
        return fail("av_alloc", AVERROR(ENOMEM));
    m_encoder->width = width;
    m_encoder->height = height;
    // The encoder takes 15-bit pictures only.
    m_encoder->pix_fmt = AV_PIX_FMT_RGB555LE;
    m_encoder->time_base = AVRational{1, kFramesPerSecond};
    m_encoder->framerate = AVRational{kFramesPerSecond, 1};
    m_encoder->gop_size = kKeyFrameInterval;
    m_encoder->keyint_min = kKeyFrameInterval;
    m_encoder->bit_rate = bitRate;
    if ((r = avcodec_open2(m_encoder, codec, nullptr)) < 0)
        return fail("avcodec_open2", r);
    // Must follow avcodec_open2, since opening the encoder can fill in fields the stream has to
    // describe.
    if ((r = avcodec_parameters_from_context(m_video->codecpar, m_encoder)) < 0)
        return fail("avcodec_parameters_from_context", r);
    m_video->codecpar->codec_tag = MKTAG('M', 'S', 'V', 'C');
    m_video->time_base = m_encoder->time_base;
    m_video->avg_frame_rate = m_encoder->framerate;
    // av_frame_get_buffer sizes its memory from these three fields, so they come first.
    m_frame->format = m_encoder->pix_fmt;
    m_frame->width = width;
    m_frame->height = height;
    if ((r = av_frame_get_buffer(m_frame, 0)) < 0)
        return fail("av_frame_get_buffer", r);
    // Without sound m_sound stays null, and writeSound then refuses every block.
    if (sound) {
        m_sound = avformat_new_stream(m_format, nullptr);
        if (!m_sound)
            return fail("avformat_new_stream", AVERROR(ENOMEM));
        AVCodecParameters* p = m_sound->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_PCM_S16LE;
        p->sample_rate = kSampleRate;
        av_channel_layout_default(&p->ch_layout, 1);
        p->bits_per_coded_sample = 16;
        // One channel of 16 bits: 2 bytes a sample, 128000 bits a second.
        p->block_align = 2;
        p->bit_rate = kSampleRate * 16;
        m_sound->time_base = AVRational{1, kSampleRate};
    }
    if ((r = avio_open(&m_format->pb, url.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("avio_open", r);
    if ((r = avformat_write_header(m_format, nullptr)) < 0)
        return fail("avformat_write_header", r);
    // Opens the gate for writePicture and writeSound, and tells close that a trailer is due.
    m_headerWritten = true;
    m_pending = false;
    m_pendingIndex = -1;
    m_soundPosition = 0;
    m_encoded = 0;
    return true;
}

// Keeps the newest picture back and encodes it when a later index arrives, or in close. For the
// indexes 3, 3, 5 the second picture replaces the first, and 3 is encoded when 5 comes. An index
// below the last one is refused, as positions in the file must not run backwards.
bool AviWriter::writePicture(int64_t index, const uint8_t* pixels, int stride)
{
    std::lock_guard<std::mutex> guard(m_videoLock);
    if (!m_headerWritten || index < 0 || index < m_pendingIndex)
        return false;
    if (m_pending && index > m_pendingIndex && !encodePending())
        return false;
    // The encoder may still hold a reference to the last picture's memory; this gives the frame
    // memory of its own before it is overwritten.
    if (av_frame_make_writable(m_frame) < 0)
        return false;
    for (int y = 0; y < m_height; ++y) {
        // The source is bottom-up and the encoder's frame top-down, so frame row 0 comes from the
        // last buffer row.
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(m_height - 1 - y) * stride;
        uint8_t* dst = m_frame->data[0] + static_cast<ptrdiff_t>(y) * m_frame->linesize[0];
        for (int x = 0; x < m_width; ++x, src += 3, dst += 2) {
            // 5 bits each of red, green and blue, little-endian.
            const unsigned v = ((src[2] >> 3u) << 10u) | ((src[1] >> 3u) << 5u) | (src[0] >> 3u);
            // Pure red (255, 0, 0) gives 31 << 10 = 0x7C00, stored as 00 7C.
            dst[0] = static_cast<uint8_t>(v);
            dst[1] = static_cast<uint8_t>(v >> 8u);
        }
    }
    m_pending = true;
    m_pendingIndex = index;
    return true;
}

// Called with m_videoLock held, as it uses the shared frame, packet and encoder.
bool AviWriter::encodePending()
{
    if (!m_pending)
        return true;
    // Cleared before the work, so a picture that fails is dropped and not tried again.
    m_pending = false;
    if (m_encoded == 0 && m_pendingIndex > 0) {
        // The muxer fills the positions between two pictures with empty ones, but not those
        // before the first: an empty picture at position 0 keeps the first in its place.
        av_packet_unref(m_packet);
        // After the unref the packet has no data, which makes it the empty picture. A first index
        // of 0 skips this step, since its place is already right.
        m_packet->pts = m_packet->dts = 0;
        if (!writePacket(m_packet, m_video))
            return false;
    }
    m_frame->pts = m_pendingIndex;
    if (avcodec_send_frame(m_encoder, m_frame) < 0)
        return false;
    ++m_encoded;
    while (avcodec_receive_packet(m_encoder, m_packet) == 0) {
        // Stamps the packet with the picture's index, in units of 1/15 second.
        m_packet->pts = m_packet->dts = m_pendingIndex;
        const bool written = writePacket(m_packet, m_video);
        av_packet_unref(m_packet);
        if (!written)
            return false;
    }
    return true;
}

// Times come in as picture indexes or sample counts and are converted to the stream's own time
// base, which the muxer may have changed while writing the header.
bool AviWriter::writePacket(AVPacket* packet, AVStream* stream)
{
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, stream == m_video ? m_encoder->time_base : AVRational{1, kSampleRate},
                         stream->time_base);
    // Pictures and sound can arrive on different threads, but the muxer takes one packet at a
    // time. For pictures this lock is taken inside m_videoLock; keep that order.
    std::lock_guard<std::mutex> guard(m_muxLock);
    return av_write_frame(m_format, packet) >= 0;
}

bool AviWriter::writeSound(const int16_t* samples, int count)
{
    if (!m_headerWritten || !m_sound || count <= 0)
        return false;
    // The samples are written from the caller's memory (no copy, no allocation).
    AVPacket* p = m_soundPacket;
    av_packet_unref(p);
    // The packet only borrows the samples, which must stay valid until this call returns; the
    // pointer is cleared after the write so that it does not outlive them.
    p->data = reinterpret_cast<uint8_t*>(const_cast<int16_t*>(samples));
    p->size = count * 2;
    p->pts = p->dts = m_soundPosition;
    p->duration = count;
    p->flags = AV_PKT_FLAG_KEY;
    const bool written = writePacket(p, m_sound);
    p->data = nullptr;
    p->size = 0;
    // Moves on even when the write failed, so later sound keeps its place in time against the
    // pictures.
    m_soundPosition += count;
    return written;
}

// Encodes the picture still held back, drains the encoder, writes the trailer and frees
// everything. Without a written header it only frees, so it can be called again.
void AviWriter::close()
{
    if (m_headerWritten) {
        {
            std::lock_guard<std::mutex> guard(m_videoLock);
            encodePending();
            // A null frame tells the encoder that no more pictures follow, and it then hands out
            // what it still holds.
            avcodec_send_frame(m_encoder, nullptr);
            while (avcodec_receive_packet(m_encoder, m_packet) == 0) {
                writePacket(m_packet, m_video);
                av_packet_unref(m_packet);
            }
        }
        // Taken only after the drain, because writePacket locks this same non-recursive mutex and
        // would block itself.
        std::lock_guard<std::mutex> guard(m_muxLock);
        av_write_trailer(m_format);
        m_headerWritten = false;
    }
    release();
}

// Also runs on a half-finished open, so each member may still be null. The file is closed before
// the context that holds its handle is freed.
void AviWriter::release()
{
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    if (m_format)
        avformat_free_context(m_format);
    m_format = nullptr;
    // The streams belong to the format context and went with it; only the pointers are cleared.
    m_video = m_sound = nullptr;
    avcodec_free_context(&m_encoder);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    av_packet_free(&m_soundPacket);
    m_headerWritten = false;
    m_pending = false;
}

}  // namespace mmv
