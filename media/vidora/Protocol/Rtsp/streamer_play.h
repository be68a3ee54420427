// The RTSP client's session and its state machine: DESCRIBE, SETUP of at most one audio and one
// video stream (interleaved on the control connection first, over UDP port pairs when the server
// refuses that), PLAY, throttling with PAUSE and PLAY while the receivers' buffers fill and drain,
// seeking, keep-alives and TEARDOWN. Everything runs on the caller's thread without blocking; the
// caller steps the session every 50 ms with StreamerTick and reads its status after each step.
//
// States (what StreamerTick returns): 1 idle or ended, 2 connecting, 3 DESCRIBE sent, 5 and 6
// audio and video SETUP sent, 7, 8 and 9 aggregate, audio and video PLAY sent, 10, 11 and 12 the
// same for PAUSE, 13 paused, 14 seek delay, 15, 16 and 17 TEARDOWN sent, 18 playing.
//
// A source that reopens a session on a redirect carries the count over
// (next->redirects = previous->redirects + 1); from the eighth on, redirects are no longer taken.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

enum StreamerState {
    kStreamerIdle = 1,
    kStreamerConnecting = 2,
    kStreamerDescribing = 3,
    kStreamerSetupAudio = 5,
    kStreamerSetupVideo = 6,
    kStreamerPlayAggregate = 7,
    kStreamerPlayAudio = 8,
    kStreamerPlayVideo = 9,
    kStreamerPauseAggregate = 10,
    kStreamerPauseAudio = 11,
    kStreamerPauseVideo = 12,
    kStreamerPaused = 13,
    kStreamerSeekDelay = 14,
    kStreamerTeardownAggregate = 15,
    kStreamerTeardownAudio = 16,
    kStreamerTeardownVideo = 17,
    kStreamerPlaying = 18,
};

// A new session for `url` (nothing, with *result set, on failure: -5 missing arguments, -1 no
// memory; an URL over 1024 characters leaves *result untouched).
StreamerSession* StreamerOpen(const char* url, const StreamerOpenParams* params, int* result);
// Where the session's RTP goes (copied); before the first PLAY. StreamerOpen installs the sink of
// the session's own receivers (StreamerReceiverSink); tests of the control layer put in their own.
void StreamerSetSink(StreamerSession* session, const StreamerRtpSink* sink);
// One step; the state after it.
int StreamerTick(StreamerSession* session, uint32_t elapsedMs);
// 0, or -14 (beyond the range end, or neither playing nor paused).
int StreamerSeek(StreamerSession* session, uint32_t positionMs);
// Sends TEARDOWN, steps at most waitMs / 50 (rounded up) times while the session has not ended,
// and frees the session; 1.
int StreamerClose(StreamerSession* session, uint32_t waitMs);
// Frees the session with everything it owns.
void StreamerFree(StreamerSession* session);
void StreamerDispatch(StreamerSession* session, int event);
// Binds an even UDP port and the one above it for a stream; false after 60 attempts.
bool ChooseClientPorts(StreamerSession* session, RtpStream* stream);
