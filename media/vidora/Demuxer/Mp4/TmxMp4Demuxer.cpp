/*
 * Takes a file block by block into a ring buffer and turns the buffered bytes into packets. Parse
 * appends a block only when it continues the stream at m_expected, then loops over m_state: box
 * headers, the body of a top-level box, then samples. The box classes read from the same ring,
 * because the demuxer hands itself to BoxMOOV::Read as their reader. In the sample state EmitVideo
 * and EmitAudio each return the position they are finished with, and Parse drops bytes up to the
 * lower of the two. m_error is sticky: once it is set, Parse accepts further blocks and does
 * nothing with them.
 */
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/codecs/mpeg4/M4vConfig.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint8_t kStartCode[3] = {0, 0, 1};

// Compares four bytes after folding ASCII capitals, so "M4A " matches the entry "m4a ". The
// trailing spaces in the table are part of the brand and must stay.
bool BrandSupported(const uint8_t* brand)
{
    static const char* const kBrands[] = {"3gp4", "3gp5", "3gp6", "3gp7", "3gr4", "3gr6", "3gs6",
                                          "3ge6", "3gg6", "mp42", "mp41", "mmp4", "iso2", "isom",
                                          "avc1", "qt  ", "m4a ", "m4p ", "m4b ", "mp71"};
    char folded[4];
    for (int i = 0; i < 4; ++i)
        folded[i] = brand[i] >= 'A' && brand[i] <= 'Z' ? char(brand[i] - 'A' + 'a') : char(brand[i]);
    for (const char* b : kBrands) {
        if (std::memcmp(b, folded, 4) == 0)
            return true;
    }
    return false;
}

// Rounds down and saturates at INT32_MAX: 3003 units at a timescale of 30000 give 3003000 / 30000
// = 100 ms. A zero timescale yields 0 instead of a division by zero.
int32_t Ms(uint64_t units, uint32_t timescale)
{
    if (timescale == 0)
        return 0;
    const uint64_t ms = units * 1000 / timescale;
    return ms > INT32_MAX ? INT32_MAX : int32_t(ms);
}

}  // namespace

TmxMp4Demuxer::TmxMp4Demuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxMp4)
{
    m_ring = static_cast<uint8_t*>(TmxMalloc(kRingSize));
    // Ring indexes are taken modulo m_size, so it must not be 0 even when the allocation failed.
    // With size 1, both Buffered() and Free() are 0.
    m_size = m_ring ? kRingSize : 1;
    m_work = static_cast<uint8_t*>(TmxMalloc(kWorkSize));
    m_aggregate = static_cast<uint8_t*>(TmxMalloc(kWorkSize));
    m_scratch = static_cast<uint8_t*>(TmxMalloc(kWorkSize));
    // Ready() does not look at m_scratch, so a failed scratch buffer is made visible to it by
    // giving up m_work.
    if (!m_scratch)
        TmxFreeSafe(&m_work);
}

TmxMp4Demuxer::~TmxMp4Demuxer()
{
    TmxFreeSafe(&m_ring);
    TmxFreeSafe(&m_work);
    TmxFreeSafe(&m_aggregate);
    TmxFreeSafe(&m_scratch);
}

// Running out of bytes sets m_error and yields 0. Later reads then yield 0 as well, so a box
// parser may read several fields and check Error() once.
uint8_t TmxMp4Demuxer::ReadU8()
{
    if (m_error || Buffered() < 1) {
        m_error = true;
        return 0;
    }
    const uint8_t v = m_ring[m_read];
    m_read = (m_read + 1) % m_size;
    return v;
}

uint16_t TmxMp4Demuxer::ReadU16()
{
    // The high half is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated; in one expression the halves could be swapped.
    const uint16_t hi = ReadU8();
    return uint16_t(hi << 8 | ReadU8());
}

uint32_t TmxMp4Demuxer::ReadU32()
{
    const uint32_t hi = ReadU16();
    return hi << 16 | ReadU16();
}

