// The sources of the play engine: TmxProtocol fetches the bytes behind a media URL and pushes them,
// paced by a timer of the engine, to its owner (the engine, through TmxNotify). Sources never block:
// Open only starts the work, and every outcome comes back later as a result code through the
// owner's OnProtocolEvent (the codes below); data goes to OnProtocolData, whose false answer means
// "offer it again later".
#pragma once

#include "media/vidora/Interface/TmxNotify.h"

#include <cstdint>

// Result codes of every source.
enum TmxProtocolResult : int {
    kTmxProtoClosed = 0,
    kTmxProtoFatal = 100,  // open failed or source lost
    kTmxProtoOpened = 200,
    kTmxProtoEnd = 300,  // the last byte has been handed over
    kTmxProtoUnsupported = 301,
    kTmxProtoBadRequest = 400,
    kTmxProtoForbidden = 403,
    kTmxProtoNotFound = 404,
    kTmxProtoReadError = 500,
    kTmxProtoTimeout = 600,
    kTmxProtoSeekDone = 700,
    kTmxProtoSeekFailed = 701,
    kTmxProtoPaused = 800,
    kTmxProtoResumed = 900,
};

// The three texts GetPlayUrl fills.
struct TmxPlayUrl
{
    const char* url[3];
};

class TmxProtocol
{
public:
    // Keeps a private copy of `url` (null is kept as an empty text).
    TmxProtocol(TmxNotify* owner, const char* url);
    virtual ~TmxProtocol();
    TmxProtocol(const TmxProtocol&) = delete;
    TmxProtocol& operator=(const TmxProtocol&) = delete;

    // Open through a proxy; only the HTTP source uses the arguments.
    virtual bool OpenOverProxy(const char* proxyHost, int proxyPort);
    virtual bool Open() = 0;
    // A byte offset for file and HTTP sources, a time in ms for RTSP.
    virtual bool Seek(int32_t position) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Close() = 0;
    // The expected stream rate in bits per second.
    virtual bool SetBitrate(uint32_t bitsPerSecond) = 0;
    virtual bool SetMaxBandwidth(int32_t value);
    virtual int32_t GetRealBandwidth();
    virtual int32_t GetCurrentSrcBandwidth();
    // Writes 0 through each non-null address.
    virtual bool GetProgramDateTime(int32_t* first, int32_t* second);
    // Sets the three texts to null.
    virtual bool GetPlayUrl(TmxPlayUrl* out, int32_t playMs);

    const char* Url() const { return m_url; }

protected:
    TmxNotify* m_owner;
    char* m_url;
};

// A new source for `url` reporting to `owner`, or null: URLs of fewer than 10 or more than 1023
// characters, without "//", or of another scheme than file://, vfile://, http:// and rtsp:// (in
// any case) are refused with a log line; a vfile:// URL without "@" or without a size above 0
// before it silently. The network sources live in their own folders and are made through
// TmxSetNetworkProtocolFactory; without one, http:// and rtsp:// URLs give null (logged).
TmxProtocol* TmxProtocolCreate(const char* url, TmxNotify* owner);

// The maker of the network sources: `kind` 1 HLS, 2 HTTP, 3 RTSP, each given the whole URL.
using TmxNetworkProtocolFactory = TmxProtocol* (*)(int kind, const char* url, TmxNotify* owner);
void TmxSetNetworkProtocolFactory(TmxNetworkProtocolFactory factory);
