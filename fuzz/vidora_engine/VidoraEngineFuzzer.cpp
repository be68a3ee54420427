// Fuzz target of the engine as a whole: the first byte chooses the file extension (and so the
// demuxer), the rest is the file. It is saved, opened through a file URL and played on a virtual
// clock until the end, an error event or a bound of ticks; then the engine is closed and released.
// Any file must end in an error event or play: never a crash, a hang or a read outside the input.
#include "fuzz/common/FuzzTemp.h"
#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "media/vidora/System/TmxTimer.h"
#include "platform/videowindow/VideoWindow.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The window the pictures go to: takes every frame and shows nothing.
class DiscardingWindow : public videowindow::Sink
{
public:
    static constexpr videowindow::Handle kHandle = -77;
    bool Has(videowindow::Handle window) override { return window == kHandle; }
    bool Draw(videowindow::Handle window, const videowindow::Frame&, int, int) override
    {
        return window == kHandle;
    }
};

// A timer server without a thread: Advance moves its clock and runs the ticks that come due.
class VirtualServer : public TmxTimerServer
{
public:
    bool StartTick(uint32_t delayMs) override
    {
        m_pending = true;
        m_due = m_now + delayMs;
        return true;
    }
    uint32_t GetTime() override { return m_now; }
    void Advance(uint32_t ms)
    {
        for (uint32_t i = 0; i < ms; ++i) {
            ++m_now;
            if (m_pending && m_now >= m_due) {
                m_pending = false;
                RunTick();
            }
        }
    }

private:
    uint32_t m_now = 1000;
    uint32_t m_due = 0;
    bool m_pending = false;
};

// Takes every block at once.
class NullAudioDevice : public TmxAudioDevice
{
public:
    bool Open(const TmxAudioFormat& format) override
    {
        return format.channels > 0 && format.sampleRate > 0 && format.bitsPerSample > 0;
    }
    bool Close() override { return true; }
    bool Write(const uint8_t*, int length) override { return length >= 0; }
    bool SetVolume(int) override { return true; }
};

struct Run
{
    static int Event(int event, void* self)
    {
        auto* run = static_cast<Run*>(self);
        switch (event) {
            case TesmoEngine::kEvOpened:
                run->opened = true;
                break;
            case TesmoEngine::kEvBuffered:
                run->buffered = true;
                break;
            case TesmoEngine::kEvClosed:
                run->closed = true;
                break;
            case TesmoEngine::kEvPlayEnded:
            case TesmoEngine::kEvPlayStopped:
            case TesmoEngine::kEvForbidden:
            case TesmoEngine::kEvNotFound:
            case TesmoEngine::kEvBadRequest:
            case TesmoEngine::kEvOpenFailed:
            case TesmoEngine::kEvUnsupported:
            case TesmoEngine::kEvAudioOutFailed:
            case TesmoEngine::kEvVideoOutFailed:
            case TesmoEngine::kEvReadError:
                run->ended = true;
                break;
            default:
                break;
        }
        return 0;
    }
    VirtualServer* server = nullptr;
    bool opened = false;
    bool buffered = false;
    bool ended = false;
    bool closed = false;
};

const char* const kExtensions[] = {".mp4", ".3gp", ".m4a", ".wav", ".amr", ".aac", ".mp3", ".264"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string folder = [] {
        std::string pattern = FuzzTempFolder() + "/vidora-engine-fuzz-XXXXXX";
        const char* made = ::mkdtemp(&pattern[0]);
        return made ? pattern : FuzzTempFolder();
    }();
    const std::string path = folder + "/input" + kExtensions[data[0] % 8];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    Run run;
    TmxEngineSetup setup;
    setup.context = &run;
    setup.makeTimerServer = [](void* context) -> TmxTimerServer* {
        auto* r = static_cast<Run*>(context);
        r->server = new VirtualServer;
        return r->server;
    };
    setup.makeAudioDevice = [](void*) -> TmxAudioDevice* { return new NullAudioDevice; };
    static DiscardingWindow window;
    static const bool registered = (videowindow::Register(DiscardingWindow::kHandle, &window), true);
    (void)registered;
    int32_t handle = DiscardingWindow::kHandle;
    {
        TesmoEngine engine(&Run::Event, &run, &setup);
        TmxConfig config{};
        config.window = &handle;
        config.field[kTmxCfgVideoRender] = 1;
        config.field[kTmxCfgVideoDecode] = 1;
        config.field[kTmxCfgColorSpace] = kTmxRgb32;
        config.field[kTmxCfgAudioRender] = 1;
        config.field[kTmxCfgVolume] = 100;
        config.field[kTmxCfgAudioDecode] = 1;
        engine.SetConfigInfo(&config);
        engine.Open(("file://" + path).c_str());
        bool played = false;
        // At most 30 s of virtual time: the file source paces 10240 bytes per 20 ms.
        for (int tick = 0; tick < 6000 && !run.ended; ++tick) {
            run.server->Advance(5);
            if (!played && run.buffered && engine.State() == TesmoEngine::kReady)
                played = engine.Play() == 0;
            if (!played && engine.State() == TesmoEngine::kIdle)
                break;
        }
        engine.Seek(engine.PlayTime() / 2);
        run.server->Advance(200);
        if (engine.Close() == 0) {
            for (int tick = 0; tick < 200 && !run.closed; ++tick)
                run.server->Advance(5);
        }
    }
    ::unlink(path.c_str());
    return 0;
}
