/*
 * Downloads one resource over HTTP and hands it to the owner in chunks. Socket completions
 * (Connected, Sent, Received) send the request, read the answer's head and queue the body; OnTime,
 * run by the engine timer, hands out queued bytes, acts on failures and delivers the reports left
 * in m_reports. m_connection is 0 without a connection, 100 from connecting up to the answer's
 * head and 200 during the body; m_action names the operation in progress; m_mode is 200 while
 * playing, 100 while held and 900 while closing. Section guards this state, and replaced links are
 * destroyed after it unlocks.
 */
#include "media/vidora/Protocol/Http/TmxHttpProtocol.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"
#include "media/vidora/System/TmxSystem.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Reconnects of a failing first connection, one count for every HTTP source of the process.
std::atomic<int> g_openRetries{0};

TmxSocket* EngineSocket(TmxSocketNotify* listener, void*)
{
    return TmxCreateSocket(listener);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < at + n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(text[at + i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

// The value of header `name` in a response head (names in any case), without leading blanks;
// false when absent.
bool HeaderValue(const std::string& head, const char* name, std::string* value)
{
    // Starting at the first line break leaves out the status line. `at` stands on a line break at
    // the start of each round, and an empty line ends the search.
    size_t at = head.find("\r\n");
    const size_t n = std::strlen(name);
    while (at != std::string::npos && at + 2 < head.size()) {
        at += 2;
        const size_t end = head.find("\r\n", at);
        if (end == std::string::npos || end == at)
            return false;
        if (StartsWithNoCase(head, at, name) && head.size() > at + n && head[at + n] == ':') {
            size_t v = at + n + 1;
            while (v < end && (head[v] == ' ' || head[v] == '\t'))
                ++v;
            *value = head.substr(v, end - v);
            return true;
        }
        at = end;
    }
    return false;
}

bool LeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && LeapYear(year))
        return 29;
    // The month comes from URL text and may be 0 or 13; such a month counts 31 days and does not
    // index outside the table.
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

// A non-digit counts as 0, so "2x" reads as 20. The caller makes sure that n characters exist.
int Digits(const char* p, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i)
        value = value * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return value;
}

}  // namespace

