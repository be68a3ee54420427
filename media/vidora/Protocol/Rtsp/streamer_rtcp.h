// RTCP of the RTSP client over UDP: each stream with a known source SSRC reads the server's sender
// reports from its RTCP socket and answers with an RFC 3550 receiver report about its RTP
// receiver, followed by a source description with the client's CNAME. Reports fall due on whole
// seconds, two seconds apart; once one has answered a sender report, they only follow sender
// reports. Nothing is sent for interleaved transport.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include <cstdint>

struct RtpReceiver;

extern const char kRtcpCname[];  // "TESMO ENGINE"
constexpr int kRtcpCnameLength = 12;
constexpr int kRtcpBufferBytes = 2048;

struct RtcpClock
{
    uint32_t seconds;
    uint32_t ms;
};

struct RtcpSession
{
    RtcpClock now;
    RtcpClock nextReport;
    uint8_t* send;
    uint8_t* receive;
    RtpReceiver* receiver;
    char cname[256];
    int32_t cnameLength;
    RtcpClock lastSrArrival;
    uint32_t lastSrNtpHigh;
    uint32_t lastSrNtpLow;
    uint32_t lastSrRtpTime;
    uint32_t lastSrPackets;
    uint32_t lastSrOctets;
    uint32_t lsr;
    uint32_t sourceSsrc;
    char peerCname[256];
    int32_t peerCnameLength;
    int32_t firstPoll;
    int32_t srReceived;
    int32_t answered;
    uint32_t reportsSent;
};

RtcpSession* RtcpCreate(RtpReceiver* receiver, const char* cname, int cnameLength);
void RtcpFree(RtcpSession* rtcp);
// One step for a stream at clock `nowMs`: reads one datagram, answers or sends a report when due.
// 0, or -20 when what was read is not a well-formed sender report.
int RtcpPoll(StreamerSession* session, RtpStream* stream, uint32_t sourceSsrc, uint32_t nowMs);
// Reads a sender report (with an SDES CNAME behind it, when the datagram is longer): 0 or -20.
int RtcpParseSenderReport(RtcpSession* rtcp, const uint8_t* data, int length, uint32_t nowMs);
// Writes the receiver report and source description into rtcp->send: the bytes (56 for the
// default CNAME), 0 without a source SSRC.
int RtcpBuildReceiverReport(RtcpSession* rtcp, uint32_t nowMs);
