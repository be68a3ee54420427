// What the engine's suites share: an engine set-up on a manual clock (a threadless timer server the
// test advances, audio devices playing into a raw file at the pace of that clock), a video
// renderer that keeps the MD5 of every picture it is given, the event recorder, and the test media
// made at test time (AMR-NB through opencore's encoder, the rest by ffmpeg).
#pragma once

#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tmxengine {

// Events (or user codes) in the order they came.
class Recorder
{
public:
    static int Take(int code, void* self)
    {
        auto* r = static_cast<Recorder*>(self);
        std::lock_guard<std::mutex> guard(r->m_lock);
        r->m_codes.push_back(code);
        if (r->onCode)
            r->onCode(code);
        return 0;
    }
    std::vector<int> Codes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_codes;
    }
    bool Has(int code) const
    {
        const auto codes = Codes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    int Count(int code) const
    {
        const auto codes = Codes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_codes.clear();
    }
    // Called (on the event's thread) after each code is recorded.
    std::function<void(int)> onCode;

private:
    mutable std::mutex m_lock;
    std::vector<int> m_codes;
};

// Keeps the MD5 of the I420 planes of every picture drawn.
class Md5VideoRenderer : public TmxVideoRenderer
{
public:
    explicit Md5VideoRenderer(TmxNotify* engine) : TmxVideoRenderer(engine) {}
    static std::vector<std::string>& Drawn()
    {
        static std::vector<std::string> drawn;
        return drawn;
    }
    static TmxVideoRenderer* Make(TmxNotify* engine, int32_t) { return new Md5VideoRenderer(engine); }
    // No device: every geometry is taken as it comes.
    bool Open(void*, const TmxRenderGeometry& geometry) override { return SetGeometry(geometry, nullptr); }
    bool SetGeometry(const TmxRenderGeometry& geometry, void*) override
    {
        m_geometry = geometry;
        return true;
    }
    bool Close() override { return true; }

protected:
    bool Draw(const TmxPlanes& planes, int width, int height, TmxPacket*) override
    {
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(reinterpret_cast<const char*>(planes.y), width * height);
        md5.addData(reinterpret_cast<const char*>(planes.u), width * height / 4);
        md5.addData(reinterpret_cast<const char*>(planes.v), width * height / 4);
        Drawn().push_back(md5.result().toHex().toStdString());
        return true;
    }
};

// The engine's timers on a manual clock, its sound into `sinkPath`.
class Rig
{
public:
    Rig()
    {
        setup.context = this;
        setup.makeTimerServer = [](void* context) -> TmxTimerServer* {
            auto* rig = static_cast<Rig*>(context);
            rig->server = new TmxManualTimerServer(&rig->clock);
            return rig->server;
        };
        setup.makeAudioDevice = [](void* context) -> TmxAudioDevice* {
            auto* rig = static_cast<Rig*>(context);
            ++rig->devices;
            return new TmxPosixAudioDevice(
                std::make_unique<TmxClockedAudioSink>(&rig->clock, rig->sinkPath.c_str()));
        };
        sinkPath = folder.File("played.pcm");
    }

    // Moves the clock in 5 ms steps until `done` (a bound for a broken build only).
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = mireltest::kLongestWaitMs)
    {
        return mireltest::WaitFor(
            [&] {
                server->AdvanceMs(5);
                return done();
            },
            timeoutMs);
    }
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 5)
            server->AdvanceMs(5);
    }
    QByteArray Played() const
    {
        QFile file(QString::fromStdString(sinkPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    mireltest::TempFolder folder;
    TmxManualClock clock;
    TmxManualTimerServer* server = nullptr;  // the engine owns it
    TmxEngineSetup setup;
    std::string sinkPath;
    std::atomic<int> devices{0};
};

// A configuration that decodes and plays both kinds: video drawn in RGB, sound at full volume.
inline TmxConfig PlayConfig()
{
    TmxConfig config{};
    config.field[kTmxCfgVideoRender] = 1;
    config.field[kTmxCfgVideoDecode] = 1;
    config.field[kTmxCfgColorSpace] = kTmxRgb32;
    config.field[kTmxCfgAudioRender] = 1;
    config.field[kTmxCfgVolume] = 100;
    config.field[kTmxCfgAudioDecode] = 1;
    return config;
}

// Writes `bytes` to `path`; false on failure.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 16-bit PCM WAV of a sine (ffmpeg, no LIST chunk) and its samples as ffmpeg decodes them.
inline bool MakeWav(const QString& path, int rate, int channels, double seconds, QByteArray* pcm,
                    std::string* error)
{
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
         "-ac", QString::number(channels), "-c:a", "pcm_s16le", "-bitexact", path},
        error);
    if (!error->empty())
        return false;
    *pcm = tmxmedia::Ffmpeg({"-i", path, "-f", "s16le", "-"}, error);
    return error->empty();
}

// An AMR-NB file of `frames` 20 ms frames and opencore's decode of it.
inline bool MakeAmr(const QString& path, int frames, QByteArray* pcm)
{
    const std::vector<uint8_t> file = tmxmedia::AmrFile(frames);
    const std::vector<int16_t> samples = tmxmedia::AmrReferencePcm(file);
    *pcm = QByteArray(reinterpret_cast<const char*>(samples.data()), static_cast<int>(samples.size() * 2));
    return WriteFile(path,
                     QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
}

// A 3GP of `seconds` of 320x240 15 fps video in `videoCodec` (libx264 baseline or mpeg4) with the
// AMR-NB track of `amrPath` copied in.
inline bool Make3gp(const QString& path, const QString& amrPath, const QString& videoCodec, int seconds,
                    std::string* error)
{
    QStringList args{
        "-f",   "lavfi", "-i",   QString("testsrc2=size=320x240:rate=15:duration=%1").arg(seconds),
        "-i",   amrPath, "-map", "0:v",
        "-map", "1:a",   "-c:v", videoCodec};
    if (videoCodec == "libx264")
        args << "-profile:v"
             << "baseline"
             << "-g"
             << "15"
             << "-pix_fmt"
             << "yuv420p";
    args << "-c:a"
         << "copy"
         << "-shortest"
         << "-fflags"
         << "+bitexact"
         << "-map_metadata"
         << "-1"
         << "-f"
         << "3gp" << path;
    tmxmedia::Ffmpeg(args, error);
    return error->empty();
}

}  // namespace tmxengine
