/*
 * Cuts a coded picture into RTP payloads and rebuilds the picture's byte stream from them, with
 * one switch branch per codec in each direction. packetiseVideo keeps no state: H.264 pictures are
 * first split by nalUnits, while cut does the plain slicing for H.263 and MPEG-4.
 * VideoDepacketiser gathers payloads through append, which enforces the size limit, and
 * m_inFragment carries an open FU-A unit from one add to the next. Payloads have to be added in
 * sequence order, and clear has to come between two pictures.
 */
#include "platform/voxcore/VideoPayload.h"

#include <algorithm>

namespace voxcore {
namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

// The NAL units of an Annex B stream (start codes of three or four bytes), without start codes.
std::vector<std::pair<const uint8_t*, size_t>> nalUnits(const uint8_t* data, size_t length)
{
    std::vector<std::pair<const uint8_t*, size_t>> units;
    // SIZE_MAX marks that no start code has been met yet, so bytes ahead of the first one belong
    // to no unit and are left out.
    size_t i = 0, start = SIZE_MAX;
    while (i + 3 <= length) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != SIZE_MAX) {
                // Zeros right before a start code are its own fourth byte or padding, not part of
                // the unit. In 0 0 1 A B 0 0 0 1 the second match is at index 6, end steps back to
                // 5 and the unit is A B. Two start codes in a row give no unit.
                size_t end = i;
                while (end > start && data[end - 1] == 0)
                    --end;
                if (end > start)
                    units.emplace_back(data + start, end - start);
            }
            i += 3;
            start = i;
            continue;
        }
        ++i;
    }
    if (start != SIZE_MAX && start < length)
        units.emplace_back(data + start, length - start);
    return units;
}

// Each slice gets its own copy of the header, and the last may be shorter: a length of 2500 with a
// chunk of 1000 gives 1000, 1000 and 500 bytes. The chunk must not be zero, or the loop would
// stand still.
void cut(std::vector<std::vector<uint8_t>>& out, const uint8_t* header, size_t headerLength,
         const uint8_t* data, size_t length, size_t chunk)
{
    for (size_t at = 0; at < length; at += chunk) {
        const size_t n = std::min(chunk, length - at);
        std::vector<uint8_t> p(header, header + headerLength);
        p.insert(p.end(), data + at, data + at + n);
        out.push_back(std::move(p));
    }
}

}  // namespace

std::vector<std::vector<uint8_t>> packetiseVideo(VideoCodecKind kind, const uint8_t* picture, size_t length,
                                                 size_t maxPayload)
{
    std::vector<std::vector<uint8_t>> out;
    // The lower bound also keeps maxPayload - 2, the chunk size of two branches below, well above
    // zero.
    if (!picture || length == 0 || maxPayload < 16)
        return out;
    switch (kind) {
        case VideoCodecKind::H263: {
            // A picture begins with its start code's two zero bytes, which the P bit stands for in the
            // first packet; later packets carry the bytes as they are.
            size_t at = 0;
            if (length >= 2 && picture[0] == 0 && picture[1] == 0)
                at = 2;
            const uint8_t first[2] = {static_cast<uint8_t>(at ? 0x04 : 0x00), 0x00};
            const uint8_t follow[2] = {0x00, 0x00};
            const size_t chunk = maxPayload - 2;
            const size_t n = std::min(chunk, length - at);
            std::vector<uint8_t> p(first, first + 2);
            p.insert(p.end(), picture + at, picture + at + n);
            out.push_back(std::move(p));
            if (at + n < length)
                cut(out, follow, 2, picture + at + n, length - at - n, chunk);
            break;
        }
        case VideoCodecKind::H264:
            for (const auto& [nal, size] : nalUnits(picture, length)) {
                if (size <= maxPayload) {
                    out.emplace_back(nal, nal + size);
                    continue;
                }
                // FU-A: the NAL header's F and NRI bits in the indicator, its type in the FU header.
                const uint8_t indicator = static_cast<uint8_t>((nal[0] & 0xE0) | 28);
                // The two FU bytes replace the one-byte NAL header, so the loop starts at byte 1.
                // With maxPayload 1000 a unit of 2500 bytes is cut into pieces of 998, 998 and 503
                // bytes.
                const size_t chunk = maxPayload - 2;
                for (size_t at = 1; at < size; at += chunk) {
                    const size_t n = std::min(chunk, size - at);
                    uint8_t header = nal[0] & 0x1F;
                    if (at == 1)
                        header |= 0x80;
                    // A unit that gets here is longer than maxPayload, so its first piece is never
                    // its last and the start and end bits do not meet in one packet.
                    if (at + n == size)
                        header |= 0x40;
                    std::vector<uint8_t> p{indicator, header};
                    p.insert(p.end(), nal + at, nal + at + n);
                    out.push_back(std::move(p));
                }
            }
            break;
        case VideoCodecKind::Mpeg4:
            cut(out, nullptr, 0, picture, length, maxPayload);
            break;
    }
    return out;
}