// Moves the 14-digit time YYYYMMDDhhmmss behind "playbackbegin" forward in place, so the URL keeps
// its length. It stays unchanged when the value has fewer than 14 characters, when no "&" follows
// it, or when `seconds` lies outside 1 to 86400.
void TmxHttpAdvancePlaybackBegin(std::string* url, int seconds)
{
    const size_t name = url->find("playbackbegin");
    if (name == std::string::npos)
        return;
    const size_t start = name + 14;
    const size_t amp = url->find('&', start);
    if (amp == std::string::npos || amp - start < 14)
        return;
    if (seconds < 1 || seconds > 86400) {
        TMX_LOG_ERROR("updateUrl para error!  nAddTime %d", seconds);
        return;
    }
    char* stamp = &(*url)[start];
    int year = Digits(stamp, 4);
    int month = Digits(stamp + 4, 2);
    int day = Digits(stamp + 6, 2);
    int hour = Digits(stamp + 8, 2);
    int minute = Digits(stamp + 10, 2);
    int second = Digits(stamp + 12, 2);
    // Carries run from seconds up to days: 23:59:50 plus 75 seconds gives 65 seconds, so 5 and a
    // carry, then 61 minutes, so 1 and a carry, then hour 24, so 0 and the next day at 00:01:05.
    second += seconds % 60;
    int carry = second / 60;
    second %= 60;
    minute += (seconds / 60) % 60 + carry;
    carry = minute / 60;
    minute %= 60;
    hour += (seconds / 3600) % 24 + carry;
    carry = hour / 24;
    hour %= 24;
    day += seconds / 86400 + carry;
    while (day > DaysIn(month, year)) {
        day -= DaysIn(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", year % 10000, month, day, hour, minute,
                  second);
    std::memcpy(stamp, text, 14);
}

// Holds the recursive lock for one scope and counts the nesting, since the owner can call back
// into the source from within OnTime. The outermost Section that may close takes the retired links
// and closes them after unlocking. Completions pass false, so a link is not destroyed from inside
// its own callback.
class TmxHttpProtocol::Section
{
public:
    Section(TmxHttpProtocol* self, bool mayClose) : m_self(self), m_mayClose(mayClose)
    {
        m_self->m_lock.lock();
        ++m_self->m_depth;
    }
    ~Section()
    {
        std::vector<Link*> done;
        if (--m_self->m_depth == 0 && m_mayClose)
            done.swap(m_self->m_retired);
        m_self->m_lock.unlock();
        for (Link* link : done) {
            link->socket->Close();
            delete link->socket;
            delete link;
        }
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    TmxHttpProtocol* m_self;
    bool m_mayClose;
};

TmxHttpProtocol::TmxHttpProtocol(TmxNotify* owner, const char* url, SocketMaker makeSocket, void* context)
    : TmxProtocol(owner, url),
      m_makeSocket(makeSocket ? makeSocket : &EngineSocket),
      m_socketContext(context),
      m_queue(kQueueBytes)
{
    if (m_owner && m_owner->CreateTimer(&m_timer, this) && m_timer)
        m_timer->SetWeight(3);
    else
        m_timer = nullptr;
}

TmxHttpProtocol::~TmxHttpProtocol()
{
    {
        // From here on completions touch nothing: the timer they would arm goes next.
        Section section(this, false);
        m_closing = true;
    }
    // Done without the lock, so an OnTime that waits for it can still finish.
    if (m_timer && m_owner)
        m_owner->DestroyTimer(&m_timer);
    // This Section ends before the members are destroyed, so its destructor can still use the lock
    // and close the last link.
    Section section(this, true);
    GiveUp();
}

// Stores the proxy first because ParseUrl, called by Open, picks it as the host to connect to. A
// null host removes the proxy; the setting stays for later opens.
bool TmxHttpProtocol::OpenOverProxy(const char* proxyHost, int proxyPort)
{
    {
        Section section(this, true);
        m_proxyHost = proxyHost ? proxyHost : "";
        m_proxyPort = proxyPort;
    }
    return Open();
}

// Splits m_currentUrl into the origin, which goes into the Host header, and the address to connect
// to, which is the proxy when one is set. The URL needs a "/" after the host; a port it names must
// be 1 to 65535.
bool TmxHttpProtocol::ParseUrl()
{
    const std::string& url = m_currentUrl;
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 7, "HTTP://") != 0)
        return false;
    const size_t slash = url.find('/', 7);
    if (slash == std::string::npos)
        return false;
    const std::string hostPart = url.substr(7, slash - 7);
    const size_t colon = hostPart.find(':');
    const std::string host = hostPart.substr(0, colon);
    if (host.empty() || host.size() > static_cast<size_t>(kHostBytes))
        return false;
    int port = 80;
    if (colon != std::string::npos) {
        port = TmxAtoi(hostPart.c_str() + colon + 1);
        if (port <= 0 || port > 65535)
            return false;
    }
    m_originHost = m_connectHost = host;
    m_originPort = m_connectPort = port;
    if (!m_proxyHost.empty()) {
        if (m_proxyHost.size() > static_cast<size_t>(kHostBytes))
            return false;
        m_connectHost = m_proxyHost;
        m_connectPort = m_proxyPort;
    }
    return true;
}

// Replaces the current link with a new one and starts connecting. After false no link is left, and
// the caller must put m_connection and m_action right itself.
bool TmxHttpProtocol::NewConnection()
{
    GiveUp();
    auto* link = new (std::nothrow) Link;
    if (!link)
        return false;
    link->self = this;
    link->socket = m_makeSocket(link, m_socketContext);
    if (!link->socket || !link->socket->Create(TmxSocket::kStream, 0)) {
        delete link->socket;
        delete link;
        return false;
    }
    // Set before Connect, so that a completion arriving during that call is not taken for one of
    // an old link.
    m_link = link;
    m_header.clear();
    m_receivePending = false;
    m_stall = 0;
    // The proxy port has not been checked yet, and the cast to 16 bits would turn 65616 into 80.
    if (m_connectPort <= 0 || m_connectPort > 65535 ||
        !link->socket->Connect(m_connectHost.c_str(), static_cast<uint16_t>(m_connectPort))) {
        GiveUp();
        return false;
    }
    return true;
}

