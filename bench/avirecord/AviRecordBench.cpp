// One iteration records 60 s of 352x288 pictures (the test pattern, 900 pictures at 15 a second)
// with 8000 samples a second of sound into an AVI file:
//  - "library": the video library's recording path: each picture turned bottom-up as the render
//    callback holds it and written at its frame position, the sound mixed 160 samples at a time
//    from the microphone ring and written to the sound track;
//  - "ffmpeg": the ffmpeg program writing the same raw pictures and samples (read from files made
//    before) with -c:v msvideo1 -c:a pcm_s16le, started once an iteration.
// After the table: the ratio library / ffmpeg from the fastest repetition; target at most 1.3.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "media/video/VideoConvert.h"
#include "media/video/VideoRecording.h"
#include "platform/capture/CaptureSource.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kW = 352, kH = 288, kPictures = 900, kSamples = 60 * 8000;
constexpr int kPatterns = 30;  // distinct pictures, used in turn

struct Input
{
    std::vector<std::vector<uint8_t>> pictures;  // BGR24, top row first
    std::vector<int16_t> microphone, decoded;
    std::string folder;
};

Input& input()
{
    static Input in;
    if (!in.pictures.empty())
        return in;
    std::vector<uint8_t> i420(static_cast<size_t>(kW) * kH * 3 / 2);
    for (int i = 0; i < kPatterns; ++i) {
        capture::drawTestPattern(static_cast<uint64_t>(i), kW, kH, i420.data());
        std::vector<uint8_t> bgr(static_cast<size_t>(kW) * kH * 3);
        mmv::i420ToBgr(i420.data(), kW, kH, bgr.data(), kW * 3);
        in.pictures.push_back(std::move(bgr));
    }
    in.microphone.resize(kSamples);
    in.decoded.resize(kSamples);
    for (int n = 0; n < kSamples; ++n) {
        in.microphone[size_t(n)] = int16_t(6000 * std::sin(2 * M_PI * 700 * n / 8000.0));
        in.decoded[size_t(n)] = int16_t(9000 * std::sin(2 * M_PI * 230 * n / 8000.0));
    }
    char templ[] = "/tmp/avirecord-XXXXXX";
    in.folder = mkdtemp(templ) ? templ : "/tmp";
    // The reference gets the mix the library writes, as raw files.
    std::FILE* v = std::fopen((in.folder + "/pictures.bgr").c_str(), "wb");
    for (int i = 0; i < kPictures; ++i)
        std::fwrite(in.pictures[size_t(i % kPatterns)].data(), 1, in.pictures[0].size(), v);
    std::fclose(v);
    std::FILE* a = std::fopen((in.folder + "/sound.s16").c_str(), "wb");
    std::vector<int16_t> mixed(kSamples);
    for (int n = 0; n < kSamples; ++n)
        mixed[size_t(n)] =
            int16_t(std::max(-32767, std::min(32767, in.microphone[size_t(n)] + in.decoded[size_t(n)])));
    std::fwrite(mixed.data(), 2, mixed.size(), a);
    std::fclose(a);
    return in;
}

void library(benchmark::State& state)
{
    Input& in = input();
    const std::string path = in.folder + "/library.avi";
    std::vector<uint8_t> picture(in.pictures[0].size()), row(kW * 3);
    int16_t mixed[mmv::SoundMixer::kChunk];
    for (auto _ : state) {
        mmv::AviWriter avi;
        auto* mixer = new mmv::SoundMixer;
        std::string step;
        int error = 0;
        if (!avi.open(path, kW, kH, 256000, true, step, error)) {
            state.SkipWithError(step.c_str());
            break;
        }
        // 15 pictures and 50 sound turns a second, in their order in time.
        int sample = 0;
        for (int i = 0; i < kPictures; ++i) {
            picture = in.pictures[size_t(i % kPatterns)];
            mmv::swapRows(picture.data(), kW * 3, kH, row.data(), kW * 3);
            avi.writePicture(i, picture.data(), kW * 3);
            const int until = (i + 1) * kSamples / kPictures;
            for (; sample + mmv::SoundMixer::kChunk <= until; sample += mmv::SoundMixer::kChunk) {
                mixer->microphone(&in.microphone[size_t(sample)], mmv::SoundMixer::kChunk);
                mixer->mix(&in.decoded[size_t(sample)], mmv::SoundMixer::kChunk, mixed);
                avi.writeSound(mixed, mmv::SoundMixer::kChunk);
            }
        }
        avi.close();
        delete mixer;
    }
}

void ffmpeg(benchmark::State& state)
{
    Input& in = input();
    const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string v = in.folder + "/pictures.bgr", a = in.folder + "/sound.s16",
                              out = in.folder + "/ffmpeg.avi";
            execlp("ffmpeg", "ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                   size.c_str(), "-r", "15", "-i", v.c_str(), "-f", "s16le", "-ar", "8000", "-ac", "1", "-i",
                   a.c_str(), "-c:v", "msvideo1", "-g", "15", "-keyint_min", "15", "-c:a", "pcm_s16le",
                   out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    input();
    benchmark::RegisterBenchmark("library", library)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ffmpeg", ffmpeg)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.times["library"], ref = reporter.times["ffmpeg"];
    std::printf(
        "\n60 s of %dx%d at 15 frames a second with 8 kHz sound: library %.0f ms, ffmpeg %.0f ms: ratio %.2f "
        "(target: at most 1.3) %s\n",
        kW, kH, ours, ref, ref > 0 ? ours / ref : 0.0, benchsupport::AtMost(ref > 0 ? ours / ref : 0.0, 1.3));
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(input().folder, ignored);
    return 0;
}
