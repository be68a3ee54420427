// The encoder on real speech: espeak-ng speech encoded by our encoder and decoded by the decoder
// (libavcodec's) stays within the spectral distance bound, and edge inputs decode without erasure.
#include "platform/evrc/EvrcDecoder.h"
#include "platform/evrc/EvrcEncoder.h"
#include "tests/platform/evrc/SpeechMeasure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Both tests use the same path, one after the other, and the process id in it keeps concurrent
// runs of the program apart. The destructor removes the folder with the WAV, raw and log files in
// it, also when an ASSERT leaves the test early.
struct Scratch
{
    fs::path dir = fs::temp_directory_path() / ("evrc-speech-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

// One encoder and one decoder serve the whole input, so codec state carries over from frame to
// frame. Only whole frames of 160 samples (20 ms at 8 kHz) are coded and the rest is dropped: 8050
// samples give 8000 back. `erased` is added to and not reset, so the caller starts it at 0.
std::vector<int16_t> roundTrip(const std::vector<int16_t>& input, int* erased = nullptr)
{
    evrc::Encoder encoder;
    evrc::Decoder decoder;
    std::vector<int16_t> out(input.size() / 160 * 160);
    for (size_t at = 0; at + 160 <= input.size(); at += 160) {
        uint8_t frame[evrc::kFrameBytes];
        encoder.encode(&input[at], frame);
        decoder.decode(frame, evrc::kFrameBytes, &out[at]);
        if (erased && decoder.lastErasure() != evrc::Erasure::None)
            ++*erased;
    }
    return out;
}

TEST(EvrcSpeech, DecodedSpeechStaysCloseToItsInput)
{
    Scratch scratch;
    const std::vector<int16_t> speech =
        evrctest::makeSpeech(scratch.dir.string(),
                             "The quick brown fox jumps over the lazy dog. Seven loud crates of bright "
                             "yellow apples arrived at the harbour today.");
    // Two seconds at 8 kHz. A failed makeSpeech returns an empty vector, for which `speech.end() -
    // 1600` below would be invalid.
    ASSERT_GT(speech.size(), 16000u) << "espeak-ng or sox failed in " << scratch.dir;
    const std::vector<int16_t> decoded = roundTrip(speech);
    const double distance = evrctest::spectralDistance(speech, decoded);
    std::printf("band log-spectral distance %.2f dB (bound %.1f)\n", distance,
                evrctest::kSpeechDistanceBound);
    EXPECT_LT(distance, evrctest::kSpeechDistanceBound);

    // The same speech 200 ms late is far outside the bound: the measure tells content apart.
    std::vector<int16_t> late(speech.size(), 0);
    // 1600 samples are the 200 ms. The last 1600 of the input are left out so that the copy ends
    // exactly at the end of `late`.
    std::copy(speech.begin(), speech.end() - 1600, late.begin() + 1600);
    EXPECT_GT(evrctest::spectralDistance(speech, late), 2 * evrctest::kSpeechDistanceBound);
}

TEST(EvrcSpeech, EdgeInputsDecodeWithoutErasure)
{
    Scratch scratch;
    const std::vector<int16_t> speech =
        evrctest::makeSpeech(scratch.dir.string(), "Clipped speech is still speech.");
    ASSERT_GT(speech.size(), 8000u);
    std::vector<int16_t> clipped(speech.size());
    // The product is an int, so 5000 * 8 = 40000 is cut to 32767 and does not wrap.
    for (size_t i = 0; i < speech.size(); ++i)
        clipped[i] = static_cast<int16_t>(std::clamp(speech[i] * 8, -32768, 32767));
    std::vector<int16_t> square(8000), silence(8000, 0);
    // The sign changes after 20 samples, a period of 40, which is 200 Hz at 8 kHz.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 20) % 2 ? 32767 : -32768;
    struct Case
    {
        const char* what;
        const std::vector<int16_t>* input;
    } cases[] = {{"silence", &silence}, {"full-scale square wave", &square}, {"clipped speech", &clipped}};
    for (const Case& c : cases) {
        int erased = 0;
        roundTrip(*c.input, &erased);
        EXPECT_EQ(erased, 0) << c.what;
    }
}

}  // namespace
