// The audio library's sound file writers on 60 s of 8 kHz speech (espeak-ng, repeated):
//  - MP3 through the record callback in the engine's 20 ms blocks beside the lame program
//    ("lame -m m -b 16 --cbr") on the same samples in the same run, best of five each (target:
//    at most 1.2 times its time, the file within 1 % of its size). lame reads them from the WAV
//    file: given raw PCM it may take speech for an MPEG stream and decode it instead;
//  - G.729 Annex A WAV writing in the same blocks, in times real time (target: at least 50).
#include "bench/common/Targets.h"
#include "media/audio/AudioFiles.h"
#include "platform/audiodev/WavFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int run(const std::string& command)
{
    const int r = std::system(command.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

template <class F>
double bestSeconds(int rounds, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void writeBlocks(void (*callback)(void*, const int16_t*, int32_t), void* writer,
                 const std::vector<int16_t>& pcm)
{
    for (size_t at = 0; at + 160 <= pcm.size(); at += 160)
        callback(writer, pcm.data() + at, 320);
}

}  // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("audiofiles-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string raw = (dir / "speech-raw.wav").string(), speech = (dir / "speech.wav").string(),
                      ours = (dir / "ours.mp3").string(), theirs = (dir / "lame.mp3").string(),
                      g729 = (dir / "speech-g729.wav").string();
    if (run("espeak-ng -w '" + raw +
            "' 'The quick brown fox jumps over the lazy dog while the river runs past the mill' "
            "2>/dev/null") != 0 ||
        run("sox '" + raw + "' -r 8000 -c 1 -b 16 '" + speech + "' repeat 30 trim 0 60 2>/dev/null") != 0) {
        std::fprintf(stderr, "audiofiles: espeak-ng and sox are needed\n");
        return 1;
    }
    std::vector<int16_t> samples;
    if (!audiodev::readWav(speech, samples) || samples.size() < 8000 * 59) {
        std::fprintf(stderr, "audiofiles: no speech\n");
        return 1;
    }
    const double seconds = samples.size() / 8000.0;

    const double ourTime = bestSeconds(5, [&] {
        audio::Mp3Writer w;
        if (w.open(ours) != audio::Mp3Writer::kOk)
            std::exit(1);
        writeBlocks(audio::Mp3Writer::callback, &w, samples);
        w.close();
    });
    const std::string lame = "lame --quiet -m m -b 16 --cbr '" + speech + "' '" + theirs + "'";
    const double lameTime = bestSeconds(5, [&] {
        if (run(lame) != 0) {
            std::fprintf(stderr, "audiofiles: lame failed\n");
            std::exit(1);
        }
    });
    const double ourSize = static_cast<double>(fs::file_size(ours)),
                 lameSize = static_cast<double>(fs::file_size(theirs));
    // At 16 kb/s constant rate the sound makes 2,000 bytes a second: a file far from that is a
    // failed run (lame exits 0 on input it reads short), and no ratio against it means anything.
    const double expected = seconds * 16000 / 8;
    for (const auto& [who, size] : {std::make_pair("ours", ourSize), std::make_pair("lame", lameSize)})
        if (size < expected * 0.9 || size > expected * 1.1) {
            std::fprintf(stderr,
                         "audiofiles: %s wrote %.0f bytes for %.1f s at 16 kb/s (about %.0f expected)\n", who,
                         size, seconds, expected);
            return 1;
        }
    const double sizeDiff = (ourSize / lameSize - 1) * 100;
    std::printf(
        "mp3: %.1f s of speech in %.4f s, lame %.4f s: ratio %.2f (target: at most 1.2) %s; %.0f bytes, lame "
        "%.0f: %+.2f %% (target: within 1 %%) %s\n",
        seconds, ourTime, lameTime, ourTime / lameTime, benchsupport::AtMost(ourTime / lameTime, 1.2),
        ourSize, lameSize, sizeDiff, benchsupport::Within(sizeDiff, -1, 1));

    const double g729Time = bestSeconds(5, [&] {
        audio::G729WavWriter w;
        if (!w.create(g729))
            std::exit(1);
        writeBlocks(audio::G729WavWriter::callback, &w, samples);
        w.close();
    });
    std::printf("g729 wav: %.1f s of speech in %.4f s: %.0f times real time (target: at least 50) %s\n",
                seconds, g729Time, seconds / g729Time, benchsupport::AtLeast(seconds / g729Time, 50));
    fs::remove_all(dir);
    return 0;
}
