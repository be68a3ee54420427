// The library frame: settings, log, engine start-up and shut-down, the device-count watcher, the
// process-wide callback, charset and the exports that do nothing.
#include "media/audio/AudioLibrary.h"
#include "media/common/MediaSettings.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace audio {

// Brings the process-wide state up and down around the voice engine. MMAInit reads the settings,
// opens the log, starts the engine, takes the first device counts and starts a thread that
// recounts the devices and reports changes; MMAExit joins that thread before the engine goes away
// and closes the log last. The functions here share one Library object, built on first use, whose
// atomic members let the exports change the callback and charset while the watcher runs. Text
// conversion in both directions goes through one iconv routine, and callerPath applies it to the
// paths callers pass in.
Library& library()
{
    static Library l;
    return l;
}

// The folder must end with a slash, as the file name is simply appended. The RecordFormat default
// of 255 differs from 18, so WAV recordings are written by the engine unless the file asks for
// G.729.
Settings readSettings(const std::string& folder)
{
    mediacommon::IniFile ini;
    ini.load(folder + "media.ini");
    Settings s;
    s.logSwitch = ini.number("REGISTER", "LogSwitch", "0", 15);
    s.thirdPartyLog = ini.number("REGISTER", "3PartyLogSwitch", "0", 15);
    s.traceSample = ini.number("REGISTER", "TraceSample", "0", 15);
    s.packetTime = ini.number("REGISTER", "PacketTime", "0", 15);
    s.recordFormat = ini.number("REGISTER", "RecordFormat", "255", 15);
    s.amrPackFormat = ini.number("REGISTER", "AMRPackFormat", "0", 15);
    return s;
}

namespace {

// The answer follows the process's locale. Until the program calls setlocale, the C locale
// applies, whose codeset is typically plain ASCII, and other text then fails to convert.
const char* localCharset()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && *codeset ? codeset : "UTF-8";
}

// Converts all of `source`; false on bytes that are not text of `from`. With `allowCut`, a
// character cut at the end of the source is left out rather than failing.
bool convertAll(const char* from, const char* to, const char* source, std::string& out, bool allowCut)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    const size_t length = std::strlen(source);
    // Room for four output bytes per input byte plus four for a closing shift sequence: 3 input
    // bytes get 16. If that were still too little, iconv would fail with E2BIG and the conversion
    // with it.
    out.assign(length * 4 + 4, '\0');
    char* in = const_cast<char*>(source);
    size_t inLeft = length;
    char* o = &out[0];
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // EINVAL means the source ends inside a character, whereas a wrong byte gives EILSEQ. errno
    // has to be read before another call can change it.
    const bool cut = r == static_cast<size_t>(-1) && errno == EINVAL;
    // For a tolerated cut the result of this second call replaces the -1. With "ab" and the first
    // byte of a two-byte character, `out` becomes "ab" and the function returns true; without
    // `allowCut` it returns false.
    if (r != static_cast<size_t>(-1) || (cut && allowCut))
        r = iconv(cd, nullptr, nullptr, &o, &outLeft);  // the end of a stateful encoding
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

int convertInto(const char* from, const char* to, const char* source, char* target, int& capacity)
{
    if (!source || !*source || !target)
        return -1;
    std::string out;
    if (!convertAll(from, to, source, out, false))
        return -1;
    // One Latin-1 byte that becomes two in UTF-8 needs 3 with the end zero; a capacity of 2 is
    // then raised to 3 and the call fails. The other failures leave `capacity` alone, so a caller
    // can tell the two apart.
    const int needed = static_cast<int>(out.size()) + 1;
    if (needed > capacity) {
        capacity = needed;
        return -1;
    }
    // Uses the caller's full size, so it must come before `capacity` is overwritten. It also
    // supplies the end zero, since the copy below brings none.
    std::memset(target, 0, static_cast<size_t>(capacity));
    std::memcpy(target, out.data(), out.size());
    capacity = needed;
    return 0;
}

}  // namespace

int convertUtf8ToChar(const char* source, char* target, int& capacity)
{
    return convertInto("UTF-8", localCharset(), source, target, capacity);
}

int convertCharToUtf8(const char* source, char* target, int& capacity)
{
    return convertInto(localCharset(), "UTF-8", source, target, capacity);
}

bool deviceNameToUtf8(const char* source, char* target, size_t capacity)
{
    if (!source || !target || capacity == 0)
        return false;
    std::string out;
    if (!convertAll(localCharset(), "UTF-8", source, out, true))
        return false;
    // One byte stays free for the end zero. With capacity 11 and a two-byte character at offsets 9
    // and 10, n starts at 10, finds a continuation byte there and drops to 9, so the whole
    // character is left out.
    size_t n = std::min(out.size(), capacity - 1);
    // Never cut inside a character: step back over continuation bytes.
    while (n > 0 && n < out.size() && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80)
        --n;
    std::memset(target, 0, capacity);
    std::memcpy(target, out.data(), n);
    return true;
}