// Detaches the link without closing it here. Its later completions fail the `link != m_link` test,
// and a half-read head goes with it. m_connection is left to the caller.
void TmxHttpProtocol::GiveUp()
{
    if (!m_link)
        return;
    m_retired.push_back(m_link);
    m_link = nullptr;
    m_receivePending = false;
    m_header.clear();
}

void TmxHttpProtocol::ResetDownload()
{
    m_reopenCount = 0;
    m_contentLength = 0;
    m_lengthKnown = false;
    m_received = m_delivered = 0;
    m_skip = 0;
    m_queue.Reset();
}

bool TmxHttpProtocol::Open()
{
    Section section(this, true);
    g_openRetries = 0;
    m_receivePending = false;
    if (!m_owner || !m_timer)
        return false;
    // Close leaves m_mode at 900 until the next tick, so an Open right after it is refused.
    if (m_connection != 0 || m_mode != 0)
        return false;
    m_pendingFailure = 0;
    m_receiveFailed = false;
    m_currentUrl = m_url;
    m_live = m_currentUrl.find("tmxms") != std::string::npos;
    m_downSince = 0;
    m_redirects = 0;
    m_audioTs = m_videoTs = -1;
    ResetDownload();
    if (!ParseUrl())
        return false;
    if (!NewConnection())
        return false;
    m_connection = 100;
    m_action = 100;
    m_mode = 0;
    return true;
}

// `position` is a byte offset. Without a connection the new one starts here; during the body the
// request is just noted and the next tick reconnects. While a connection is still being set up a
// seek is refused.
bool TmxHttpProtocol::Seek(int32_t position)
{
    Section section(this, true);
    m_seekAnswered = false;
    if (!m_owner || !m_timer || (m_connection == 0 && m_mode == 0))
        return false;
    const uint32_t last = static_cast<uint32_t>(m_contentLength - 1);
    if (!(static_cast<uint32_t>(position) < last) || position < 0)
        return false;
    ++m_generation;
    if (m_connection == 0) {
        // The action must be 200 before the request is built, or BuildRequest would replace
        // m_rangeStart with m_received.
        m_rangeStart = position;
        m_action = 200;
        m_mode = 100;
        m_received = m_delivered = 0;
        m_skip = 0;
        m_queue.Reset();
        m_connection = 100;
        if (!NewConnection()) {
            m_connection = m_action = 0;
            m_mode = 900;
            ArmIfIdle();
            return false;
        }
        ArmIfIdle();
        return true;
    }
    if (m_connection == 200) {
        m_rangeStart = position;
        m_action = 200;
        m_mode = 100;
        ArmIfIdle();
        return true;
    }
    return false;
}

bool TmxHttpProtocol::Pause()
{
    Section section(this, true);
    if (!m_owner || !m_timer || m_mode != 200)
        return false;
    // Noted here for the next tick, which switches the mode and reports. The download goes on
    // meanwhile, until the queue refuses a block or the resource is complete.
    m_action = 300;
    return true;
}

bool TmxHttpProtocol::Resume()
{
    Section section(this, true);
    if (!m_owner || !m_timer || m_action != 300)
        return false;
    m_action = 400;
    ArmIfIdle();
    return true;
}

// Reports not yet delivered are dropped. Mode 900 makes the next tick return the source to 0,
// where Open is accepted again.
bool TmxHttpProtocol::Close()
{
    Section section(this, true);
    if (!m_owner || !m_timer || (m_connection == 0 && m_mode == 0))
        return false;
    GiveUp();
    ++m_generation;
    m_connection = m_action = 0;
    m_mode = 900;
    ResetDownload();
    m_reports.clear();
    ArmIfIdle();
    return true;
}

bool TmxHttpProtocol::SetBitrate(uint32_t)
{
    Section section(this, true);
    if (!m_owner || !m_timer)
        return false;
    m_tickMs = kTickMs;
    return true;
}