// All or nothing: a request beyond the buffered bytes copies none of them and sets m_error. The
// copy takes the part up to the end of the ring first, then the rest from its start; the second
// part is empty when nothing wraps.
bool TmxMp4Demuxer::ReadBytes(uint8_t* out, int32_t n)
{
    if (m_error || n < 0 || n > Buffered()) {
        m_error = true;
        return false;
    }
    if (n == 0)
        return true;
    const int64_t first = std::min<int64_t>(n, m_size - m_read);
    std::memcpy(out, m_ring + m_read, size_t(first));
    std::memcpy(out + first, m_ring, size_t(n - first));
    m_read = (m_read + n) % m_size;
    return true;
}

// A distance outside both ranges leaves the read index alone and sets no error. The remainder of a
// negative number is negative in C++, hence the second addition: with size 10 and index 2, a skip
// of -4 gives -2, then 8.
void TmxMp4Demuxer::Skip(int64_t n)
{
    // Forward within the buffered bytes, or back over bytes not yet written over.
    if ((n >= 0 && n <= Buffered()) || (n < 0 && -n <= Free()))
        m_read = ((m_read + n) % m_size + m_size) % m_size;
}

// Leaves the read index where it is, so both tracks can take samples from the same range in any
// order. A wrapped sample is joined in `scratch`, which needs room for n bytes and is overwritten
// by the next wrapped one.
const uint8_t* TmxMp4Demuxer::Bytes(int64_t position, int32_t n, uint8_t* scratch) const
{
    const int64_t at = (m_read + (position - ReadPosition())) % m_size;
    if (at + n <= m_size)
        return m_ring + at;
    const int64_t first = m_size - at;
    std::memcpy(scratch, m_ring + at, size_t(first));
    std::memcpy(scratch + first, m_ring, size_t(n - first));
    return scratch;
}

// Grows or shrinks the ring while keeping its content, which is laid out from index 0. The new
// size must exceed the content by at least one byte, since one slot stays free to tell a full ring
// from an empty one. On failure the old ring remains in use.
bool TmxMp4Demuxer::Resize(int32_t size)
{
    const int64_t b = Buffered();
    if (size <= b + 1)
        return false;
    auto* ring = static_cast<uint8_t*>(TmxMalloc(size_t(size)));
    if (!ring)
        return false;
    const int64_t first = std::min<int64_t>(b, m_size - m_read);
    std::memcpy(ring, m_ring + m_read, size_t(first));
    std::memcpy(ring + first, m_ring, size_t(b - first));
    TmxFreeSafe(&m_ring);
    m_ring = ring;
    m_size = size;
    m_read = 0;
    m_write = b;
    return true;
}

// Discards the buffered bytes and moves the stream to `position`. Blocks that still arrive from
// the old place no longer match m_expected, so Parse passes over them.
bool TmxMp4Demuxer::Jump(int64_t position)
{
    m_expected = position;
    Empty();
    if (SeekToByte(position))
        return true;
    // Without the jump the file cannot be read in order: the demuxer stops.
    m_error = true;
    if (m_notify)
        m_notify->OnDemuxError(401);
    return false;
}

// Ends the parse by reporting both codecs as unsupported rather than through OnDemuxError. The
// cleared media info keeps no values from a partly read file.
void TmxMp4Demuxer::Unsupported()
{
    m_mediaInfo = TmxMediaInfo{};
    m_mediaInfo.audioCodec = kTmxAudioUnsupported;
    m_mediaInfo.videoCodec = kTmxVideoUnsupported;
    m_error = true;
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
}

