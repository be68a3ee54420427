// The video library end to end with the real engine and the synthetic test pattern, under a
// private X server: two channels A and B on loopback, format parameters built by A and answered
// by B, A's pattern shown in B's window (read back with XGetImage) and in A's preview, an SDP of
// the same format parameters that ffmpeg decodes A's stream with, foreign datagrams kept out, and a
// grabbed window sent in place of the camera with the camera inset; a recording of B's remote
// side with the sound of B's voice channel, and a snapshot of it.
#include "platform/audiodev/WavFile.h"
#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/voxcore.h"
#include "platform/x11/VideoSurface.h"
#include "tests/media/audio/AudioTestSupport.h"
#include "tests/media/video/AviProbe.h"
#include "tests/media/video/VideoTestSupport.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include <QtCore/QThread>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

using videotest::LibraryCopy;
using videotest::UdpSocket;

namespace {

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The test pattern picture the window shows (by the number it carries), as the engine turns it
// into BGR; the PSNR of the window against it, or -1 when no number can be read.
double PatternPsnr(const std::vector<uint8_t>& shown, int w, int h)
{
    std::vector<uint8_t> green(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < green.size(); ++i)
        green[i] = shown[i * 3 + 1];
    const int32_t index = capture::readTestPatternIndex(green.data(), w, h, w);
    if (index < 0)
        return -1;
    std::vector<uint8_t> i420(static_cast<size_t>(w) * h * 3 / 2), bgr(static_cast<size_t>(w) * h * 3);
    capture::drawTestPattern(static_cast<uint64_t>(index), w, h, i420.data());
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    const uint8_t* src[3] = {i420.data(), i420.data() + w * h, i420.data() + w * h * 5 / 4};
    const int srcStride[3] = {w, w / 2, w / 2};
    uint8_t* dst[1] = {bgr.data()};
    const int dstStride[1] = {w * 3};
    sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    return Psnr(shown, bgr);
}

class XWindows
{
public:
    XWindows() { display = XOpenDisplay(nullptr); }
    ~XWindows()
    {
        if (display)
            XCloseDisplay(display);
    }
    Window create(int x, int y, int w, int h)
    {
        const Window win = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                               static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0, 0);
        XMapWindow(display, win);
        XSync(display, False);
        return win;
    }
    Display* display = nullptr;
};

struct Call
{
    LibraryCopy lib{"libvideo.so", "[REGISTER]\nLogSwitch=1\n"};
    uint16_t portA = videotest::FreePortPair();
    uint16_t portB = 0;
    MMVHandle a = nullptr;
    MMVHandle b = nullptr;
    char offer[256] = "width=176 height=144 bitrate=256 framerate=15";
    char answer[256] = {};

    Call()
    {
        portB = videotest::FreePortPair();
        while (portB == portA)
            portB = videotest::FreePortPair();
    }
    ~Call()
    {
        if (a)
            lib.api.Close(a);
        if (b)
            lib.api.Close(b);
    }
    void open(MMVWindow previewA, MMVWindow remoteB)
    {
        ASSERT_TRUE(lib.loaded);
        ASSERT_EQ(lib.init(), MMV_OK);
        ASSERT_EQ(lib.api.BuildFmtp(34, offer), MMV_OK);
        ASSERT_STREQ(offer, "QCIF=2 MaxBR=2560");
        ASSERT_EQ(lib.api.NegotiateFmtp("H263", answer, offer), MMV_OK);
        MMVOpenParams pa, pb;
        mmv_loopback_params(&pa, 34, "H263", offer, portA, portB);
        pa.local.window = previewA;
        pa.local.rect = MMVRect{0, 0, 176, 144};
        mmv_loopback_params(&pb, 34, "H263", answer, portB, portA);
        pb.remote.window = remoteB;
        pb.remote.rect = MMVRect{0, 0, 176, 144};
        ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, pa, &a), MMV_OK);
        portA = pa.trans.localPort;
        pb.trans.remotePort = portA;
        ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, pb, &b), MMV_OK);
        portB = pb.trans.localPort;
        MMVTransParams trans{};
        trans.flags = MMV_TRANS_PORT;
        trans.remotePort = portB;
        ASSERT_EQ(lib.api.ModifyTrans(a, &trans), MMV_OK);
    }
};

