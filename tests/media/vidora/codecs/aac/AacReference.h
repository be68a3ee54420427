// The AAC reference streams: ffmpeg's LC encoder on generated signals (ADTS, made at test time),
// libavcodec's decode of the same bytes, and the accuracy criterion the decoder's PCM is held to
// (RMS difference at most 0.29 LSB, no sample more than 2 LSB off, the same sample count).
//
// Every signal starts with 0.3 s of silence, so that the first frame carries nothing: for it the
// reference takes a sine window for the left half whatever the frame's window shape, and the
// decoder takes the frame's own shape.
#pragma once

#include "tests/media/vidora/TmxTestMedia.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace aacref {

constexpr double kMaxRms = 0.29;
constexpr int kMaxDifference = 2;

enum class Signal {
    kTones,     // tones, a chirp and a little noise, different in each channel
    kImpulses,  // clicks between quiet tones: short windows and window switching
    kNoisy,     // mostly noise: bands for noise substitution
};

struct StreamSpec
{
    const char* name;
    int rate;
    int channels;  // 1, 2 or 6 (5.1)
    const char* bitrate;
    std::vector<const char*> options;  // further encoder options
    Signal signal = Signal::kTones;
    double seconds = 4.0;
};

inline const std::vector<StreamSpec>& ReferenceStreams()
{
    static const std::vector<StreamSpec> streams = {
        {"Mono8k", 8000, 1, "24k", {}},
        {"Mono16k", 16000, 1, "32k", {}},
        {"Mono22k", 22050, 1, "48k", {}},
        {"Stereo44k", 44100, 2, "128k", {}},
        {"Stereo48k", 48000, 2, "256k", {}},
        {"Stereo96k", 96000, 2, "320k", {}},
        {"Impulses", 44100, 2, "128k", {}, Signal::kImpulses},
        // The encoder's intensity bands under M/S on every band carry the opposite sign from the
        // one the standard gives them; M/S alone is compared here, intensity below.
        {"MidSide", 44100, 2, "128k", {"-aac_ms", "1", "-aac_is", "0"}},
        {"Intensity", 44100, 2, "64k", {"-aac_is", "1"}},
        {"TnsOn", 44100, 2, "128k", {"-aac_tns", "1"}, Signal::kImpulses},
        {"TnsOff", 44100, 2, "128k", {"-aac_tns", "0"}, Signal::kImpulses},
        {"Surround51", 48000, 6, "384k", {}},
        {"ProgramConfig", 44100, 2, "128k", {"-aac_pce", "1"}},
    };
    return streams;
}

// Main-profile streams: backward-adaptive prediction on (noise substitution off, as for all
// reference streams), on tones and on clicks that switch to short windows.
inline const std::vector<StreamSpec>& MainStreams()
{
    static const std::vector<StreamSpec> streams = {
        {"Main44k", 44100, 2, "128k", {"-profile:a", "aac_main", "-aac_pred", "1"}},
        {"MainImpulses", 44100, 2, "128k", {"-profile:a", "aac_main", "-aac_pred", "1"}, Signal::kImpulses},
    };
    return streams;
}

struct Made
{
    std::string path;  // the ADTS file
    std::string adts;
    std::vector<int16_t> reference;  // interleaved, in the decoder's channel order
};

inline QString Expression(Signal signal, int channels)
{
    const QString start = "if(lt(t\\,0.3)\\,0\\,%1)";
    QStringList parts;
    for (int c = 0; c < channels; ++c) {
        const QString f = QString::number(330 + 110 * c);
        QString e;
        switch (signal) {
            case Signal::kTones:
                e = QString("0.3*sin(2*PI*%1*t)+0.15*sin(2*PI*(200+900*t)*t*%2)+0.03*(random(%3)-0.5)")
                        .arg(f)
                        .arg(c + 1)
                        .arg(c);
                break;
            case Signal::kImpulses:
                e = QString("if(lt(mod(t+%1\\,0.31)\\,0.002)\\,0.8\\,0.02*sin(2*PI*%2*t))")
                        .arg(0.07 * c)
                        .arg(f);
                break;
            case Signal::kNoisy:
                e = QString("0.25*(random(%1)-0.5)+0.1*sin(2*PI*%2*t)").arg(c).arg(f);
                break;
        }
        parts << start.arg(e);
    }
    return parts.join("|");
}

// libavcodec's order for 5.1 (L R C LFE Ls Rs) to the decoder's (C, L R, Ls Rs, LFE).
inline std::vector<int16_t> Remap(const std::vector<int16_t>& pcm, int channels)
{
    if (channels != 6)
        return pcm;
    static const int kFrom[6] = {2, 0, 1, 4, 5, 3};
    std::vector<int16_t> out(pcm.size());
    for (size_t i = 0; i + 6 <= pcm.size(); i += 6) {
        for (int c = 0; c < 6; ++c)
            out[i + c] = pcm[i + kFrom[c]];
    }
    return out;
}

// The stream of `spec` in `folder` and libavcodec's decode of it; empty with `error` set.
inline Made Make(const StreamSpec& spec, const QString& folder, std::string* error)
{
    Made m;
    QStringList args{"-f",
                     "lavfi",
                     "-i",
                     QString("aevalsrc=%1:s=%2:c=%3")
                         .arg(Expression(spec.signal, spec.channels))
                         .arg(spec.rate)
                         .arg(spec.channels == 6   ? "5.1"
                              : spec.channels == 2 ? "stereo"
                                                   : "mono"),
                     "-t",
                     QString::number(spec.seconds),
                     "-c:a",
                     "aac",
                     "-b:a",
                     spec.bitrate};
    bool pns = false;
    for (const char* o : spec.options) {
        args << o;
        pns = pns || std::string(o) == "-aac_pns";
    }
    if (!pns)
        args << "-aac_pns"
             << "0";
    const QString path = folder + "/" + spec.name + ".aac";
    tmxmedia::Ffmpeg(args << "-f"
                          << "adts" << path,
                     error);
    if (!error->empty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    m.path = path.toStdString();
    m.adts.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    const QByteArray pcm = tmxmedia::Ffmpeg({"-c:a", "aac", "-i", path, "-f", "s16le", "pipe:1"}, error);
    if (!error->empty())
        return {};
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
    m.reference = Remap(std::vector<int16_t>(samples, samples + pcm.size() / 2), spec.channels);
    return m;
}

// As above, in a folder that lives as long as the process.
inline Made Make(const StreamSpec& spec, std::string* error)
{
    static QTemporaryDir folder;
    return Make(spec, folder.path(), error);
}

struct Difference
{
    double rms;
    int max;
    size_t maxAt;
};

// Over the common length; a length difference is the caller's to check.
inline Difference Compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference)
{
    Difference d{0.0, 0, 0};
    const size_t n = ours.size() < reference.size() ? ours.size() : reference.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int diff = ours[i] - reference[i];
        sum += double(diff) * diff;
        if (std::abs(diff) > d.max) {
            d.max = std::abs(diff);
            d.maxAt = i;
        }
    }
    d.rms = n ? std::sqrt(sum / double(n)) : 1e9;
    return d;
}

}  // namespace aacref