void TmxMp4Demuxer::AnnounceMedia()
{
    m_mediaInfo = TmxMediaInfo{};
    m_mediaInfo.container = 2;
    // -1 stands for no track seen yet, so that a real duration of 0 still takes part in the
    // minimum below.
    int64_t duration = -1;
    m_mediaInfo.videoCodec = kTmxVideoNone;
    m_mediaInfo.audioCodec = kTmxAudioNone;
    if (m_moov->video) {
        const BoxMDIA& v = *m_moov->video->mdia;
        duration = v.DurationMs();
        m_mediaInfo.videoCodec = int32_t(v.Codec());
        m_mediaInfo.width = v.stsd->entries[0].width;
        m_mediaInfo.height = v.stsd->entries[0].height;
        m_mediaInfo.frameRate = v.FrameRate();
        m_mediaInfo.videoDataRate = v.BitRate();
        // A size found in the decoder configuration replaces the one from the sample entry and
        // clears m_videoSizePending, so EmitVideo does not search the samples for it.
        if (v.Codec() == kTmxVideoMpeg4 && v.stsd->decoderConfigLength > 0)
            TakeVideoSize(v.stsd->decoderConfig, v.stsd->decoderConfigLength);
    }
    if (m_moov->audio) {
        const BoxMDIA& a = *m_moov->audio->mdia;
        // The shorter track sets the duration: video of 10000 ms and audio of 9500 ms give 9500.
        duration = duration < 0 ? a.DurationMs() : std::min(duration, a.DurationMs());
        m_mediaInfo.audioCodec = int32_t(a.Codec());
        m_mediaInfo.audioBitrate = a.BitRate();
        m_mediaInfo.sampleRate = int32_t(std::min<uint32_t>(a.stsd->entries[0].sampleRate, INT32_MAX));
        m_mediaInfo.channels = a.stsd->entries[0].channels;
        // AMR narrowband is 8000 Hz mono by definition, so the sample entry's values are not
        // relied on.
        if (a.Codec() == kTmxAudioAmrNb) {
            m_mediaInfo.sampleRate = 8000;
            m_mediaInfo.channels = 1;
        }
        if (a.Codec() == kTmxAudioAmrWb || a.Codec() == kTmxAudioUnsupported)
            TMX_LOG_ERROR("[Dumexer] Unsupported audio format =%d", int(a.Codec()));
    }
    m_durationMs = int32_t(std::min<int64_t>(std::max<int64_t>(duration, 0), INT32_MAX));
    m_mediaInfo.durationMs = m_durationMs;
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
}

