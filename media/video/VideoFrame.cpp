// The library frame: lock, state, settings, log, engine start-up and shut-down, charset, and the
// exports without behaviour of their own.
#include "media/common/MediaSettings.h"
#include "media/video/VideoLibrary.h"

#include <chrono>

namespace mmv {

const PictureSize kPictureSizes[6] = {{"CIF", 176, 144}, {"SQCIF", 128, 96}, {"QCIF", 176, 144},
                                      {"CIF", 352, 288}, {"4CIF", 704, 576}, {"16CIF", 1408, 1152}};
// 34 is the fixed RTP payload type of H.263; 106 and 98 lie in the dynamic range 96 to 127, where
// a number has a meaning only once both ends have agreed on it.
const Codec kCodecs[3] = {
    {34, "H263", "SPIRIT H.263"}, {106, "H264", "SPIRIT H.264"}, {98, "MP4V-ES", "SPIRIT MPEG-4"}};

// The state is built on the first call, and the language makes that first call thread-safe.
// MMV_TRACE goes through here too, so an export can trace before MMVInit has run.
Library& library()
{
    static Library l;
    return l;
}

// Waits at most one second, so an export fails instead of hanging behind a stuck one. The lock is
// recursive: a thread that holds it gets it again at once, and each holder must release its own
// level.
LibraryLock::LibraryLock()
{
    m_owned = library().lock.try_lock_for(std::chrono::milliseconds(1000));
    if (!m_owned)
        MMV_TRACE("---Timeout to call WaitForSingleObject(library lock)");
}

LibraryLock::~LibraryLock()
{
    release();
}

// Clearing m_owned makes a second call do nothing. Exports release early to trace outside the
// lock, and the destructor then must not unlock again, which would take away a level held by an
// outer LibraryLock of the same thread.
void LibraryLock::release()
{
    if (m_owned)
        library().lock.unlock();
    m_owned = false;
}

void readSettings(const std::string& folder, Settings& s)
{
    mediacommon::IniFile ini;
    ini.load(folder + "media.ini");
    s.logSwitch = ini.number("REGISTER", "LogSwitch", "0", 9);
    s.thirdPartyLog = ini.number("REGISTER", "3PartyLogSwitch", "0", 15);
    s.traceSample = ini.number("REGISTER", "TraceVideoSample", "0", 3);
    s.useCfg = ini.number("VIDENCCFG", "UseCfg", "0", 9);
    s.picFmt = ini.number("VIDENCCFG", "PicFmt", "2", 9);
    // 0 to 5 is also the index range of kPictureSizes; a number outside it falls back to 2.
    if (s.picFmt < 0 || s.picFmt > 5)
        s.picFmt = 2;
    s.brOut = ini.number("VIDENCCFG", "BrOut", "128000", 9);
    // Only a lower bound: 20000 becomes 32000, while large values pass unchanged.
    if (s.brOut < 32000)
        s.brOut = 32000;
    s.frOut = ini.number("VIDENCCFG", "FrOut", "15", 9);
    // An out-of-range rate becomes 15 and is not moved to the nearer limit: 40 gives 15, not 30.
    // The range also keeps the divisor of Settings::pictureInterval() from being zero, with
    // results from 6 (at 5) down to 1 (at 30).
    if (s.frOut < 5 || s.frOut > 30)
        s.frOut = 15;
    s.keyPeriod = ini.number("VIDENCCFG", "KeyPeriod", "0", 9);
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVInit(const MMVInitParams* params)
{
    Library& l = library();
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    // A repeated call succeeds without rereading the settings or looking at `params`; a new log
    // folder takes effect only after MMVExit.
    if (l.started)
        return MMV_OK;
    l.folder = mediacommon::libraryFolder(reinterpret_cast<const void*>(&MMVInit));
    // Read before the log is opened, because logSwitch decides whether the log is enabled.
    readSettings(l.folder, l.settings);
    std::string base = params && params->logBase ? params->logBase : l.folder;
    const std::string logFolder = mediacommon::prepareLogFolder(base);
    l.log.open(logFolder + "video.log");
    l.log.setEnabled(l.settings.logSwitch != 0);
    MMV_TRACE("MMVInit(%p)", static_cast<const void*>(params));
    MMV_TRACE("---dll(%s)", l.folder.c_str());
    MMV_TRACE("---log(%s)", logFolder.c_str());
    int32_t r = TS_Init();
    // `started` is still false here, so a later MMVInit runs the whole start-up again.
    if (r != TS_OK) {
        lock.release();
        MMV_TRACE("---Failed to call TS_Init():%d", r);
        return MMV_FAILED;
    }
    // From here on a failure is only traced: the engine runs without the log path, level or sample
    // trace it refused.
    if ((r = TS_SetLogPath(logFolder.c_str())) != TS_OK)
        MMV_TRACE("---Failed to call TS_SetLogPath():%d", r);
    if ((r = TS_SetLogLevel(l.settings.thirdPartyLog ? 3 : 0)) != TS_OK)
        MMV_TRACE("---Failed to call TS_SetLogLevel(%d):%d", l.settings.thirdPartyLog, r);
    if ((r = TS_SetSampleTrace(l.settings.traceSample ? 1 : 0)) != TS_OK)
        MMV_TRACE("---Failed to call TS_SetSampleTrace(%d):%d", l.settings.traceSample, r);
    l.started = true;
    lock.release();
    MMV_TRACE("MMVInit()");
    return MMV_OK;
}

int32_t MMVExit(void)
{
    Library& l = library();
    MMV_TRACE("MMVExit()");
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    // Exit without a successful MMVInit, or a second exit, counts as success and leaves the engine
    // alone.
    if (!l.started)
        return MMV_OK;
    TS_Exit(0);
    unloadTunnel();
    l.started = false;
    lock.release();
    MMV_TRACE("MMVExit()");
    // Closed last, so that the trace above still finds the log open.
    l.log.close();
    return MMV_OK;
}

int32_t MMVSetCharset(int32_t mode)
{
    MMV_TRACE("MMVSetCharset(%d)", mode);
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    // A refused mode leaves the earlier charset in force.
    if (mode < 0 || mode > 1)
        return MMV_FAILED;
    library().charset = mode;
    MMV_TRACE("MMVSetCharset()");
    return MMV_OK;
}

int32_t MMVGetCharset(int32_t* mode)
{
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    // Checked after the lock, so a timeout gives MMV_FAILED even for a null pointer.
    if (!mode)
        return MMV_BAD_PARAM;
    *mode = library().charset;
    MMV_TRACE("MMVGetCharset(%d)", *mode);
    return MMV_OK;
}

int32_t MMVSetCallback(MMVCallback callback, int32_t user)
{
    MMV_TRACE("MMVSetCallback(%p,%08x)", reinterpret_cast<void*>(callback), static_cast<unsigned>(user));
    library().callback = callback;
    library().callbackUser = user;
    MMV_TRACE("MMVSetCallback()");
    return MMV_OK;
}

int32_t MMVSetLog(void)
{
    return MMV_OK;
}

int32_t MMVTraceSample(void)
{
    return MMV_OK;
}

// Fails for every code and never writes to `text`, so the caller must not read the buffer
// afterwards.
int32_t MMVGetErrorText(int32_t code, void* text, int32_t size)
{
    MMV_TRACE("MMVGetErrorText(%d,%p,%08x)", code, text, static_cast<unsigned>(size));
    MMV_TRACE("MMVGetErrorText()");
    return MMV_FAILED;
}

int32_t MMVGetTransCaps(void* caps)
{
    MMV_TRACE("MMVGetTransCaps(%p)", caps);
    MMV_TRACE("MMVGetTransCaps()");
    return MMV_OK;
}

int32_t MMVSetNetworkType(int32_t type)
{
    MMV_TRACE("MMVSetNetworkType(%d)", type);
    MMV_TRACE("MMVSetNetworkType()");
    return MMV_BAD_PARAM;
}

}  // extern "C"