bool TmxHttpProtocol::BuildRequest(Link* link)
{
    // A copy, because the advance is counted from the original begin time; changing m_currentUrl
    // would add it up over reconnects.
    std::string url = m_currentUrl;
    if (url.find("playbackbegin") != std::string::npos)
        TmxHttpAdvancePlaybackBegin(&url, m_bufferedMs / 1000);
    std::string text = "GET " + url + " HTTP/1.1\r\n";
    text += "Accept: */*\r\n";
    text += "Connection: Keep-Alive\r\n";
    text += "User-Agent: TESMO ENGINE/1.0\r\n";
    text += "Content-Type: text/plain\r\n";
    text += "Cache-Control:no-store\r\n";
    text += "Cache-Control:no-cache\r\n";
    text += "Host: " + m_originHost;
    if (m_originPort != 80)
        text += ":" + std::to_string(m_originPort);
    text += "\r\n";
    // The first request knows no length and carries no range. A reopen continues behind the
    // received bytes: 400 of 1000 give "bytes=400-999". A seek uses its own start.
    if (!m_live && m_lengthKnown) {
        if (m_action != 200)
            m_rangeStart = m_received;
        text += "Range: bytes=" + std::to_string(m_rangeStart) + "-" + std::to_string(m_contentLength - 1) +
                "\r\n";
    }
    text += "\r\n";
    if (text.size() > static_cast<size_t>(kRequestBytes)) {
        TMX_LOG_ERROR("HTTP request longer than %d bytes", kRequestBytes);
        return false;
    }
    link->request = std::move(text);
    return true;
}

bool TmxHttpProtocol::PostReceive()
{
    if (!m_link || !m_link->socket->Receive(m_link->receive, kReceiveBytes))
        return false;
    m_receivePending = true;
    m_stall = 0;
    return true;
}

// What a failed connection means depends on the action. An open is tried again or reported as
// fatal, a reopen is counted and left to OnTime, a seek is reported and ends the session through
// mode 900. Otherwise the action is kept and the reconnect happens when the queue runs low.
void TmxHttpProtocol::ConnectionFailed(const char* what, bool retryOpen)
{
    switch (m_action) {
        case 100:
        case 101:
            TMX_LOG_ERROR("%s: open failed", what);
            GiveUp();
            // A successful connect sets the count back to 0, so it limits failures in a row,
            // across sources.
            if (!retryOpen || g_openRetries.load() >= kOpenRetries) {
                m_connection = m_action = 0;
                Say(0, kTmxProtoFatal);
                ArmIfIdle();
                return;
            }
            if (!NewConnection()) {
                TMX_LOG_ERROR("%s:  open retry failed", what);
                m_connection = m_action = 0;
                return;
            }
            ++g_openRetries;
            return;
        case 102:
            TMX_LOG_ERROR("%s: reopen failed", what);
            GiveUp();
            ++m_reopenCount;
            m_connection = m_action = 0;
            return;
        case 200:
            TMX_LOG_ERROR("%s: seek failed", what);
            GiveUp();
            m_connection = m_action = 0;
            m_mode = 900;
            Say(0, kTmxProtoSeekFailed);
            ArmIfIdle();
            return;
        default:
            GiveUp();
            m_connection = 0;
            return;
    }
}

// A completion of a replaced link, or one that comes after Close, is ignored. A request that
// cannot be built or sent counts like a failed connect.
void TmxHttpProtocol::Connected(Link* link, bool ok)
{
    Section section(this, false);
    if (m_closing || link != m_link || m_mode == 900)
        return;
    if (ok) {
        g_openRetries = 0;
        if (BuildRequest(link) && link->socket->Send(reinterpret_cast<const uint8_t*>(link->request.data()),
                                                     static_cast<int>(link->request.size())))
            return;
    }
    ConnectionFailed("OnConnect()", true);
}

void TmxHttpProtocol::Sent(Link* link, bool ok, int)
{
    Section section(this, false);
    if (m_closing || link != m_link || m_mode == 900)
        return;
    if (ok && PostReceive())
        return;
    // A redirect sent on the kept connection may meet a server that closed it: the open is tried
    // again on a new one.
    ConnectionFailed("OnSend()", m_action == 101);
}