bool TmxMp4Demuxer::Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    if (m_error)
        return true;
    if (total > 0)
        m_totalSize = total;
    bool result = true;
    // Runs once, on the first block at position 0, and needs 12 bytes of it: box size, "ftyp" and
    // major brand. The two leading zero bytes limit the ftyp box to less than 65536 bytes. Only
    // the major brand counts; the compatible brands are not read.
    if (m_brandPending && position == 0 && data && length > 0) {
        m_brandPending = false;
        if (length < 12 || data[0] != 0 || data[1] != 0 || std::memcmp(data + 4, "ftyp", 4) != 0 ||
            !BrandSupported(data + 8)) {
            Unsupported();
            return true;
        }
    }
    if (data && length > 0 && position == m_expected) {
        // Nothing of the block is taken and m_expected stays, so the same block fits when it is
        // offered again. The loop below still runs, because emitting samples is what makes room in
        // the ring.
        if (Free() < length) {
            result = false;
        } else {
            const int64_t first = std::min<int64_t>(length, m_size - m_write);
            std::memcpy(m_ring + m_write, data, size_t(first));
            std::memcpy(m_ring, data + first, size_t(length - first));
            m_write = (m_write + length) % m_size;
            m_expected += length;
        }
    }
    for (;;) {
        const int64_t b = Buffered();
        const int64_t c = ReadPosition();
        if (m_state == 0) {
            // The header is only peeked at until it is complete, so a call that ends in the middle
            // of one leaves the ring unchanged for the next call.
            if (b < 8)
                break;
            const uint32_t size32 =
                uint32_t(PeekAt(0)) << 24 | uint32_t(PeekAt(1)) << 16 | uint32_t(PeekAt(2)) << 8 | PeekAt(3);
            int64_t size = size32;
            int header = 8;
            if (size32 == 1) {
                // A 64-bit size follows the type.
                if (b < 16)
                    break;
                uint64_t large = 0;
                for (int i = 8; i < 16; ++i)
                    large = large << 8 | PeekAt(i);
                // A size beyond int64_t becomes -1, which the check against the header length
                // below turns into an error.
                size = large > uint64_t(INT64_MAX) ? -1 : int64_t(large);
                header = 16;
            } else if (size32 == 0) {
                // The box runs to the end of the file.
                size = m_totalSize - c;
            }
            // Also catches a box of size 0 while the total size is unknown: 0 minus its position
            // is never as large as the header. A size below the header would leave m_skipLeft
            // negative.
            if (size < header || (m_totalSize > 0 && size - 8 > m_totalSize)) {
                m_error = true;
                if (m_notify)
                    m_notify->OnDemuxError(4095);
                return false;
            }
            Skip(4);
            m_boxType = ReadU32();
            Skip(header - 8);
            m_boxSize = size;
            m_skipLeft = size - header;
            m_state = 1;
            if (m_boxType == TmxFourCc("mdat")) {
                // With the tables known, the sample state is entered and Parse does not leave it
                // again. Samples are found by their file offsets from here on, not by walking
                // boxes.
                if (m_moovParsed) {
                    m_mdatSeen = true;
                    m_nextVideo = 0;
                    m_nextAudio = 0;
                    m_state = 2;
                    continue;
                }
                // Of several mdat boxes ahead of moov, the largest is the one returned to. c was
                // taken before the header was consumed, so m_mdatStart points at the header, which
                // is read a second time after the jump back.
                if (size > m_mdatSize) {
                    m_mdatStart = c;
                    m_mdatSize = size;
                }
                m_mdatSeen = true;
                m_state = 0;
                // An mdat at 32 with a size of 5000000 leads to a jump to 5000032, where the next
                // box header is expected. The state must be 0 before the jump.
                if (!Jump(c + size))
                    return false;
                break;
            }
            continue;
        }
        if (m_state == 1) {
            if (m_boxType != TmxFourCc("moov")) {
                // Other top-level boxes are passed over as their bytes arrive.
                const int64_t n = std::min(b, m_skipLeft);
                Skip(n);
                m_skipLeft -= n;
                if (m_skipLeft > 0)
                    break;
                m_state = 0;
                continue;
            }
            // moov is parsed only when it is buffered as a whole, so the ring may have to grow.
            // The new size is the box plus what is already buffered, which leaves room for the
            // remainder whatever part of it has arrived.
            if (m_skipLeft > m_size - 1) {
                if (m_boxSize > kMaxMoov || !Resize(int32_t(m_boxSize + b))) {
                    m_error = true;
                    if (m_notify)
                        m_notify->OnDemuxError(4095);
                    return false;
                }
            }
            if (b < m_skipLeft)
                break;
            // Only the body is left in the ring, so the size passed is body plus the ordinary
            // 8-byte header, even where the header took 16 bytes.
            m_moov.reset(new (std::nothrow) BoxMOOV(uint32_t(m_skipLeft + 8), m_boxType));
            if (!m_moov || m_moov->Read(*this) < 0 || m_error) {
                m_moov.reset();
                Unsupported();
                return result;
            }
            AnnounceMedia();
            // Gives back the memory of a grown ring once the content fits the normal size. If this
            // fails, the large ring simply stays.
            if (m_size > kRingSize && Buffered() < kRingSize - 1)
                Resize(kRingSize);
            m_aacProbe = m_moov->audio && m_moov->audio->mdia->Codec() == kTmxAudioAac;
            m_moovParsed = true;
            m_state = 0;
            // An mdat was jumped over earlier: go back to its header, which now leads into the
            // sample state because m_moovParsed is set.
            if (m_mdatSeen) {
                if (!Jump(m_mdatStart))
                    return false;
                break;
            }
            continue;
        }
        // Inside mdat: the samples of both tracks from the buffered range.
        const int64_t end = m_expected;
        // A track that does not exist counts as finished with the whole range, so it does not hold
        // back bytes for the other one.
        const int64_t video = m_moov->video ? EmitVideo(c, end) : end;
        const int64_t audio = m_moov->audio ? EmitAudio(c, end) : end;
        const int64_t done = std::min(video, audio);
        // Bytes that either track still needs stay buffered. One pass is made per call; samples
        // that are incomplete or were refused are tried again on the next one.
        if (done > c && done <= end)
            Skip(done - c);
        break;
    }
    return result;
}

