// A voice message between alice's and bob's chat windows, each in a client process of its own
// against the local operator, under a private X server. alice's microphone is a 440 Hz tone and
// bob's speaker a raw sample file: alice records 3 s through the media manager and sends it
// through the window's voice send path; bob's click on the voice block plays it through the media
// component, the anchor shows it playing until the end is reported, and bob's speaker holds what
// ffmpeg decodes of the file he received.
#include "tests/client/UI/Chat/peer/ChatPeers.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <cmath>
#include <vector>

namespace {

std::vector<int16_t> Samples(const QByteArray& bytes)
{
    std::vector<int16_t> out(size_t(bytes.size()) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint8_t(bytes[int(2 * i)]) | uint8_t(bytes[int(2 * i + 1)]) << 8);
    return out;
}

// ffmpeg's decode of a voice file: 8 kHz mono samples.
std::vector<int16_t> FfmpegDecode(const QString& file)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-i", file, "-f", "s16le",
                                            "-ac", "1", "-ar", "8000", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return Samples(ffmpeg.readAllStandardOutput());
}

// The signal-to-difference ratio in dB of `heard` against `reference` where the two agree best,
// with either shifted by up to half a second and the overlap at least all but 0.1 s of the
// reference.
double BestAlignedSnr(const std::vector<int16_t>& heard, const std::vector<int16_t>& reference)
{
    double best = -100.0;
    for (long shift = -4000; shift <= 4000; ++shift) {
        const long from = std::max(0L, -shift);
        const long to = std::min(long(reference.size()), long(heard.size()) - shift);
        if (to - from < long(reference.size()) - 800)
            continue;
        double signal = 0.0, noise = 0.0;
        for (long i = from; i < to; ++i) {
            const double d = double(heard[size_t(i + shift)]) - double(reference[size_t(i)]);
            signal += double(reference[size_t(i)]) * double(reference[size_t(i)]);
            noise += d * d;
        }
        best = std::max(best, 10.0 * std::log10(signal / std::max(noise, 1.0)));
    }
    return best;
}

class VoiceEndToEndTest : public ChatEndToEndTest
{
};

}  // namespace

TEST_F(VoiceEndToEndTest, AVoiceMessageRecordedByAliceIsPlayedByBobAsFfmpegDecodesIt)
{
    const QString speaker = tmp.Path() + "/bob-speaker.raw";
    qputenv("MIREL_AUDIO_DEVICE", "sine:440:8000");
    Open(alice, "alice", "bob");
    qputenv("MIREL_AUDIO_DEVICE", ("pcm:" + speaker).toUtf8());
    Open(bob, "bob", "alice");
    qunsetenv("MIREL_AUDIO_DEVICE");

    alice.Send("recordvoice 3");
    const QString sent = alice.Next("voicesent ", 30000);
    ASSERT_FALSE(sent.isNull()) << alice.Seen().toStdString();
    const QString id = sent.section(QLatin1Char(' '), 1, 1);
    const QString recorded = sent.section(QLatin1Char(' '), 2);
    EXPECT_GT(QFileInfo(recorded).size(), 1000) << recorded.toStdString();
    EXPECT_FALSE(alice.Next("status 2 bob " + id, 60000).isNull()) << alice.Seen().toStdString();
    ASSERT_FALSE(bob.Next("recv ", 60000).isNull()) << bob.Seen().toStdString();

    // The voice block links the downloaded file once it is stored; a click plays it.
    QString state;
    for (int i = 0; i < 600 && !state.contains("file:"); ++i) {
        state = bob.Ask("voicestate 1", "voicestate");
        if (!state.contains("file:"))
            QThread::msleep(100);
    }
    ASSERT_TRUE(state.contains("file:")) << bob.Seen().toStdString();
    // The click starts the play before the client says it clicked.
    bob.Send("clickvoice 1");
    ASSERT_FALSE(bob.Next("mediaevent 0 2", 30000).isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(bob.Next("voiceclicked "), QStringLiteral("voiceclicked 1"));
    EXPECT_TRUE(bob.Ask("voicestate 1", "voicestate").contains("playing")) << bob.Seen().toStdString();
    // The progress reports, then the end: the anchor stops.
    EXPECT_FALSE(bob.Next("playprogress ", 30000).isNull()) << bob.Seen().toStdString();
    EXPECT_FALSE(bob.Next("mediaevent 3 2", 30000).isNull()) << bob.Seen().toStdString();
    EXPECT_FALSE(bob.Ask("voicestate 1", "voicestate").contains("playing")) << bob.Seen().toStdString();

    const QString received = bob.Ask("voicefile", "voicefile").section(QLatin1Char(' '), 1);
    const std::vector<int16_t> reference = FfmpegDecode(received);
    ASSERT_GT(reference.size(), 8000u * 2) << received.toStdString();
    QFile file(speaker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<int16_t> heard = Samples(file.readAll());
    EXPECT_GE(heard.size() + 800, reference.size());
    // ffmpeg's decoder is another AMR decoder than the media component's (floating point against
    // the fixed-point reference), so the two agree closely, not bit for bit: about 11 dB here,
    // where a tone of another pitch or a shifted copy gives below 0.
    EXPECT_GT(BestAlignedSnr(heard, reference), 6.0);
}