double BestPsnr(MMVWindow window, int timeoutMs)
{
    double best = -1;
    mireltest::WaitFor(
        [&] {
            std::vector<uint8_t> shown;
            if (x11video::readWindow(window, 0, 0, 176, 144, shown)) {
                best = std::max(best, PatternPsnr(shown, 176, 144));
            }
            return best >= 25;
        },
        timeoutMs);
    return best;
}

TEST(VideoEndToEnd, PeerWindowShowsTheSendersPattern)
{
    XWindows x;
    ASSERT_NE(x.display, nullptr);
    const Window previewA = x.create(0, 0, 176, 144);
    const Window remoteB = x.create(200, 0, 176, 144);
    Call call;
    call.open(previewA, remoteB);
    ASSERT_EQ(call.lib.api.Start(call.b, 2), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.a, 3), MMV_OK);
    EXPECT_GE(BestPsnr(remoteB, 30000), 25.0);
    EXPECT_GE(BestPsnr(previewA, 30000), 25.0);
    call.lib.api.Close(call.a);
    call.lib.api.Close(call.b);
    call.a = call.b = nullptr;
    if (HasFailure())
        std::printf("%s\n", call.lib.logText().c_str());
}

TEST(VideoEndToEnd, FfmpegDecodesTheStreamFromAnSdpOfTheSameFmtp)
{
    XWindows x;
    ASSERT_NE(x.display, nullptr);
    const Window previewA = x.create(0, 0, 176, 144);
    LibraryCopy lib("libvideo.so");
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    char fmtp[256] = "width=176 height=144 bitrate=256 framerate=15";
    ASSERT_EQ(lib.api.BuildFmtp(34, fmtp), MMV_OK);
    const uint16_t ffPort = videotest::FreePortPair();
    const std::string sdp =
        std::string("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n") +
        "m=video " + std::to_string(ffPort) + " RTP/AVP 34\r\na=rtpmap:34 H263/90000\r\n" + "a=fmtp:34 " +
        fmtp + "\r\n";
    const QString sdpPath = lib.dir.filePath("a.sdp");
    {
        QFile f(sdpPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sdp.data(), static_cast<qint64>(sdp.size()));
    }
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-protocol_whitelist", "file,udp,rtp", "-i", sdpPath,
                            "-frames:v", "10", "-f", "null", "-"});
    ASSERT_TRUE(ffmpeg.waitForStarted(10000));
    QThread::msleep(1500);  // ffmpeg binds its ports before A sends
    MMVOpenParams pa;
    const uint16_t portA = videotest::FreePortPair();
    mmv_loopback_params(&pa, 34, "H263", fmtp, portA, ffPort);
    pa.local.window = previewA;
    MMVHandle a = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, pa, &a), MMV_OK);
    ASSERT_EQ(lib.api.Start(a, 1), MMV_OK);
    const bool finished = ffmpeg.waitForFinished(60000);
    if (!finished)
        ffmpeg.kill();
    lib.api.Close(a);
    const QString err = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    ASSERT_TRUE(finished) << err.toStdString();
    EXPECT_EQ(ffmpeg.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("h263")) << err.toStdString();
}

