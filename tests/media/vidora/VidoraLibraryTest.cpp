/*
 * Loads libvidora.so at run time and reaches it only through names looked up with dlsym, as a
 * program that does not link it would. The first test checks which names are visible and which
 * share an address, then opens, queries and closes three codec tables. The second plays a
 * generated tone through the player functions and compares what reached the audio output with
 * ffmpeg's decode of the same file. Player events arrive through a callback that sets flags, and
 * the test waits on these before it stops and before it releases the player.
 */
#include "media/vidora/Interface/TmxRecords.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <thread>

// libvidora.so loads on its own and exports its C interfaces, nothing of its inside.
TEST(VidoraLibrary, ExportsOnlyItsCInterfaces)
{
    // RTLD_NODELETE: the codec libraries behind it keep what their constructors allocated until the
    // process ends; unmapped by dlclose, that memory would look leaked to the leak checker.
    void* library = ::dlopen(mireltest::BinaryPath("bin/libvidora.so").toUtf8().constData(),
                             RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW resolves all function references during the load, so an undefined one fails here
    // with dlerror's text and not at some later call.
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : {"TmxInit",
                             "TmxOpen",
                             "TmxOpenOverProxy",
                             "TmxPlay",
                             "TmxSeek",
                             "TmxPause",
                             "TmxStop",
                             "TmxClose",
                             "TmxSuspend",
                             "TmxResume",
                             "TmxGetContentInfo",
                             "TmxGetConfigInfo",
                             "TmxSetConfigInfo",
                             "TmxGetMediaInfo",
                             "TmxGetPlayTime",
                             "TmxGetBufferingTime",
                             "TmxGetAPIVersion",
                             "TmxGetFrame",
                             "TmxWriteFrame",
                             "TmxGetSpectrum",
                             "TmxGetAudioDelay",
                             "TmxGetRealBandwidth",
                             "TmxGetCurrentSrcBandwidth",
                             "TmxGetProgramDateTime",
                             "TmxGetPlayUrl",
                             "TmxRelease",
                             "TmxMediaPlayer_Create",
                             "TmxMediaPlayer_Release",
                             "TmxMediaPlayer_SetUrl",
                             "TmxMediaPlayer_SetConfig",
                             "TmxMediaPlayer_GetConfig",
                             "TmxMediaPlayer_Start",
                             "TmxMediaPlayer_Stop",
                             "TmxMediaPlayer_Pause",
                             "TmxMediaPlayer_Seek",
                             "TmxMediaPlayer_GetPlayTime",
                             "TmxMediaPlayer_SetBuffTime",
                             "TmxMediaPlayer_GetBuffTime",
                             "TmxMediaPlayer_GetFrame",
                             "TmxMediaPlayer_WriteLastFrame",
                             "TmxMediaPlayer_GetMediaInfo",
                             "TmxMediaPlayer_Suspend",
                             "TmxMediaPlayer_Resume",
                             "TmxMediaPlayer_SetIfName",
                             "TmxMediaPlayer_SetTimerSleepParam",
                             "FAVC_Init",
                             "FAVC_GetInstance",
                             "FAVC_Close",
                             "TAAC_Init",
                             "TAAC_GetInstance",
                             "TAAC_Close",
                             "TBMA_Init",
                             "TBMA_GetInstance",
                             "TBMA_Close",
                             "AmrInit",
                             "AmrGetInstance",
                             "AmrClose"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    // A lookup through a handle also searches the libraries it depends on, so null means that none
    // of them exports the name either. The names starting with _Z are mangled C++ functions.
    for (const char* name : {"_Z9TmxMallocm", "_Z6TmxLogPKcS0_S0_z", "TmxRegisterCodecInit",
                             "_Z11TmxInitWithPFiiPvES_PK14TmxEngineSetup",
                             "_Z26TmxSetVideoRendererFactoryPFP16TmxVideoRendererP9TmxNotifyiE"})
        EXPECT_EQ(::dlsym(library, name), nullptr) << name;
    // One lookup and one close function under three names each.
    EXPECT_EQ(::dlsym(library, "TAAC_GetInstance"), ::dlsym(library, "TBMA_GetInstance"));
    EXPECT_EQ(::dlsym(library, "TAAC_GetInstance"), ::dlsym(library, "FAVC_GetInstance"));
    EXPECT_EQ(::dlsym(library, "TAAC_Close"), ::dlsym(library, "TBMA_Close"));
    EXPECT_EQ(::dlsym(library, "TAAC_Close"), ::dlsym(library, "FAVC_Close"));

    using Init = void* (*)();
    using Lookup = void* (*)(void*, uint32_t);
    using Close = void* (*)(void*);
    // The addresses were just shown to be equal, so one lookup and one close serve all three
    // tables, whichever name they are fetched under.
    auto lookup = reinterpret_cast<Lookup>(::dlsym(library, "FAVC_GetInstance"));
    auto close = reinterpret_cast<Close>(::dlsym(library, "TBMA_Close"));
    const struct
    {
        const char* init;
        uint32_t version;
    } tables[] = {{"FAVC_Init", 0x034B0000u}, {"TAAC_Init", 16777216u}, {"TBMA_Init", 0x01030000u}};
    for (const auto& t : tables) {
        void* table = reinterpret_cast<Init>(::dlsym(library, t.init))();
        ASSERT_NE(table, nullptr) << t.init;
        // The lookup returns an untyped pointer for a numeric id. The same id is used on each
        // table and must give that table's own version function.
        auto version = reinterpret_cast<uint32_t (*)()>(lookup(table, 0x203DC758));
        ASSERT_NE(version, nullptr) << t.init;
        EXPECT_EQ(version(), t.version) << t.init;
        EXPECT_EQ(close(table), nullptr);
    }
    ::dlclose(library);
}

namespace {

// Linux lists each thread of the process as a directory under /proc/self/task, so the number of
// directories is the number of live threads.
int Threads()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Receives the player's events. Its address is handed to create as the callback's context, so it
// must outlive the player. The flags are atomic because the test polls them while the player may
// be setting them, and they are never cleared: one object serves one playback.
struct Codes
{
    static int Take(int code, void* self)
    {
        auto* codes = static_cast<Codes*>(self);
        // Only codes 14 and 17 are recorded; other codes are accepted and ignored.
        if (code == 14)
            codes->complete = true;
        if (code == 17)
            codes->closed = true;
        return 0;
    }
    std::atomic<bool> complete{false};
    std::atomic<bool> closed{false};
};

}  // namespace

// A WAV plays in real time through the library's player interface, as a program calls it, into the
// audio layer's raw file output; the player is released with no thread of its left.
TEST(VidoraLibrary, PlaysAWavThroughThePlayerInterface)
{
    mireltest::TempFolder folder;
    const QString wav = folder.FilePath("tone.wav");
    std::string error;
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1.5", "-ac", "1",
                      "-c:a", "pcm_s16le", "-bitexact", wav},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    // The reference is the same file decoded to bare samples: 1.5 s at 8000 mono samples of 2
    // bytes is 24000 bytes, with no WAV header.
    const QByteArray expected = tmxmedia::Ffmpeg({"-i", wav, "-f", "s16le", "-"}, &error);
    ASSERT_TRUE(error.empty()) << error;
    // The output path goes into the environment before the library is loaded, so it is in place
    // whenever the audio layer reads it.
    const std::string sink = folder.File("speaker.pcm");
    ::setenv("MIREL_AUDIO_DEVICE", ("pcm:" + sink).c_str(), 1);

    void* library = ::dlopen(mireltest::BinaryPath("bin/libvidora.so").toUtf8().constData(),
                             RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Create = void* (*)(int (*)(int, void*), void*);
    using SetUrl = int (*)(void*, const char*);
    using SetConfig = int (*)(void*, const TmxConfig*);
    using WithInt = int (*)(void*, int);
    using NoArgs = int (*)(void*);
    using Release = int (*)(void**);
    auto create = reinterpret_cast<Create>(::dlsym(library, "TmxMediaPlayer_Create"));
    auto setUrl = reinterpret_cast<SetUrl>(::dlsym(library, "TmxMediaPlayer_SetUrl"));
    auto setConfig = reinterpret_cast<SetConfig>(::dlsym(library, "TmxMediaPlayer_SetConfig"));
    auto setBuffTime = reinterpret_cast<WithInt>(::dlsym(library, "TmxMediaPlayer_SetBuffTime"));
    auto start = reinterpret_cast<WithInt>(::dlsym(library, "TmxMediaPlayer_Start"));
    auto playTime = reinterpret_cast<NoArgs>(::dlsym(library, "TmxMediaPlayer_GetPlayTime"));
    auto stop = reinterpret_cast<NoArgs>(::dlsym(library, "TmxMediaPlayer_Stop"));
    auto release = reinterpret_cast<Release>(::dlsym(library, "TmxMediaPlayer_Release"));
    // Checked together before the first call, since calling through a null pointer would crash the
    // test instead of failing it.
    ASSERT_TRUE(create && setUrl && setConfig && setBuffTime && start && playTime && stop && release);

    // A thread started and joined first brings up what the runtime starts with a process's first
    // thread (the thread sanitizer's own), so that only the player's threads are counted.
    std::thread([] {}).join();
    // Taken before create, so that threads the player starts count as additional ones.
    const int threadsBefore = Threads();
    Codes codes;
    void* player = create(&Codes::Take, &codes);
    ASSERT_NE(player, nullptr);
    // Zeroed first, so that fields not set below have a defined value.
    TmxConfig config{};
    config.field[kTmxCfgAudioRender] = 1;
    config.field[kTmxCfgVolume] = 100;
    config.field[kTmxCfgAudioDecode] = 1;
    ASSERT_EQ(setConfig(player, &config), 0);
    ASSERT_EQ(setUrl(player, ("file://" + wav).toUtf8().constData()), 0);
    ASSERT_EQ(setBuffTime(player, 300), 0);
    ASSERT_EQ(start(player, -1), 0);
    // The tone lasts 1.5 s in real time; the long limit only bounds a run that never completes.
    EXPECT_TRUE(mireltest::WaitFor([&] { return codes.complete.load(); }, 60000));
    // Read after completion but before stop: the position must be the clip's full 1500 ms.
    EXPECT_EQ(playTime(player), 1500);
    ASSERT_EQ(stop(player), 0);
    // The closed event is waited for separately from stop's return, and the player is released
    // only after that wait.
    EXPECT_TRUE(mireltest::WaitFor([&] { return codes.closed.load(); }, 30000));
    // Takes the address of the pointer and sets it to null, so the caller keeps no stale handle.
    EXPECT_EQ(release(&player), 0);
    EXPECT_EQ(player, nullptr);
    // A finished thread can stay listed for a moment, so the count is polled. It may also fall
    // below the baseline if some unrelated thread ends meanwhile.
    EXPECT_TRUE(mireltest::WaitFor([&] { return Threads() <= threadsBefore; }, 10000))
        << Threads() << " threads, " << threadsBefore << " before";
    ::unsetenv("MIREL_AUDIO_DEVICE");

    // Read only after the release, when the player can no longer be writing to it.
    QFile file(QString::fromStdString(sink));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray played = file.readAll();
    // Up to a tenth of a second may be missing: 8000 * 2 / 10 is 1600 bytes, so at least 22400 of
    // the 24000 must have arrived.
    EXPECT_GE(played.size(), expected.size() - 8000 * 2 / 10);
    // Compares the common length, whichever side is shorter. With 23000 bytes played, the first
    // 23000 expected bytes must match; with more than 24000 played, the surplus is ignored.
    EXPECT_TRUE(played.left(expected.size()) == expected.left(played.size()));
    ::dlclose(library);
}