// The result points either to the caller's own text or into `buffer`, so it is valid only as long
// as both are. An empty path passes unchanged in mode 0 but fails in mode 1, because the
// conversion refuses empty text.
const char* callerPath(const char* path, char (&buffer)[kPathSize], const char* what)
{
    if (!path)
        return nullptr;
    if (library().charset != 1)
        return path;
    int capacity = kPathSize;
    const int r = convertUtf8ToChar(path, buffer, capacity);
    if (r != 0) {
        MMA_TRACE("---Failed to call ConvertUtf8ToChar(%d):%d", 1, r);
        MMA_TRACE("---%s: the path is no text of the local charset or longer than %d bytes", what,
                  kPathSize - 1);
        return nullptr;
    }
    return buffer;
}

// After a time-out the thread is detached, so running() turns false and a later join returns true
// at once even if the work still goes on. waitEnded is the way to learn that it has finished.
bool Worker::join(int timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_endedSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_ended; })) {
        guard.unlock();
        m_thread.detach();
        return false;
    }
    guard.unlock();
    m_thread.join();
    return true;
}

// Relies on the flag rather than the thread object, since a detached thread can no longer be
// joined. A worker that was never started has the flag set and returns immediately.
void Worker::waitEnded()
{
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_endedSignal.wait(guard, [&] { return m_ended; });
    }
    if (m_thread.joinable())
        m_thread.join();
}

// The first index that fails is the count: 0 and 1 succeed, 2 fails, the result is 2. The limit of
// 1024 keeps the loop finite should the engine never fail.
int32_t countDevices(bool input)
{
    char name[TS_DEVICE_NAME_SIZE];
    int32_t n = 0;
    while (n < 1024 &&
           (input ? TSVoice_EnumInputDevices(n, name) : TSVoice_EnumOutputDevices(n, name)) == TS_OK)
        ++n;
    return n;
}

namespace {

void watch()
{
    Library& l = library();
    MMA_TRACE("---SpyThreadProc(%d)", l.watcherStop.load() ? 1 : 0);
    std::unique_lock<std::mutex> guard(l.watcherLock);
    while (!l.watcherStop) {
        // Counting and the callback run without the lock, so MMAExit can set the stop flag
        // meanwhile instead of waiting for them.
        guard.unlock();
        // Without a callback the counts are not refreshed, so a change in that time is reported on
        // the first turn after one is set. Only the number is compared: swapping one device for
        // another between two turns raises no event.
        if (MMACallback cb = l.callback.load()) {
            int32_t in = countDevices(true);
            if (in != l.inputCount) {
                MMA_TRACE("---Number of wave in device change(%d)", in);
                l.inputCount = in;
                // The callback runs on this thread and gets the address of a local, valid only
                // during the call.
                cb(nullptr, MMA_WAVEIN_CHANGED, l.callbackUser, &in);
            }
            int32_t out = countDevices(false);
            if (out != l.outputCount) {
                MMA_TRACE("---Number of wave out device change(%d)", out);
                l.outputCount = out;
                cb(nullptr, MMA_WAVEOUT_CHANGED, l.callbackUser, &out);
            }
        }
        guard.lock();
        l.watcherWake.wait_for(guard, std::chrono::milliseconds(100), [&] { return l.watcherStop.load(); });
    }
    MMA_TRACE("---SpyThreadProc(%d)", l.watcherStop.load() ? 1 : 0);
}

}  // namespace

}  // namespace audio

using namespace audio;

extern "C" {

int32_t MMAInit(const MMAInitParams* params)
{
    Library& l = library();
    l.folder = mediacommon::libraryFolder(reinterpret_cast<const void*>(&MMAInit));
    l.settings = readSettings(l.folder);
    const std::string base = params && params->logBase ? params->logBase : l.folder;
    const std::string logFolder = mediacommon::prepareLogFolder(base);
    l.log.open(logFolder + "audio.log");
    l.log.setEnabled(l.settings.logSwitch != 0);
    MMA_TRACE("MMAInit(%p)", static_cast<const void*>(params));
    MMA_TRACE("---dll(%s)", l.folder.c_str());
    MMA_TRACE("---log(%s)", logFolder.c_str());
    int32_t r = TS_Init();
    // Only this failure fails the call. Later ones are traced and the start-up goes on.
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TS_Init():%d", r);
        return MMA_FAILED;
    }
    if ((r = TS_SetLogPath(logFolder.c_str())) != TS_OK)
        MMA_TRACE("---Failed to call TS_SetLogPath():%d", r);
    const int32_t level = l.settings.thirdPartyLog ? 3 : 0;
    if ((r = TS_SetLogLevel(level)) != TS_OK)
        MMA_TRACE("---Failed to call TS_SetLogLevel(%d):%d", level, r);
    const int32_t trace = l.settings.traceSample ? 1 : 0;
    if ((r = TS_SetSampleTrace(trace)) != TS_OK)
        MMA_TRACE("---Failed to call TS_SetSampleTrace(%d):%d", trace, r);
    // Counted before the watcher starts, so devices already present are not reported as changes.
    l.inputCount = countDevices(true);
    l.outputCount = countDevices(false);
    if (!l.watcher.joinable()) {
        // The flag starts out true and is true again after MMAExit; left so, the new thread would
        // end at once.
        l.watcherStop = false;
        try {
            l.watcher = std::thread(watch);
            MMA_TRACE("---Successfully to call CreateThread(Spy)");
        } catch (...) {
            MMA_TRACE("---Failed to call CreateThread(Spy):%d", errno);
        }
    }
    MMA_TRACE("MMAInit()");
    return MMA_OK;
}