TEST(VideoEndToEnd, GrabbedWindowReachesThePeerWithTheCameraInset)
{
    XWindows x;
    ASSERT_NE(x.display, nullptr);
    const Window previewA = x.create(0, 0, 176, 144);
    const Window remoteB = x.create(200, 0, 176, 144);
    // A 640 x 480 window of two halves: white on the left, black on the right.
    const Window shared = x.create(0, 200, 640, 480);
    GC gc = XCreateGC(x.display, shared, 0, nullptr);
    XSetForeground(x.display, gc, WhitePixel(x.display, DefaultScreen(x.display)));
    XFillRectangle(x.display, shared, gc, 0, 0, 320, 480);
    XSetForeground(x.display, gc, BlackPixel(x.display, DefaultScreen(x.display)));
    XFillRectangle(x.display, shared, gc, 320, 0, 320, 480);
    XFreeGC(x.display, gc);
    XSync(x.display, False);

    Call call;
    call.open(previewA, remoteB);
    const MMVRect whole{0, 0, 640, 480};
    const MMVRect region{8, 8, 44, 36};
    ASSERT_EQ(call.lib.api.GrabScreen(call.a, shared, &whole), MMV_OK);
    ASSERT_EQ(call.lib.api.SynScrcam(call.a, 1), MMV_OK);
    ASSERT_EQ(call.lib.api.SyncamRegion(call.a, &region), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.b, 2), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.a, 3), MMV_OK);
    std::vector<uint8_t> shown;
    auto grey = [&](int px, int py) { return int(shown[(static_cast<size_t>(py) * 176 + px) * 3 + 1]); };
    const bool seen = mireltest::WaitFor(
        [&] {
            if (!x11video::readWindow(remoteB, 0, 0, 176, 144, shown))
                return false;
            // White left, black right, and something of the pattern inside the inset.
            return grey(40, 100) > 200 && grey(140, 100) < 50 && grey(140, 20) < 50 && grey(60, 20) > 200;
        },
        30000);
    ASSERT_TRUE(seen);
    // The inset (8..52, 8..44) carries the camera's coloured bars, not the window's white.
    int nonWhite = 0;
    for (int py = 12; py < 40; py += 4)
        for (int px = 12; px < 48; px += 4)
            nonWhite += grey(px, py) < 180 ? 1 : 0;
    EXPECT_GT(nonWhite, 5);
}

TEST(VideoEndToEnd, DatagramsFromAThirdPortAreNotShown)
{
    XWindows x;
    ASSERT_NE(x.display, nullptr);
    const Window previewA = x.create(0, 0, 176, 144);
    const Window remoteB = x.create(200, 0, 176, 144);
    // A sends to a relay, which forwards A's packets to B from its own port.
    UdpSocket relay;
    Call call;
    ASSERT_TRUE(call.lib.loaded);
    ASSERT_EQ(call.lib.init(), MMV_OK);
    MMVOpenParams pa, pb;
    mmv_loopback_params(&pa, 34, "H263", "QCIF=2", call.portA, relay.port);
    pa.local.window = previewA;
    mmv_loopback_params(&pb, 34, "H263", "QCIF=2", call.portB, call.portA);
    pb.remote.window = remoteB;
    ASSERT_EQ(videotest::OpenOnFreePorts(call.lib.api, pa, &call.a), MMV_OK);
    call.portA = pa.trans.localPort;
    pb.trans.remotePort = call.portA;
    ASSERT_EQ(videotest::OpenOnFreePorts(call.lib.api, pb, &call.b), MMV_OK);
    call.portB = pb.trans.localPort;
    std::atomic<bool> stop{false};
    std::atomic<int> forwarded{0};
    std::thread forward([&] {
        while (!stop) {
            const auto d = relay.receive();
            if (!d.empty()) {
                relay.sendTo(call.portB, d);
                ++forwarded;
            }
        }
    });
    ASSERT_EQ(call.lib.api.Start(call.b, 2), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.a, 3), MMV_OK);
    EXPECT_TRUE(mireltest::WaitFor([&] { return forwarded > 100; }, 30000));
    EXPECT_LT(BestPsnr(remoteB, 3000), 25.0);
    // Once the relay is B's peer, the same packets are shown.
    MMVTransParams trans{};
    trans.flags = MMV_TRANS_PORT;
    trans.remotePort = relay.port;
    ASSERT_EQ(call.lib.api.ModifyTrans(call.b, &trans), MMV_OK);
    ASSERT_EQ(call.lib.api.SendKeyFrame(call.a), MMV_OK);
    EXPECT_GE(BestPsnr(remoteB, 30000), 25.0);
    stop = true;
    forward.join();
}