// Sends the samples that lie completely in [a, b). m_nextVideo moves on only when a sample was
// submitted or given up, so leaving the loop early means the same sample is retried.
int64_t TmxMp4Demuxer::EmitVideo(int64_t a, int64_t b)
{
    BoxMDIA& track = *m_moov->video->mdia;
    const uint32_t codec = track.Codec();
    int64_t consumed = a;
    while (m_accepting) {
        TmxMp4Location at;
        if (!track.Locate(m_nextVideo, &at)) {
            // Finished, or a table that places no more samples: nothing more is needed.
            consumed = b;
            break;
        }
        const int64_t sampleEnd = at.offset + at.size;
        // The bytes have already left the ring, so waiting would not help; the sample is given up
        // and the next one tried.
        if (at.offset < a) {
            TMX_LOG_ERROR("The Video Frame(%05d,%05d,%08x,%08x) is missed", int(m_nextVideo + 1),
                          int(m_nextVideo + 1), unsigned(at.offset), unsigned(at.size));
            ++m_nextVideo;
            consumed = std::max(consumed, std::min(sampleEnd, b));
            continue;
        }
        if (at.size > uint32_t(kWorkSize)) {
            // Decided before waiting for its bytes: a sample that cannot be handed out is not
            // worth holding the ring for.
            TMX_LOG_ERROR("The Video frame size(%d, %d) overflow!", int(m_nextVideo), int(at.size));
            ++m_nextVideo;
            consumed = std::max(consumed, std::min(sampleEnd, b));
            continue;
        }
        // With b = 5000, a sample at 4000 of 1500 bytes keeps its first part buffered until the
        // rest arrives. One that starts at 6000 needs nothing from this range, so all of it is
        // released.
        if (sampleEnd > b) {
            if (at.offset >= b)
                consumed = b;
            break;
        }
        const int32_t size = int32_t(at.size);
        const uint8_t* sample = Bytes(at.offset, size, m_scratch);
        const uint8_t* payload = sample;
        int32_t n = size;
        bool fits = true;
        if (codec == kTmxVideoH264) {
            const BoxAVCC* avcc = track.stsd->avcc.get();
            // The avcC field stores the length size minus one: 3 means four-byte unit lengths.
            // Without an avcC box four bytes are assumed.
            const int lengthSize = avcc ? avcc->nalLengthSize + 1 : 4;
            n = 0;
            bool firstUnit = true;
            for (int32_t p = 0; fits && p + lengthSize <= size;) {
                uint32_t unit = 0;
                for (int k = 0; k < lengthSize; ++k)
                    unit = unit << 8 | sample[p++];
                // A unit length that points past the sample is cut to the bytes that remain, which
                // keeps the copy inside the sample.
                unit = std::min<uint32_t>(unit, uint32_t(size - p));
                int32_t w;
                // The first unit's prefix comes from WriteParameterSets, which is told whether a
                // packet has already gone out. Other units get the plain start code, so a 5-byte
                // unit behind a 4-byte length becomes 3 + 5 = 8 bytes.
                if (firstUnit && avcc)
                    w = avcc->WriteParameterSets(m_work + n, kWorkSize - n, !m_prefixPending);
                else
                    w = kWorkSize - n >= 3 ? (std::memcpy(m_work + n, kStartCode, 3), 3) : -1;
                firstUnit = false;
                // Has to be checked for each unit: with one- or two-byte lengths the start codes
                // make the output longer than the sample, so the earlier size check does not cover
                // it.
                if (w < 0 || int64_t(unit) > kWorkSize - n - w) {
                    fits = false;
                    break;
                }
                n += w;
                std::memcpy(m_work + n, sample + p, unit);
                n += int32_t(unit);
                p += int32_t(unit);
            }
            payload = m_work;
        } else if (codec == kTmxVideoMpeg4 && m_prefixPending) {
            // The decoder configuration goes in front of the first packet, so a decoder fed only
            // with packets gets its headers.
            const int32_t config = track.stsd->decoderConfigLength;
            fits = int64_t(config) + size <= kWorkSize;
            if (fits) {
                std::memcpy(m_work, track.stsd->decoderConfig, size_t(config));
                std::memcpy(m_work + config, sample, size_t(size));
                payload = m_work;
                n = config + size;
            }
        }
        // Also reached by an empty sample, for which there is no payload to send. The sample is
        // skipped for good.
        if (!fits || n == 0) {
            TMX_LOG_ERROR("The Video frame size(%d, %d) overflow!", int(m_nextVideo), int(at.size));
            ++m_nextVideo;
            consumed = sampleEnd;
            continue;
        }
        if ((codec == kTmxVideoMpeg4 || codec == kTmxVideoH263) && m_videoSizePending) {
            const int32_t width = m_mediaInfo.width, height = m_mediaInfo.height;
            TakeVideoSize(payload, n);
            // Listeners hear again only if the stream's headers disagree with the size already
            // announced.
            if (m_notify && (width != m_mediaInfo.width || height != m_mediaInfo.height))
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        }
        uint64_t time = 0;
        uint32_t delta = 0;
        track.DecodeTime(m_nextVideo, &time, &delta);
        const uint32_t key = track.stss && track.IsSync(m_nextVideo) ? 1 : 0;
        auto* packet = new (std::nothrow)
            TmxPacket(m_pool, codec, 1, key, 1, m_videoCount, n, Ms(delta, track.Timescale()),
                      Ms(time, track.Timescale()), payload, &m_mediaInfo);
        // The packet may exist without its data buffer, so both are checked. The sample is not
        // counted as sent and comes round again on the next Parse.
        if (!packet || !packet->GetPacketDataAddr()) {
            TMX_LOG_ERROR("Video No mem!");
            delete packet;
            break;
        }
        // A refused packet still belongs to this method; an accepted one must not be touched any
        // more.
        if (!SubmitPacket(packet)) {
            delete packet;
            break;
        }
        // Cleared only after a successful submit. Were it cleared while building, a refused first
        // packet would be rebuilt without its prefix.
        m_prefixPending = false;
        ++m_nextVideo;
        ++m_videoCount;
        consumed = sampleEnd;
    }
    return std::max(consumed, a);
}