void TmxHttpProtocol::Received(Link* link, bool ok, int n)
{
    Section section(this, false);
    if (m_closing || link != m_link)
        return;
    m_receivePending = false;
    m_stall = 0;
    if (m_mode == 900)
        return;
    if (!ok || n < 0 || n > kReceiveBytes) {
        m_receiveFailed = true;
        ArmIfIdle();
        return;
    }
    if (m_connection != 200) {
        DealHeader(link->receive, n);
        return;
    }
    if (n == 0) {
        // The server closed the connection: the end of a body of unknown length; a cut one is
        // continued with a range.
        if (m_live || (m_lengthKnown && m_received < m_contentLength)) {
            m_receiveFailed = true;
            ArmIfIdle();
        } else if (!m_lengthKnown) {
            // The bytes received become the length, so the tick reports the end once they are
            // delivered.
            m_contentLength = m_received;
            m_lengthKnown = true;
        }
        return;
    }
    PushBody(link->receive, n);
}

// Queues body bytes and asks for the next block while more is expected, so a caller must not post
// a receive as well.
void TmxHttpProtocol::PushBody(const uint8_t* bytes, int n)
{
    // With m_skip at 1000 and blocks of 600 bytes, the first is dropped whole and 400 bytes of the
    // second, whose other 200 are queued.
    if (m_skip > 0) {
        const int drop = static_cast<int>(m_skip < n ? m_skip : n);
        m_skip -= drop;
        bytes += drop;
        n -= drop;
    }
    if (!m_live && m_lengthKnown && m_received + n > m_contentLength)
        n = static_cast<int>(m_contentLength - m_received);  // bytes past the resource are not its
    if (n > 0 && !m_queue.Push(bytes, n)) {
        // The queue had no room. m_received has not moved, so the range of the later reopen begins
        // with this block.
        m_pendingFailure = 1;
        ArmIfIdle();
        return;
    }
    m_received += n;
    if (!m_live && m_lengthKnown && m_received >= m_contentLength)
        return;
    if (!PostReceive()) {
        m_receiveFailed = true;
        ArmIfIdle();
    }
}

void TmxHttpProtocol::ReadFields(const std::string& head, int status)
{
    std::string value;
    // The length is taken from an open alone: in the answer to a range it may count just the part
    // sent, and m_contentLength must stay that of the whole resource.
    if ((status == 200 || status == 206) && (m_action == 100 || m_action == 101) &&
        HeaderValue(head, "Content-Length", &value)) {
        m_contentLength = static_cast<int64_t>(TmxAtou64(value.c_str()) & 0x7FFFFFFFFFFFull);
        m_lengthKnown = true;
    }
    const bool audio = HeaderValue(head, "Audio-TS", &value);
    m_audioTs = audio ? TmxAtoi(value.c_str()) : -1;
    const bool video = HeaderValue(head, "Video-TS", &value);
    m_videoTs = video ? TmxAtoi(value.c_str()) : -1;
    // If one stamp is present the other counts as 0; if both are missing both stay -1 and none is
    // reported.
    if (audio != video) {
        if (!audio)
            m_audioTs = 0;
        else
            m_videoTs = 0;
    }
}

// Follows a 302 to an absolute http URL of at most 1023 characters. The count of redirects runs
// from Open, so a server cannot send the source around in a loop without end.
void TmxHttpProtocol::Redirect(const std::string& head)
{
    std::string location;
    const bool found = HeaderValue(head, "Location", &location);
    if (!found || ++m_redirects > kRedirectLimit || !StartsWithNoCase(location, 0, "http://") ||
        location.size() > 1023) {
        TMX_LOG_ERROR("DealHeader(): redirect refused (%d redirects)", m_redirects);
        ConnectionFailed("DealHeader()", false);
        return;
    }
    const std::string oldHost = m_connectHost;
    const int oldPort = m_connectPort;
    m_currentUrl = location;
    if (m_currentUrl.compare(0, 7, "http://") != 0)
        m_currentUrl.replace(0, 7, "http://");
    if (!ParseUrl()) {
        ConnectionFailed("DealHeader()", false);
        return;
    }
    m_action = 101;
    m_header.clear();
    if (m_connectHost == oldHost && m_connectPort == oldPort) {
        // The same server: the next request goes on this connection.
        if (BuildRequest(m_link) &&
            m_link->socket->Send(reinterpret_cast<const uint8_t*>(m_link->request.data()),
                                 static_cast<int>(m_link->request.size())))
            return;
        GiveUp();
        m_connection = m_action = 0;
        Say(0, kTmxProtoFatal);
        ArmIfIdle();
        return;
    }
    if (!NewConnection()) {
        m_connection = m_action = 0;
        Say(0, kTmxProtoFatal);
        ArmIfIdle();
    }
}