void VideoDepacketiser::clear()
{
    m_picture.clear();
    m_inFragment = false;
}

bool VideoDepacketiser::append(const uint8_t* data, size_t length)
{
    // A refusal leaves m_picture as it was, but a start code appended just before stays in. After
    // a false from add the picture is therefore unusable until clear.
    if (m_picture.size() + length > kMaxPicture)
        return false;
    m_picture.insert(m_picture.end(), data, data + length);
    return true;
}

bool VideoDepacketiser::add(const uint8_t* payload, size_t length)
{
    if (!payload || length == 0)
        return false;
    switch (m_kind) {
        case VideoCodecKind::H263: {
            if (length < 2)
                return false;
            const bool startCode = payload[0] & 0x04;
            const bool vrc = payload[0] & 0x02;
            // The length of the extra picture header spans both bytes. With 0x05 0x10 it is 32 + 2
            // = 34, so the picture data begins at byte 36.
            const size_t extra = static_cast<size_t>(((payload[0] & 0x01) << 5) | (payload[1] >> 3));
            const size_t header = 2 + (vrc ? 1 : 0) + extra;
            if (header > length)
                return false;
            if (startCode) {
                const uint8_t zeros[2] = {0, 0};
                if (!append(zeros, 2))
                    return false;
            }
            return append(payload + header, length - header);
        }
        case VideoCodecKind::H264: {
            const uint8_t type = payload[0] & 0x1F;
            if (type >= 1 && type <= 23) {
                // A whole unit closes any open fragment, so a later FU-A piece without a start bit
                // is refused.
                m_inFragment = false;
                return append(kStartCode, 4) && append(payload, length);
            }
            if (type == 24) {  // STAP-A: 16-bit sizes before each unit
                m_inFragment = false;
                size_t at = 1;
                while (at < length) {
                    if (at + 2 > length)
                        return false;
                    const size_t size = static_cast<size_t>(payload[at] << 8 | payload[at + 1]);
                    at += 2;
                    // Units ahead of a bad size have already been added by the time it is found.
                    if (size == 0 || at + size > length)
                        return false;
                    if (!append(kStartCode, 4) || !append(payload + at, size))
                        return false;
                    at += size;
                }
                return true;
            }
            if (type == 28) {
                if (length < 2)
                    return false;
                const bool start = payload[1] & 0x80, end = payload[1] & 0x40;
                if (start) {
                    // The unit's own header byte is put together again from both FU bytes: 0x7C
                    // and 0x85 give 0x65.
                    const uint8_t nal = static_cast<uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F));
                    if (!append(kStartCode, 4) || !append(&nal, 1))
                        return false;
                    m_inFragment = true;
                } else if (!m_inFragment) {
                    return false;  // a fragment whose start was lost
                }
                if (!append(payload + 2, length - 2))
                    return false;
                if (end)
                    m_inFragment = false;
                return true;
            }
            return false;
        }
        case VideoCodecKind::Mpeg4:
            return append(payload, length);
    }
    return false;
}

}  // namespace voxcore