// On failure the aggregate fields stay as they are and the caller must hand the samples back.
// m_aggTime and m_aggFirst need no reset, since the first sample of the next aggregate sets them.
bool TmxMp4Demuxer::SendAggregate(BoxMDIA& track, int32_t samples)
{
    auto* packet = new (std::nothrow) TmxPacket(m_pool, track.Codec(), uint32_t(samples), 0, 0, m_audioCount,
                                                m_aggLength, Ms(m_aggDelta, track.Timescale()),
                                                Ms(m_aggTime, track.Timescale()), m_aggregate, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR("Audio No mem!");
        delete packet;
        return false;
    }
    if (!SubmitPacket(packet)) {
        delete packet;
        return false;
    }
    ++m_audioCount;
    m_aggLength = 0;
    m_aggSamples = 0;
    m_aggDelta = 0;
    return true;
}

void TmxMp4Demuxer::TakeVideoSize(const uint8_t* data, int32_t length)
{
    int32_t codedWidth = 0, codedHeight = 0, width = 0, height = 0;
    M4vGetConfigInfo(data, length, &codedWidth, &codedHeight, &width, &height);
    if (width <= 0 || height <= 0)
        return;  // the next packet is parsed again
    m_mediaInfo.width = width;
    m_mediaInfo.height = height;
    m_videoSizePending = false;
}

