// HTTP download sessions: a session sends one request over its own connection, reports whether a
// URL exists, or streams the response body into a local file, on the caller's thread or as a job
// of a thread pool. A process-wide RHttpClient creates sessions with its proxy setting and keeps
// them until they are closed or their download has finished.
//
// Session states: closed (no transfer handle) -> opened (OpenSession: agent, proxy) -> connected
// (OpenConnect: URL) -> prepared (OpenRequest: method, headers, time-out) -> sent (SendRequest:
// exchange done, headers and body received) -> closed again by a failing step, by the next request
// or by the destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/rcs/RcsUrlCracked.h"

typedef void CURL;
struct curl_slist;

namespace Rcs {

class RThreadPool;

// Proxy of the client and of each session: type 0 direct, 1 the named HTTP proxy, 2 the system's
// proxy configuration (the proxy environment variables); any other type counts as 0.
struct RProxySetting
{
    int32_t type = 0;
    std::string host;
    int32_t port = 8080;
    std::string user;
    std::string password;
};

// What the finished procedure of a download gets.
struct RDownloadResult
{
    bool success = false;
    std::string url;
    std::string localPath;
};

// Called at the end of every download that was started (success or not) with the context given to
// SetFinishedCallback. It may delete the session; the session is not touched afterwards.
typedef void (*RDownloadFinishedProc)(void* context, RDownloadResult* result);

enum RHttpMethod : int32_t { kHttpGet = 0, kHttpPost = 1, kHttpPut = 2, kHttpHead = 3, kHttpDelete = 4 };

class RHttpSession
{
public:
    explicit RHttpSession(const std::string& userAgent = std::string());
    ~RHttpSession();
    RHttpSession(const RHttpSession&) = delete;
    RHttpSession& operator=(const RHttpSession&) = delete;

    void SetUserAgent(const std::string& agent) { m_userAgent = agent; }
    void SetProxy(const RProxySetting& proxy) { m_proxy = proxy; }
    void SetMethod(int32_t method) { m_method = method; }
    // Receive time-out in milliseconds; 0 keeps the default. Also bounds the connection set-up.
    void SetTimeout(int32_t milliseconds) { m_timeoutMs = milliseconds; }
    // A CA file (PEM) https servers are checked against besides the system's store; empty: the
    // process's default.
    void SetCaFile(const std::string& path) { m_caFile = path; }
    // Adds the header line name + value + CR LF; the name carries its colon and blank
    // ("Content-Type: ").
    void AddHeader(const std::string& name, const std::string& value);
    void SetFinishedCallback(RDownloadFinishedProc proc, void* context);
    // Downloads run as jobs of the pool; null runs them on the caller's thread.
    void SetThreadPool(RThreadPool* pool) { m_pool = pool; }
    // A flag a stopping thread sets to end the exchange in progress, which then fails; null for
    // none. The flag must outlive the session.
    void SetAbortFlag(const std::atomic<bool>* flag) { m_abort = flag; }

    // Sends the request and answers whether the final status is below 400. An empty or unparsable
    // URL, a failed exchange or an unreadable status give false.
    bool QueryUrlFileExists(const std::string& url);

    // Downloads url into localPath. Without overwrite an existing file ends the call with true and
    // nothing is fetched. With a pool the job is queued and true returned at once; otherwise the
    // result of StartDownload. An empty URL or path is refused with false.
    bool DownloadFile(const std::string& url, const std::string& localPath, bool overwrite);

    // The whole download of the stored URL into the stored path on the calling thread; calls the
    // finished procedure in every case. Only a 200 or 201 answer creates the local file, and only
    // a complete body (at least Content-Length bytes) succeeds; a failed download leaves no file.
    bool StartDownload();

    // The steps of a request. A failing OpenSession, OpenConnect, OpenRequest or SendRequest
    // closes the transfer.
    bool OpenSession();
    bool OpenConnect(const RUrlCracked& parts);
    bool OpenRequest(const RUrlCracked& parts);
    bool SendRequest();
    // Header lines of the final answer; returns its status code (0 when none could be read).
    int32_t QueryHeaderInfo(std::vector<std::string>& lines);
    // Completes the body written into localPath during SendRequest; true when the file was written
    // and holds at least the announced content length.
    bool DownloadingFile(const std::string& localPath);

    const std::string& GetUrl() const { return m_url; }
    const std::string& GetLocalPath() const { return m_localPath; }
    uint32_t GetContentLength() const { return m_contentLength; }
    uint32_t GetBytesReceived() const { return m_bytesReceived; }
    const std::string& GetExtraHeaders() const { return m_headers; }
    // The request verb of the method ("" for an unknown method, which is sent as GET).
    static const char* MethodVerb(int32_t method);

    // Pool job: runs StartDownload on the session given as parameter; returns 0.
    static unsigned ThreadDownload(void* session);

private:
    enum class Mode { Probe, Download };
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
    void HeaderBlockComplete();
    void Close();
    void DiscardPartialFile();

    RDownloadFinishedProc m_finished = nullptr;
    void* m_context = nullptr;
    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    std::string m_url;
    std::string m_localPath;
    std::string m_userAgent;
    std::string m_headers;
    int32_t m_timeoutMs = 0;
    std::string m_caFile;
    RProxySetting m_proxy;
    int32_t m_method = kHttpGet;
    uint32_t m_contentLength = 0;
    uint32_t m_bytesReceived = 0;
    RThreadPool* m_pool = nullptr;
    const std::atomic<bool>* m_abort = nullptr;

    // State of the exchange in SendRequest.
    Mode m_mode = Mode::Probe;
    std::vector<std::string> m_lines;  // header lines of the latest answer block
    int32_t m_blockStatus = 0;
    bool m_probeAnswered = false;
    std::string m_sinkPath;
    std::unique_ptr<std::ofstream> m_file;
    bool m_fileFailed = false;
    bool m_fileOpened = false;
    std::string m_curlError;
};

class RHttpClient
{
public:
    RHttpClient();
    ~RHttpClient();
    RHttpClient(const RHttpClient&) = delete;
    RHttpClient& operator=(const RHttpClient&) = delete;

    // A new listed session with the agent; it gets the client's proxy when that is type 1 or 2.
    RHttpSession* CreateSession(const std::string& userAgent);
    // Removes the session from the list and deletes it; true.
    bool CloseSession(RHttpSession* session);
    void SetProxy(const RProxySetting& proxy);
    RProxySetting GetProxy() const;
    size_t SessionCount() const;

    // Finished procedure for this client's sessions (context: the client): deletes the first
    // listed session whose URL and local path equal those of the result.
    static void DownloadFinished(void* client, RDownloadResult* result);

    // The process-wide client.
    static RHttpClient& Instance();

private:
    mutable std::recursive_mutex m_mutex;
    std::list<std::unique_ptr<RHttpSession>> m_sessions;
    RProxySetting m_proxy;
};

}  // namespace Rcs
