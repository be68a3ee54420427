// The source for "http://" URLs that are not playlists: it downloads the resource over one HTTP/1.1
// connection at a time with its own small client, keeps the received body in a 2048000-byte queue
// and hands the queued bytes to its owner on its timer, at most 10240 bytes per 100 ms tick
// (about 100 KB/s while the owner takes them). A dropped connection or a full queue ends the
// connection, and the download continues with a byte range from where it stopped (up to 500
// failed reconnects in a row); a seek reconnects with a range; 302 answers are followed (at most 8
// per open, "http://" Locations only, reconnecting when the Location names another server); an
// HTTP proxy is used when one is given. URLs containing "tmxms" are the engine's own live streams:
// open-ended, never asked for a range, with the first audio and video timestamps in the "Audio-TS"
// and "Video-TS" answer headers.
//
// States: connection 0 none / 100 connecting or awaiting the answer head / 200 receiving the body;
// action 0 none / 100 open / 101 open after a redirect / 102 reopen / 200 seek / 300 pause asked /
// 400 resume asked; mode 0 idle / 100 connected, not delivering / 200 delivering / 900 stopping.
// Results to the owner: 200 opened, 100 open failed, 300 last byte delivered, 500 reconnects used
// up, 700 seek done, 701 seek failed, 800 paused, 900 resumed.
//
// Threads: the operations come from the engine's worker, OnTime from the engine's timer thread,
// the socket completions from the socket layer's threads. One lock guards the fields; a socket is
// closed only outside it (a completion may be waiting for it), and every socket belongs to one
// connection, so completions of a connection already given up are dropped. Completions never call
// the owner: what they have to report goes out at the next tick.
#pragma once

#include "media/vidora/Common/TmxQueue.h"
#include "media/vidora/Protocol/File/TmxProtocol.h"
#include "media/vidora/System/TmxSocket.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TmxTimer;

// Advances the 14-digit time stamp YYYYMMDDhhmmss behind "playbackbegin=" in `url` by `seconds`
// (1..86400, else the log line "updateUrl para error!  nAddTime %d" and no change), with carries
// through the calendar (leap years included). A stamp not followed by "&" is left as it is.
void TmxHttpAdvancePlaybackBegin(std::string* url, int seconds);

class TmxHttpProtocol : public TmxProtocol, public TmxNotify
{
public:
    static constexpr int32_t kQueueBytes = 2048000;
    static constexpr int32_t kRefillBelow = 409600;
    static constexpr int kChunkBytes = 10240;
    static constexpr int kReceiveBytes = 10240;
    static constexpr int kRequestBytes = 2048;
    static constexpr int kHeaderBytes = 2048;
    static constexpr int kHostBytes = 1024;
    static constexpr uint32_t kTickMs = 100;
    static constexpr uint32_t kRefusedRetryMs = 5000;
    static constexpr int kReopenLimit = 500;
    static constexpr int kOpenRetries = 5;
    static constexpr int kRedirectLimit = 8;
    static constexpr int kStallLimit = 6000;  // 30 per tick

    // `makeSocket` (null: the engine's sockets) makes the socket of each connection.
    using SocketMaker = TmxSocket* (*)(TmxSocketNotify* listener, void* context);
    TmxHttpProtocol(TmxNotify* owner, const char* url, SocketMaker makeSocket = nullptr,
                    void* context = nullptr);
    ~TmxHttpProtocol() override;

    bool OpenOverProxy(const char* proxyHost, int proxyPort) override;
    bool Open() override;
    bool Seek(int32_t position) override;
    bool Pause() override;
    bool Resume() override;
    bool Close() override;
    bool SetBitrate(uint32_t bitsPerSecond) override;
    int OnTime() override;

private:
    // One connection: its socket, the buffers the socket reads from and writes to, and the
    // completions it forwards.
    struct Link : public TmxSocketNotify
    {
        void OnConnect(bool ok) override { self->Connected(this, ok); }
        void OnSend(bool ok, int bytes) override { self->Sent(this, ok, bytes); }
        void OnReceive(bool ok, int bytes) override { self->Received(this, ok, bytes); }
        TmxHttpProtocol* self = nullptr;
        TmxSocket* socket = nullptr;
        std::string request;
        uint8_t receive[kReceiveBytes + 1] = {};
    };
    // The lock, and on leaving the outermost section of a thread that may close sockets, the
    // closing of the connections given up.
    class Section;
    struct Report
    {
        int kind;  // 0 event, 1 connection time, 2 timestamps
        int a;
        int b;
    };

    void Connected(Link* link, bool ok);
    void Sent(Link* link, bool ok, int bytes);
    void Received(Link* link, bool ok, int bytes);

    bool ParseUrl();
    bool NewConnection();  // a new socket, created and connecting to the connect host
    void GiveUp();         // the current connection is closed (outside the lock)
    bool BuildRequest(Link* link);
    bool PostReceive();
    // Connect, send and receive failures of the connection in progress, by action.
    void ConnectionFailed(const char* what, bool retryOpen);
    void DealHeader(const uint8_t* bytes, int n);
    void ReadFields(const std::string& head, int status);
    void Redirect(const std::string& head);
    void PushBody(const uint8_t* bytes, int n);
    void ReceiveFailedTick();
    void Arm(uint32_t ms);
    void ArmIfIdle();
    void Say(int kind, int a = 0, int b = 0) { m_reports.push_back({kind, a, b}); }
    void ResetDownload();

    std::recursive_mutex m_lock;
    int m_depth = 0;
    bool m_closing = false;  // destruction has begun
    std::vector<Link*> m_retired;
    SocketMaker m_makeSocket;
    void* m_socketContext;
    Link* m_link = nullptr;
    TmxTimer* m_timer = nullptr;
    TmxQueue m_queue;
    std::vector<Report> m_reports;

    int m_connection = 0;
    int m_action = 0;
    int m_mode = 0;
    std::string m_currentUrl;
    std::string m_connectHost;
    int m_connectPort = 80;
    std::string m_originHost;
    int m_originPort = 80;
    std::string m_proxyHost;  // empty: no proxy
    int m_proxyPort = 80;
    int64_t m_contentLength = 0;
    bool m_lengthKnown = false;
    int64_t m_rangeStart = 0;
    int64_t m_received = 0;
    int64_t m_delivered = 0;
    int64_t m_skip = 0;  // bytes of an answer from the start that were received before
    uint32_t m_tickMs = kTickMs;
    int m_reopenCount = 0;
    int m_redirects = 0;
    std::string m_header;
    bool m_receivePending = false;
    int m_stall = 0;
    int m_pendingFailure = 0;
    bool m_receiveFailed = false;
    bool m_ticking = false;
    bool m_armed = false;
    bool m_live = false;
    uint32_t m_downSince = 0;
    int m_audioTs = -1;
    int m_videoTs = -1;
    bool m_seekAnswered = false;
    int m_bufferedMs = 0;
    uint32_t m_generation = 0;  // grows with every seek and close, for the delivery in progress
};

// The network sources the engine makes for "http://" URLs: kind 1 the playlist source (URLs
// containing ".m3u8"), kind 2 the HTTP source; null for other kinds.
TmxProtocol* TmxHttpSourceCreate(int kind, const char* url, TmxNotify* owner);
