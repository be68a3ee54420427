// RTP and RTCP packets as the engine reads and writes them (RFC 3550): header parsing with every
// length checked against the datagram, sender and receiver reports with one report block per
// source, an SDES CNAME, and RFC 2833 telephone events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxcore {

struct RtpHeader
{
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
};

// False for anything but a version-2 packet whose CSRC list, extension and padding fit.
bool parseRtp(const uint8_t* data, size_t length, RtpHeader& header);
void writeRtp(std::vector<uint8_t>& out, const RtpHeader& header, const uint8_t* payload, size_t length);

struct ReportBlock
{
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0;
    uint32_t highestSequence = 0;
    uint32_t jitter = 0;
    uint32_t lastSr = 0;
    uint32_t delaySinceLastSr = 0;
};

struct RtcpReport
{
    uint32_t senderSsrc = 0;
    bool isSender = false;
    uint64_t ntp = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packets = 0;
    uint32_t octets = 0;
    std::vector<ReportBlock> blocks;
};

// Reads the SR and RR packets of a compound RTCP datagram into `reports` (other packet types are
// skipped). False when a packet's length runs past the datagram or the first is not SR or RR.
bool parseRtcp(const uint8_t* data, size_t length, std::vector<RtcpReport>& reports);
// An SR (isSender) or RR with its blocks, followed by an SDES with the CNAME.
void writeRtcp(std::vector<uint8_t>& out, const RtcpReport& report, const char* cname);

// RFC 2833 event payload: event, end bit, volume, duration.
struct TelephoneEvent
{
    uint8_t event = 0;
    bool end = false;
    uint8_t volume = 10;
    uint16_t duration = 0;
};
void writeTelephoneEvent(uint8_t out[4], const TelephoneEvent& e);
bool parseTelephoneEvent(const uint8_t* data, size_t length, TelephoneEvent& e);

}  // namespace voxcore