// Collects the answer's head over as many blocks as it takes, then acts on status and action.
// Refused answers are left in m_pendingFailure for the next tick: 2 for an open, 3 for a reopen, 5
// for a seek.
void TmxHttpProtocol::DealHeader(const uint8_t* bytes, int n)
{
    if (n == 0) {
        m_receiveFailed = true;  // closed before the answer's head was complete
        ArmIfIdle();
        return;
    }
    std::string block(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    if (m_header.empty()) {
        const size_t start = block.find("HTTP");
        if (start == std::string::npos) {
            if (!PostReceive()) {
                m_receiveFailed = true;
                ArmIfIdle();
            }
            return;
        }
        block.erase(0, start);
    }
    const std::string all = m_header + block;
    const size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos || end + 4 > static_cast<size_t>(kHeaderBytes)) {
        if (end == std::string::npos && all.size() <= static_cast<size_t>(kHeaderBytes)) {
            m_header = all;
            if (!PostReceive()) {
                m_receiveFailed = true;
                ArmIfIdle();
            }
            return;
        }
        TMX_LOG_ERROR("DealHeader(): answer head longer than %d bytes", kHeaderBytes);
        m_pendingFailure = m_action == 102 ? 3 : m_action == 200 ? 5 : 2;
        ArmIfIdle();
        return;
    }
    const std::string head = all.substr(0, end + 4);
    const std::string body = all.substr(end + 4);
    m_header.clear();
    // In "HTTP/1.1 206" the status is the three characters from index 9, so 12 characters are
    // needed.
    const int status = head.size() >= 12 ? TmxAtoi(head.substr(9, 3).c_str()) : 0;
    const bool good = status == 200 || status == 206;
    if (status == 302) {
        ReadFields(head, status);
        Redirect(head);
        return;
    }
    switch (m_action) {
        case 100:
        case 101:
            if (!good) {
                TMX_LOG_ERROR("DealHeader(): Open or redirect error");
                m_pendingFailure = 2;
                ArmIfIdle();
                return;
            }
            ReadFields(head, status);
            Say(0, kTmxProtoOpened);
            if (m_action == 100 && m_live && (m_audioTs >= 0 || m_videoTs >= 0))
                Say(2, m_audioTs, m_videoTs);
            m_connection = 200;
            m_action = 0;
            m_mode = 200;
            break;
        case 102:
            if (!good) {
                TMX_LOG_ERROR("DealHeader(): REOPEN error=%d.", status);
                m_pendingFailure = 3;
                ArmIfIdle();
                return;
            }
            m_reopenCount = 0;
            ReadFields(head, status);
            if (m_live) {
                Say(1, static_cast<int>(m_timer->GetTime() - m_downSince));
                m_downSince = 0;
                if (m_audioTs >= 0 || m_videoTs >= 0)
                    Say(2, m_audioTs, m_videoTs);
            } else if (status == 200) {
                // The server sends the whole resource again: what came before is dropped.
                m_skip = m_received;
            }
            m_connection = 200;
            m_action = 0;
            break;
        case 200:
            if (!good) {
                TMX_LOG_ERROR("DealHeader(): seek error");
                m_pendingFailure = 5;
                ArmIfIdle();
                return;
            }
            ReadFields(head, status);
            m_connection = 200;
            m_mode = 200;
            // Positions restart at the seek target. If the server ignored the range and answered
            // 200, the bytes before it are skipped: for a seek to 5000 the first 5000.
            m_delivered = m_received = m_rangeStart;
            m_skip = status == 200 ? m_rangeStart : 0;
            // m_action stays 200 until the tick reports the seek; this flag keeps that tick from
            // reconnecting again.
            m_seekAnswered = true;
            break;
        default:
            return;
    }
    ArmIfIdle();
    // Body bytes that came with the head; PushBody posts the next receive, hence the return.
    if (!body.empty()) {
        PushBody(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int>(body.size()));
        return;
    }
    if (!PostReceive()) {
        m_receiveFailed = true;
        ArmIfIdle();
    }
}