// True means the frame may be sent. A failed probe leaves m_aacProbe set, so the next frame is
// tried, and the media info stays unchanged.
bool TmxMp4Demuxer::ProbeAac(const uint8_t* frame, int32_t length)
{
    int32_t rate = 0;
    int32_t channels = 0;
    const TmxAacProbeResult probe = TmxAacProbe(frame, length, &rate, &channels);
    if (probe == TmxAacProbeResult::kNoDecoder) {
        // The sample entry's rate and channels stand.
        m_aacProbe = false;
        return true;
    }
    if (probe == TmxAacProbeResult::kFailed)
        return false;
    m_mediaInfo.sampleRate = rate;
    // A decoder that has not counted the channels of a decoded block leaves the sample entry's.
    if (channels > 0)
        m_mediaInfo.channels = channels;
    m_aacProbe = false;
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    return true;
}

// Gathers samples into m_aggregate and sends them when they last long enough, when the buffer is
// full or when the range ends. `consumed` covers only what was sent or skipped with nothing
// gathered, because Parse drops the bytes before it.
int64_t TmxMp4Demuxer::EmitAudio(int64_t a, int64_t b)
{
    BoxMDIA& track = *m_moov->audio->mdia;
    const bool aac = track.Codec() == kTmxAudioAac;
    const int32_t header = aac ? 7 : 0;
    // In track units. At 44100 the limit is 13230: twelve AAC frames of 1024 make 12288 and stay
    // open, the thirteenth makes 13312 and closes the packet.
    const uint64_t closeAfter = uint64_t(track.Timescale()) * 300 / 1000;
    int64_t consumed = a;
    int64_t aggEnd = a;
    bool beyond = false;
    // An aggregate does not carry over between calls: unsent samples are gathered again from the
    // ring.
    m_aggLength = 0;
    m_aggSamples = 0;
    m_aggDelta = 0;
    auto giveBack = [&] {
        // The gathered samples are read again next time.
        m_nextAudio = m_aggFirst;
        m_aggLength = 0;
        m_aggSamples = 0;
        m_aggDelta = 0;
    };
    while (m_accepting) {
        TmxMp4Location at;
        if (!track.Locate(m_nextAudio, &at)) {
            beyond = true;
            break;
        }
        const int64_t sampleEnd = at.offset + at.size;
        if (at.offset < a) {
            TMX_LOG_ERROR("The Audio Frame(%05d,%05d,%08x,%08x) is missed", int(m_nextAudio + 1),
                          int(m_nextAudio + 1), unsigned(at.offset), unsigned(at.size));
            ++m_nextAudio;
            // While samples are gathered but unsent, `consumed` must not pass them. If the send
            // failed, their bytes would be gone when they are read again.
            if (m_aggSamples == 0)
                consumed = std::max(consumed, std::min(sampleEnd, b));
            continue;
        }
        if (int64_t(at.size) + header > kWorkSize) {
            TMX_LOG_ERROR("The Audio frame size(%d, %d) overflow!", int(m_nextAudio), int(at.size));
            ++m_nextAudio;
            if (m_aggSamples == 0)
                consumed = std::max(consumed, std::min(sampleEnd, b));
            continue;
        }
        if (sampleEnd > b) {
            beyond = at.offset >= b;
            break;
        }
        const int32_t size = int32_t(at.size);
        // After sending, the same sample is looked at again with an empty buffer. It fits then,
        // because larger ones were turned away above, so the loop cannot stall here.
        if (m_aggLength + header + size > kWorkSize) {
            // The work buffer is full: this aggregate closes early.
            if (!SendAggregate(track, m_aggSamples)) {
                giveBack();
                return std::max(consumed, a);
            }
            consumed = aggEnd;
            continue;
        }
        const uint8_t* sample = Bytes(at.offset, size, m_scratch);
        uint8_t* out = m_aggregate + m_aggLength;
        if (aac)
            track.stsd->AdtsHeader(size, out);
        std::memcpy(out + header, sample, size_t(size));
        // The frame was written behind the gathered bytes but m_aggLength has not moved, so the
        // next frame simply overwrites a rejected one.
        if (m_aacProbe && !ProbeAac(out, header + size)) {
            TMX_LOG_ERROR("AAC Demuxer Fix SBR Error");
            ++m_nextAudio;
            if (m_aggSamples == 0)
                consumed = sampleEnd;
            continue;
        }
        uint64_t time = 0;
        uint32_t delta = 0;
        track.DecodeTime(m_nextAudio, &time, &delta);
        if (m_aggSamples == 0) {
            m_aggTime = time;
            m_aggFirst = m_nextAudio;
        }
        m_aggLength += header + size;
        m_aggDelta += delta;
        ++m_aggSamples;
        ++m_nextAudio;
        aggEnd = sampleEnd;
        if (m_aggDelta > closeAfter) {
            if (!SendAggregate(track, m_aggSamples)) {
                giveBack();
                return std::max(consumed, a);
            }
            consumed = aggEnd;
        }
    }
    // The rest goes out even if it is short of 300 ms, so the end of a buffered range also ends a
    // packet.
    if (m_aggSamples > 0) {
        if (!SendAggregate(track, m_aggSamples)) {
            giveBack();
            return std::max(consumed, a);
        }
        consumed = aggEnd;
    }
    // Applied only after the last aggregate was accepted; the early returns above keep its bytes
    // buffered.
    if (beyond)
        consumed = b;
    return std::max(consumed, a);
}