int32_t MMAExit(void)
{
    Library& l = library();
    MMA_TRACE("MMAExit()");
    {
        // Setting the flag under the lock keeps it from falling between the watcher's check and
        // its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> guard(l.watcherLock);
        l.watcherStop = true;
        l.watcherWake.notify_all();
    }
    if (l.watcher.joinable()) {
        // Cleared before the join so that a turn which has not yet loaded the callback makes no
        // call. The join waits for a callback in progress, so MMAExit must not be called from
        // within the watcher's callback.
        l.callback = nullptr;
        l.callbackUser = 0;
        // The watcher only sleeps, counts and calls back: it ends within one turn.
        l.watcher.join();
    }
    l.inputCount = l.outputCount = 0;
    {
        std::lock_guard<std::mutex> guard(l.namesLock);
        std::memset(l.micName, 0, sizeof l.micName);
        std::memset(l.speakerName, 0, sizeof l.speakerName);
    }
    // Has to follow the join, as the watcher asks the engine for device names.
    TS_Exit(1);
    unloadTunnel();
    MMA_TRACE("MMAExit()");
    l.log.close();
    return MMA_OK;
}

int32_t MMASetLog(int32_t level)
{
    // Levels 0 to 2 pass unchanged, and anything else, such as -1 or 7, becomes 3. This sets the
    // engine's log, not the library's own.
    const int32_t engineLevel = level >= 0 && level <= 2 ? level : 3;
    const int32_t r = TS_SetLogLevel(engineLevel);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TS_SetLogLevel(%d):%d", engineLevel, r);
    return MMA_OK;
}

int32_t MMATraceSample(int32_t on)
{
    const int32_t r = TS_SetSampleTrace(on ? 1 : 0);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TS_SetSampleTrace(%d):%d", on ? 1 : 0, r);
    return MMA_OK;
}

int32_t MMASetCallback(MMACallback callback, int32_t user)
{
    // Stored before the callback, which the watcher loads first: a turn that sees the new callback
    // also sees its user value.
    library().callbackUser = user;
    library().callback = callback;
    return MMA_OK;
}

int32_t MMASetCharset(int32_t mode)
{
    MMA_TRACE("MMASetCharset(%d)", mode);
    if (mode < 0 || mode > 1)
        return MMA_BAD_PARAM;
    library().charset = mode;
    MMA_TRACE("MMASetCharset()");
    return MMA_OK;
}

int32_t MMAGetCharset(int32_t* mode)
{
    if (!mode)
        return MMA_BAD_PARAM;
    *mode = library().charset;
    return MMA_OK;
}

int32_t MMASetNetworkType(int32_t type)
{
    library().networkType = type;
    return MMA_OK;
}

int32_t MMAGetTransCaps(void)
{
    return MMA_OK;
}

// Checks its arguments and changes nothing; a null handle is reported before null parameters.
int32_t MMAModifyTrans(MMAHandle handle, const void* params)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    return params ? MMA_OK : MMA_BAD_PARAM;
}

int32_t MMABuildFmtp(void)
{
    return MMA_OK;
}

int32_t MMANegotiateFmtp(void)
{
    return MMA_OK;
}

int32_t MMAGetErrorText(void)
{
    return MMA_OK;
}

int32_t MMASendRtcpApp(int32_t a, int32_t b)
{
    MMA_TRACE("MMASendRtcpApp(%08x,%08x)", static_cast<unsigned>(a), static_cast<unsigned>(b));
    MMA_TRACE("MMASendRtcpApp()");
    return MMA_NOT_SUPPORTED;
}

int32_t MMAGetRecycleStatus(MMAHandle handle)
{
    MMA_TRACE("MMAGetRecycleStatus(%p)", handle);
    return handle ? MMA_NOT_SUPPORTED : MMA_BAD_PARAM;
}

int32_t MMASetRecycleStatus(int32_t value)
{
    MMA_TRACE("MMASetRecycleStatus(%d)", value);
    return value ? MMA_NOT_SUPPORTED : MMA_BAD_PARAM;
}

int32_t MMAEnableSrtpSend(void)
{
    return MMA_OK;
}

int32_t MMADisableSrtpSend(void)
{
    return MMA_OK;
}

int32_t MMAEnableSrtpRecv(void)
{
    return MMA_OK;
}

int32_t MMADisableSrtpRecv(void)
{
    return MMA_OK;
}

int32_t MMAPostClose(void* value)
{
    MMA_TRACE("MMAPostClose(%p)", value);
    MMA_TRACE("MMAPostClose()");
    return MMA_OK;
}

}  // extern "C"