// m_armed tells whether the running tick has set its successor; m_ticking stays true from arming
// until a tick ends without one.
void TmxHttpProtocol::Arm(uint32_t ms)
{
    m_armed = true;
    m_ticking = true;
    m_timer->SetTimer(ms);
}

// Does nothing while a tick is due or running, so two chains of ticks cannot run side by side.
void TmxHttpProtocol::ArmIfIdle()
{
    if (!m_ticking && m_timer)
        Arm(m_tickMs);
}

void TmxHttpProtocol::ReceiveFailedTick()
{
    // Zero means no outage, so a clock reading of 0 is stored as 1. The start is kept until a
    // reopen succeeds, which reports the time since then.
    if (m_live && m_downSince == 0) {
        m_downSince = m_timer->GetTime();
        if (m_downSince == 0)
            m_downSince = 1;
        m_queue.Reset();  // stale live data is dropped
    }
    if (m_connection == 200) {
        GiveUp();
        TMX_LOG_ERROR("OnReceiveFailed(): HTTP_ACTION_REOPEN_TRANERROR failed 1.1");
        m_connection = 0;
        // A pause or resume asked for meanwhile stays asked for.
        if (m_action != 300 && m_action != 400)
            m_action = 0;
    } else if (m_connection == 100) {
        ConnectionFailed("OnReceiveFailed()", true);
    }
    m_receiveFailed = false;
}