// Speech put in place of A's microphone samples before A's encoder, once `playing` is set.
struct SpeechSource
{
    std::vector<int16_t> speech;
    std::atomic<bool> playing{false};
    size_t position = 0;  // the engine's media thread only

    static void hook(TS_AudioHookData* data)
    {
        auto* self = static_cast<SpeechSource*>(data->user);
        for (int i = 0; i < data->count; ++i) {
            int16_t v = 0;
            if (self->playing && self->position < self->speech.size())
                v = self->speech[self->position++];
            data->samples[i] = v;
        }
    }
};

// The amplitude of the track's part at `hz` (a sine of amplitude a gives about a).
double ToneAmplitude(const std::vector<int16_t>& track, double hz)
{
    double re = 0, im = 0;
    for (size_t n = 0; n < track.size(); ++n) {
        const double phase = 2 * M_PI * hz * double(n) / 8000.0;
        re += track[n] * std::cos(phase);
        im += track[n] * std::sin(phase);
    }
    return track.empty() ? 0 : 2 * std::sqrt(re * re + im * im) / double(track.size());
}

TEST(VideoEndToEnd, RecordingOfTheRemoteSideWithTheCallsSoundAndASnapshot)
{
    QTemporaryDir scratch;
    const std::string dir = scratch.path().toStdString() + "/";
    const std::string raw = dir + "speech.wav", speechPath = dir + "speech8k.wav", tone = dir + "tone.wav";
    ASSERT_EQ(voxtest::run({"espeak-ng", "-w", raw,
                            "Seven loud crates of bright yellow apples arrived at the harbour today"},
                           dir + "espeak.log"),
              0);
    ASSERT_EQ(voxtest::run({"sox", raw, "-r", "8000", "-c", "1", "-b", "16", speechPath}, dir + "sox.log"),
              0);
    // B's microphone: a 700 Hz tone (A's microphone samples are replaced by the speech).
    ASSERT_EQ(voxtest::run({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", tone, "synth", "30", "sine",
                            "700", "vol", "0.25"},
                           dir + "tone.log"),
              0);
    SpeechSource source;
    ASSERT_TRUE(audiodev::readWav(speechPath, source.speech));
    setenv("MIREL_AUDIO_DEVICE", ("file:" + tone + ",").c_str(), 1);

    XWindows x;
    ASSERT_NE(x.display, nullptr);
    const Window previewA = x.create(0, 0, 176, 144);
    const Window remoteB = x.create(200, 0, 176, 144);
    audiotest::LibraryCopy audio("libaudio.so");
    ASSERT_TRUE(audio.loaded);
    ASSERT_EQ(audio.init(), MMA_OK);
    Call call;
    call.open(previewA, remoteB);
    ASSERT_FALSE(HasFatalFailure());

    // A and B talk G.711 on loopback; B's video channel takes the sound of B's voice channel.
    MMAPortRequest pa{"127.0.0.1", videotest::FreePortPair(), 100},
        pb{"127.0.0.1", videotest::FreePortPair(), 100};
    ASSERT_EQ(audio.api.PreOpen(nullptr, &pa), MMA_OK);
    ASSERT_EQ(audio.api.PreOpen(nullptr, &pb), MMA_OK);
    MMAOpenParams va{}, vb{};
    mma_loopback_params(&va, 0, "PCMU", nullptr, pa.port, pb.port);
    mma_loopback_params(&vb, 0, "PCMU", nullptr, pb.port, pa.port);
    MMAHandle ha = nullptr, hb = nullptr;
    ASSERT_EQ(audio.api.Open(&ha, &va), MMA_OK);
    ASSERT_EQ(audio.api.Open(&hb, &vb), MMA_OK);
    const int32_t* voiceA = nullptr;
    const int32_t* voiceB = nullptr;
    ASSERT_EQ(audio.api.GetChannel(ha, &voiceA), MMA_OK);
    ASSERT_EQ(audio.api.GetChannel(hb, &voiceB), MMA_OK);
    ASSERT_EQ(TSVoice_AudioDataHook_Register(*voiceA, ts_adhp_encoder_input, SpeechSource::hook, &source, 2),
              TS_OK);
    ASSERT_EQ(call.lib.api.BindAudio(call.b, voiceB), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.b, 2), MMV_OK);
    ASSERT_EQ(call.lib.api.Start(call.a, 3), MMV_OK);
    ASSERT_GE(BestPsnr(remoteB, 30000), 25.0);

    const std::string avi = dir + "b.avi", bmp = dir + "b.bmp";
    MMVRecordParams record{};
    record.path = avi.c_str();
    record.audio = 1;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(call.lib.api.Record(call.b, &record), MMV_OK);
    source.playing = true;
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // The snapshot holds B's window on the saved picture: the window shows the file's pixels.
    MMVSnapParams snap{};
    snap.path = bmp.c_str();
    snap.side = MMV_SIDE_REMOTE;
    ASSERT_EQ(call.lib.api.Snap(call.b, &snap), MMV_OK);
    ASSERT_TRUE(mireltest::WaitFor([&] { return videotest::ReadBytes(bmp).size() == 76086u; }, 5000));
    EXPECT_EQ(call.lib.api.Snap(call.b, &snap), MMV_FAILED);
    const std::vector<uint8_t> file = videotest::ReadBytes(bmp);
    double difference = 1e9;
    const bool matched = mireltest::WaitFor(
        [&] {
            std::vector<uint8_t> shown;
            if (!x11video::readWindow(remoteB, 0, 0, 176, 144, shown))
                return false;
            long sum = 0;
            for (size_t r = 0; r < 144; ++r)
                for (size_t i = 0; i < 176 * 3; ++i)
                    sum += std::abs(int(file[54 + r * 528 + i]) - int(shown[(143 - r) * 528 + i]));
            difference = double(sum) / (176 * 144 * 3);
            return difference < 1.0;
        },
        1500);
    EXPECT_TRUE(matched) << "mean difference " << difference;

    std::this_thread::sleep_until(started + std::chrono::seconds(10));
    ASSERT_EQ(call.lib.api.Record(call.b, nullptr), MMV_OK);
    const long recordedMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    TSVoice_AudioDataHook_Unregister(*voiceA, ts_adhp_encoder_input);
    call.lib.api.Close(call.a);
    call.lib.api.Close(call.b);
    call.a = call.b = nullptr;
    audio.api.Close(ha);
    audio.api.Close(hb);

    std::string probe;
    const auto streams = videotest::ProbeAvi(avi, &probe);
    ASSERT_EQ(streams.size(), 2u) << probe;
    EXPECT_EQ(streams[0].codec, "msvideo1");
    EXPECT_EQ(streams[0].tag, "MSVC");
    EXPECT_EQ(streams[0].width, 176);
    EXPECT_EQ(streams[0].height, 144);
    // About 150 positions: one each 67 ms of the 10 s.
    EXPECT_GE(streams[0].frames, 135);
    EXPECT_LE(streams[0].frames, recordedMs / 67 + 1);
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_EQ(streams[1].sampleRate, 8000);
    EXPECT_EQ(streams[1].channels, 1);
    const auto track = videotest::DecodeSound(avi);
    ASSERT_GT(track.size(), 8000u * 8) << call.lib.logText();
    // A's speech, as B decoded it, mixed with B's tone.
    EXPECT_GT(voxtest::bestCorrelation(source.speech, track, 8000), 0.4);
    const std::vector<int16_t> later(track.begin() + 8000, track.end());
    EXPECT_GT(ToneAmplitude(later, 700), 4000.0);
    EXPECT_LT(ToneAmplitude(source.speech, 700), 1000.0);
    if (HasFailure())
        std::printf("%s\n", call.lib.logText().c_str());
}

}  // namespace