// Finds the start samples of both tracks before changing anything, so a time that cannot be
// resolved leaves the current reading position intact. Only the final SeekToByte can fail after
// the state has moved.
bool TmxMp4Demuxer::Seek(int32_t ms)
{
    if (!m_moov || !m_moovParsed || ms < 0)
        return false;
    int64_t position = -1;
    uint32_t videoSample = 0;
    uint32_t audioSample = 0;
    int64_t target = ms;
    if (m_moov->video) {
        BoxMDIA& v = *m_moov->video->mdia;
        // Rounds to the nearest unit: 33 ms at a timescale of 600 is 19.8 and becomes 20, where
        // plain division would give 19 and might pick the sample before.
        const uint64_t t = (uint64_t(target) * v.Timescale() + 500) / 1000;
        if (t >= v.Duration())
            return false;
        int64_t s = v.SampleAt(t);
        if (s < 0)
            return false;
        if (v.stss) {
            const int64_t sync = v.SyncNear(uint32_t(s));
            if (sync >= 0)
                s = sync;
        }
        TmxMp4Location at;
        if (s > UINT32_MAX || !v.Locate(uint32_t(s), &at))
            return false;
        uint64_t time = 0;
        uint32_t delta = 0;
        v.DecodeTime(uint32_t(s), &time, &delta);
        // Audio follows the video sample actually chosen. If 5000 ms is asked for and the sync
        // sample lies at 4800, audio starts at 4800 too.
        target = Ms(time, v.Timescale());
        position = at.offset;
        videoSample = uint32_t(s);
    }
    if (m_moov->audio) {
        BoxMDIA& au = *m_moov->audio->mdia;
        const int64_t s = au.SampleAt((uint64_t(target) * au.Timescale() + 500) / 1000);
        TmxMp4Location at;
        if (s < 0 || s > UINT32_MAX || !au.Locate(uint32_t(s), &at))
            return false;
        // Reading starts at the lower of the two offsets, or the other track's first sample would
        // already be behind the ring.
        position = position < 0 ? at.offset : std::min(position, at.offset);
        audioSample = uint32_t(s);
    }
    if (position < 0)
        return false;
    TmxDemuxer::Reset();
    m_expected = position;
    Empty();
    m_nextVideo = videoSample;
    m_nextAudio = audioSample;
    // The new position lies among sample data, where no box header can be read, so the sample
    // state is entered directly.
    m_state = 2;
    return SeekToByte(position);
}