// Runs in a fixed order: old reports, failures, seek, completed download, stall, then the work of
// the mode. The ticking goes on only if a branch arms the next one.
int TmxHttpProtocol::OnTime()
{
    Section section(this, true);
    m_armed = false;
    m_ticking = true;
    const uint32_t generation = m_generation;
    auto flush = [this] {
        // Swapped out first, since the owner may call Close or Seek from a report and change
        // m_reports meanwhile.
        std::vector<Report> reports;
        reports.swap(m_reports);
        for (const Report& r : reports) {
            if (r.kind == 0)
                m_owner->OnProtocolEvent(r.a);
            else if (r.kind == 1)
                m_owner->OnProtocolConnTime(r.a);
            else
                m_owner->OnProtocolAVTimeStamp(r.a, r.b);
        }
    };
    auto finish = [&]() {
        flush();
        if (!m_armed)
            m_ticking = false;
        return 0;
    };
    flush();
    if (generation != m_generation)
        return finish();  // closed or moved by what the owner did with a report
    m_bufferedMs = m_owner->GetBufferedPosition();
    // 2. Failures noted by the completions.
    if (m_receiveFailed) {
        ReceiveFailedTick();
    } else if (m_pendingFailure != 0) {
        const int failure = m_pendingFailure;
        m_pendingFailure = 0;
        GiveUp();
        m_connection = 0;
        // A full queue (1) leaves a pause or resume standing; after the other failures the action
        // is cleared.
        if (failure != 1 || (m_action != 300 && m_action != 400))
            m_action = 0;
        if (failure == 2)
            Say(0, kTmxProtoFatal);
        else if (failure == 3)
            ++m_reopenCount;
        else if (failure == 5) {
            m_mode = 900;
            Say(0, kTmxProtoSeekFailed);
        }
    }
    // 3. A seek while the body is coming: reconnect with the new range.
    if (m_action == 200 && m_connection == 200 && !m_seekAnswered) {
        m_queue.Reset();
        m_received = m_delivered = 0;
        m_skip = 0;
        m_connection = 100;
        if (!NewConnection()) {
            TMX_LOG_ERROR("OnReceive(): seek failed 1");
            m_connection = m_action = 0;
            m_mode = 900;
            Say(0, kTmxProtoSeekFailed);
            Arm(m_tickMs);
            return finish();
        }
    }
    // 4. The whole resource is here. The action stays: an answered seek, a pause or a resume is
    // still to be reported below.
    if (m_connection == 200 && !m_live && m_lengthKnown && m_received >= m_contentLength) {
        GiveUp();
        m_connection = 0;
    }
    // 5. A receive that does not complete.
    if (m_receivePending) {
        // Adds 30 per tick with a receive outstanding; PostReceive and a completed receive set it
        // back to 0.
        m_stall += 30;
        if (m_stall >= kStallLimit) {
            m_stall = 0;
            ReceiveFailedTick();
        }
    }
    switch (m_mode) {
        case 200: {
            if (m_action == 300) {
                m_mode = 100;
                Say(0, kTmxProtoPaused);
                Arm(m_tickMs);
                return finish();
            }
            if (m_action == 200) {
                m_action = 0;
                Say(0, kTmxProtoSeekDone);
            }
            // Tested on delivered, not received, bytes, so the queue is emptied first. The length
            // is kept and the mode becomes 100, so a seek is still possible after the end.
            if (!m_live && m_lengthKnown && m_delivered >= m_contentLength) {
                m_mode = 100;
                m_reopenCount = 0;
                m_received = m_delivered = 0;
                m_queue.Reset();
                Say(0, kTmxProtoEnd);
                Arm(m_tickMs);
                return finish();
            }
            const bool more = m_live || !m_lengthKnown || m_received < m_contentLength;
            // Reconnects when little is left unread, so a connection dropped for a full queue is
            // not reopened at once.
            if (m_queue.Unread() < kRefillBelow && more && m_connection == 0 &&
                m_reopenCount < kReopenLimit) {
                m_connection = 100;
                m_action = 102;
                if (!NewConnection()) {
                    ++m_reopenCount;
                    m_connection = m_action = 0;
                }
            }
            int32_t queued = 0;
            uint8_t* data = m_queue.Peek(&queued);
            const int chunk = queued < kChunkBytes ? queued : kChunkBytes;
            if (chunk <= 0 || !data) {
                // An empty queue is waited out while a connection exists or reopens are left;
                // after that the read error ends the session without another tick.
                if (m_reopenCount < kReopenLimit || m_connection != 0) {
                    Arm(m_tickMs);
                    return finish();
                }
                TMX_LOG_ERROR("OnTime(): reopen reach max times");
                GiveUp();
                m_connection = m_action = m_mode = 0;
                ResetDownload();
                Say(0, kTmxProtoReadError);
                return finish();
            }
            // Reports such as opened or seek done must reach the owner before the bytes they
            // announce.
            flush();
            const uint32_t before = m_generation;
            const int64_t total = m_live || !m_lengthKnown ? 0 : m_contentLength;
            if (m_owner->OnProtocolData(data, chunk, m_delivered, total)) {
                // If the owner closed or moved the download inside the call, the chunk belongs to
                // the old position and must not be counted.
                if (before == m_generation) {
                    m_queue.Consume(chunk);
                    m_delivered += chunk;
                }
                Arm(m_tickMs);
            } else {
                // Nothing is consumed, so the same bytes are offered again after the pause.
                Arm(kRefusedRetryMs);
            }
            return finish();
        }
        case 100:
            if (m_action == 400) {
                m_action = 0;
                m_mode = 200;
                Say(0, kTmxProtoResumed);
            }
            Arm(m_tickMs);
            return finish();
        case 900:
            m_mode = 0;
            if (m_connection == 0)
                ResetDownload();
            return finish();
        default:
            return finish();
    }
}

// Kind 1 plays playlists, kind 2 a single resource. Another kind or a failed allocation gives
// null; the caller owns the object.
TmxProtocol* TmxHttpSourceCreate(int kind, const char* url, TmxNotify* owner)
{
    if (kind == 1)
        return new (std::nothrow) TmxHLSProtocol(owner, url);
    if (kind == 2)
        return new (std::nothrow) TmxHttpProtocol(owner, url);
    return nullptr;
}
