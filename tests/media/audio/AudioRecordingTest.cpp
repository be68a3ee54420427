// Sound files of the audio library over the scripted engine: which recorder a path starts, MP3
// files from the record callback (a large block loses nothing), G.729 WAV files with "RecordFormat"
// 18 (also from the open record and ended by the close), the microphone recording, the ring sound
// and the first packet that ends it, and WAV playing.
#include "platform/audiodev/WavFile.h"
#include "tests/media/audio/SoundTestSupport.h"
#include "tests/platform/voxcore/PeerPrograms.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <filesystem>

namespace {

using audiotest::LibraryCopy;
using mireltest::WaitFor;
using soundtest::argsOf;
using soundtest::logHas;
using soundtest::openChannel;

class AudioRecordingTest : public soundtest::SoundFixture
{
};

// The handle of the fake engine's last recorder (it counts players and recorders together).
int32_t lastHandle()
{
    // The number is worked out again from the call log on each use, so any later start of a player
    // or a recorder changes the answer. A test that needs an earlier handle has to save it before
    // the next start.
    int32_t h = 0;
    for (const auto& c : voxfake::calls())
        if (c.name == "TSRecordSound_StartEx" || c.name == "TSPlaySound_StartEx")
            ++h;
    return h;
}

// Hands the samples to the recorder's callback in order, the last block shorter when the size does
// not divide evenly. 8000 samples in blocks of 160 make 50 calls, and block == pcm.size() makes
// one. The block must be above zero or the loop never moves on.
void feed(int32_t handle, const std::vector<int16_t>& pcm, size_t block)
{
    for (size_t at = 0; at < pcm.size(); at += block)
        voxfake::callRecordCallback(
            handle, std::vector<int16_t>(pcm.begin() + static_cast<long>(at),
                                         pcm.begin() + static_cast<long>(std::min(pcm.size(), at + block))));
}

uint32_t fileSize(const std::string& path)
{
    // The error_code overload does not throw. On failure it returns the largest value, which the
    // cast turns into 4294967295, not 0.
    std::error_code e;
    return static_cast<uint32_t>(std::filesystem::file_size(path, e));
}

// Runs one start and stop for each path on a single channel, then the refusals, the choice of
// sides, pause and close. The extension decides who writes the file: for MP3, in capitals too, the
// engine gets no file name, for the WAV kinds it gets the path unchanged. An unknown extension or
// a bare ".mp3" is refused.
TEST_F(AudioRecordingTest, PathChoosesTheRecording)
{
    LibraryCopy lib(soundtest::kFakeLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_EQ(lib.init(), MMA_OK);
    int32_t id = -1;
    MMAHandle h = openChannel(lib, id);
    ASSERT_NE(h, nullptr);
    const std::string mp3 = lib.folder + "call.MP3", wav3 = lib.folder + "call.wav3";
    struct Case
    {
        // Keeps the string alive for the whole case, because the request below holds only a
        // pointer to its characters.
        std::string path;
        int32_t result;
        const char* file;  // what the engine recorder writes; "(null)": the library's callback
    };
    const Case cases[] = {
        {mp3, MMA_OK, "(null)"},     {wav3, MMA_OK, nullptr},    {lib.folder + "call.ogg", MMA_BAD_PARAM, ""},
        {".mp3", MMA_BAD_PARAM, ""}, {"a.wav", MMA_OK, nullptr},
    };
    for (const Case& c : cases) {
        // Counted before the call, so a refused path can be shown to have added no engine
        // recorder.
        const size_t before = argsOf("TSRecordSound_StartEx").size();
        MMARecordRequest r{c.path.c_str(), MMA_RECORD_BOTH};
        ASSERT_EQ(lib.api.RecordStart(h, &r), c.result) << c.path;
        if (c.result != MMA_OK) {
            EXPECT_EQ(argsOf("TSRecordSound_StartEx").size(), before);
            continue;
        }
        const auto a = argsOf("TSRecordSound_StartEx").back();
        // The mask 196611 is 196608 + 3. The peer recording further down expects 3 alone and the
        // microphone test 196608 alone, so recording both sides carries the two sets of bits
        // together.
        EXPECT_EQ(a, (std::vector<std::string>{std::to_string(id), "196611", c.file ? c.file : c.path}));
        // The refusal here is why each case must stop its recorder before the next path can start.
        EXPECT_EQ(lib.api.RecordStart(h, &r), MMA_FAILED);  // one runs
        ASSERT_EQ(lib.api.RecordStop(h), MMA_OK);
    }
    EXPECT_GT(fileSize(mp3), 0u);  // the stream's header frame at least
    MMARecordRequest none{nullptr, 3};
    EXPECT_EQ(lib.api.RecordStart(h, nullptr), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.RecordStart(h, &none), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.RecordStart(nullptr, &none), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.RecordStop(nullptr), MMA_BAD_PARAM);
    // An MP3 file that cannot be made starts nothing.
    MMARecordRequest bad{"/nonexistent-folder/x.mp3", 3};
    const size_t before = argsOf("TSRecordSound_StartEx").size();
    // The extension is good, so this is a failure and not a bad parameter. The unchanged count
    // shows that the file is opened before the engine is asked for a recorder.
    EXPECT_EQ(lib.api.RecordStart(h, &bad), MMA_FAILED);
    EXPECT_EQ(argsOf("TSRecordSound_StartEx").size(), before);
    EXPECT_TRUE(logHas(lib, "---Failed to call fopen(/nonexistent-folder/x.mp3)"));
    // The sides by the mode; pause goes to the recorder.
    MMARecordRequest peer{"b.wav", MMA_RECORD_PEER};
    ASSERT_EQ(lib.api.RecordStart(h, &peer), MMA_OK);
    EXPECT_EQ(argsOf("TSRecordSound_StartEx").back().at(1), "3");
    ASSERT_EQ(lib.api.RecordPause(h, 1), MMA_OK);
    EXPECT_EQ(argsOf("TSRecordSound_SetParams").back(),
              (std::vector<std::string>{std::to_string(lastHandle()), "2", "1"}));
    // The close ends the recording.
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
    EXPECT_EQ(argsOf("TSRecordSound_Stop").back().at(0), std::to_string(lastHandle()));
}

TEST_F(AudioRecordingTest, Mp3FromOneLargeBlockKeepsEverySample)
{
    LibraryCopy lib(soundtest::kFakeLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    int32_t id = -1;
    MMAHandle h = openChannel(lib, id);
    ASSERT_NE(h, nullptr);
    const std::string path = lib.folder + "call.mp3", decoded = lib.folder + "back.wav";
    MMARecordRequest r{path.c_str(), MMA_RECORD_BOTH};
    ASSERT_EQ(lib.api.RecordStart(h, &r), MMA_OK);
    // 8000 * 10 samples are ten seconds at 8 kHz, and the same 80000 are expected back after
    // decoding.
    const auto sound = voxtest::tone(700, 8000 * 10, 6000);
    feed(lastHandle(), sound, sound.size());  // ten seconds at once: far more than twenty chunks
    // The file is read only after the stop, since samples still waiting in the encoder have to be
    // written out first.
    ASSERT_EQ(lib.api.RecordStop(h), MMA_OK);
    ASSERT_EQ(voxtest::run({"lame", "--quiet", "--decode", path, decoded}, lib.folder + "lame.log"), 0)
        << voxtest::readText(lib.folder + "lame.log");
    std::vector<int16_t> back;
    ASSERT_TRUE(audiodev::readWav(decoded, back));
    // MP3 coding adds delay and padding, which lame removes on decoding when the file's header
    // frame describes them. An exact count therefore checks the header as well as the samples.
    EXPECT_EQ(back.size(), 80000u);
    EXPECT_GT(voxtest::bestCorrelation(sound, back, 2000), 0.8);
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
}

TEST_F(AudioRecordingTest, G729WavFilesWithRecordFormat18)
{
    LibraryCopy lib(soundtest::kFakeLibrary, "[REGISTER]\nRecordFormat=18\n");
    ASSERT_EQ(lib.init(), MMA_OK);
    // One channel records from its open record, the other by the call; both at once, each with its
    // own encoder.
    const std::string first = lib.folder + "first.wav", second = lib.folder + "second.wav";
    MMAOpenParams p{};
    mma_loopback_params(&p, 0, "PCMU", nullptr, videotest::FreePortPair(), videotest::FreePortPair());
    // Set after mma_loopback_params has filled the structure. Only the pointer is stored, so the
    // string has to outlive the open sequence.
    p.recordPath = first.c_str();
    p.recordFlags = MMA_RECORD_PEER_SIDE;
    int32_t a = -1, b = -1;
    MMAHandle ha = openChannel(lib, a, &p);
    ASSERT_NE(ha, nullptr);
    // The open sequence goes on after MMAOpen has returned.
    ASSERT_TRUE(WaitFor([] { return argsOf("TSRecordSound_StartEx").size() == 1; }));
    EXPECT_EQ(argsOf("TSRecordSound_StartEx").back(),
              (std::vector<std::string>{std::to_string(a), "3", "(null)"}));
    // Saved now, because the second channel's start makes lastHandle() return the other recorder.
    const int32_t firstRecorder = lastHandle();
    MMAHandle hb = openChannel(lib, b);
    ASSERT_NE(hb, nullptr);
    // Flags of 0 choose no side to record, so the call is refused before anything starts.
    EXPECT_EQ(lib.api.RecordWavfileStart(hb, second.c_str(), 0), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.RecordWavfileStart(nullptr, second.c_str(), 3), MMA_BAD_PARAM);
    ASSERT_EQ(lib.api.RecordWavfileStart(hb, second.c_str(), MMA_RECORD_LOCAL), MMA_OK);
    const int32_t secondRecorder = lastHandle();
    const auto sound = voxtest::tone(500, 8000, 5000);
    // The 8000 samples arrive as 50 blocks of 160. G.729 turns every 80 samples into 10 bytes, so
    // each file should hold 100 frames, 1000 bytes. The two feeds follow each other while both
    // recorders are open, so an encoder shared between them would carry state from one into the
    // other.
    feed(firstRecorder, sound, 160);
    feed(secondRecorder, sound, 160);
    ASSERT_EQ(lib.api.RecordWavfilePause(hb, 1), MMA_OK);
    // These 8000 samples must not reach the file. If they did, the second file would hold 2000
    // bytes of sound and fail the size check below.
    EXPECT_FALSE(voxfake::callRecordCallback(secondRecorder, sound));  // paused
    ASSERT_EQ(lib.api.RecordWavfileStop(hb), MMA_OK);
    // The close sequence ends the first.
    ASSERT_EQ(lib.api.Close(ha), MMA_OK);
    // Both files are read only after their recorders have ended, when the sizes in the header are
    // final.
    for (const std::string& path : {first, second}) {
        std::vector<uint8_t> header(58);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        ASSERT_EQ(std::fread(header.data(), 1, 58, f), 58u);
        std::fclose(f);
        EXPECT_EQ(fileSize(path), 58u + 1000u) << path;
        // The data size is in the last four header bytes, lowest first. 1000 is 0x03E8, so the two
        // low bytes are enough.
        EXPECT_EQ(header[54] | header[55] << 8, 1000) << path;
        // The RIFF size leaves out its own first 8 bytes: 58 + 1000 - 8 = 1050.
        EXPECT_EQ(header[4] | header[5] << 8, 1050) << path;
    }
    EXPECT_EQ(lib.api.Close(hb), MMA_OK);
}

// RecordFile is both start and stop: a path starts the recording on the device with that index, a
// null path ends it. A stop with nothing running is a bad parameter, here before the first start
// and again after the stop.
TEST_F(AudioRecordingTest, MicrophoneRecording)
{
    LibraryCopy lib(soundtest::kFakeLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    voxfake::setInputDevices({"Fake microphone", "Second microphone"});
    EXPECT_EQ(lib.api.RecordFile(0, nullptr, 0, 0), MMA_BAD_PARAM);
    ASSERT_EQ(lib.api.RecordFile(1, "/tmp/memo.wav", 7, 8), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_SetInputDevice").back().at(0), "Second microphone");
    // The channel's remote address is its own local one, so it needs no other party.
    EXPECT_EQ(argsOf("TSVoice_StartChannel").back().at(1),
              "transport=1 hook=0 local=127.0.0.1:23456 remote=127.0.0.1:23456");
    const std::string channel = argsOf("TSVoice_StartChannel").back().at(0);
    EXPECT_EQ(argsOf("TSRecordSound_StartEx").back(),
              (std::vector<std::string>{channel, "196608", "/tmp/memo.wav"}));
    // A second start is refused while one runs, and the null path after it still stops the first.
    EXPECT_EQ(lib.api.RecordFile(0, "/tmp/other.wav", 0, 0), MMA_BAD_PARAM);
    ASSERT_EQ(lib.api.RecordFile(0, nullptr, 0, 0), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_DeleteChannel").back().at(0), channel);
    EXPECT_EQ(argsOf("TSVoice_SetInputDevice").back().at(0), "Fake microphone");
    EXPECT_EQ(lib.api.RecordFile(0, nullptr, 0, 0), MMA_BAD_PARAM);
    // A recorder that does not start puts the device back and fails.
    voxfake::setResult("TSRecordSound_StartEx", TS_ERR_IO);
    EXPECT_EQ(lib.api.RecordFile(1, "/tmp/memo.wav", 0, 0), MMA_FAILED);
    EXPECT_EQ(argsOf("TSVoice_SetInputDevice").back().at(0), "Fake microphone");
    voxfake::setResult("TSRecordSound_StartEx", 0);
    // Succeeds only if the failed start left nothing marked as running, since a running recording
    // would make this call a bad parameter.
    ASSERT_EQ(lib.api.RecordFile(1, "/tmp/memo.wav", 0, 0), MMA_OK);
    ASSERT_EQ(lib.api.RecordFile(0, nullptr, 0, 0), MMA_OK);
}

TEST_F(AudioRecordingTest, RingSoundEndsWithTheFirstPacket)
{
    LibraryCopy lib(soundtest::kFakeLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_EQ(lib.init(), MMA_OK);
    voxfake::setOutputDevices({"Fake speaker", "Ring speaker"});
    EXPECT_EQ(lib.api.PlayFile(nullptr, nullptr), MMA_BAD_PARAM);
    int32_t ring = 0;
    EXPECT_EQ(lib.api.PlayFile(&ring, nullptr), MMA_BAD_PARAM);
    // Device index 1 is "Ring speaker". A repeat of 2 reaches the engine as "1", and the repeat of
    // 1 used later as "0".
    MMAPlayFileParams play{1, "/tmp/ring.wav", 2};
    ASSERT_EQ(lib.api.PlayFile(&ring, &play), MMA_OK);
    EXPECT_NE(ring, 0);
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Ring speaker");
    // mask, file, no channel, on the device, repeating
    EXPECT_EQ(argsOf("TSPlaySound_StartEx").back(),
              (std::vector<std::string>{"448", "/tmp/ring.wav", "-1", "0", "1"}));
    // Null parameters stop the sound held in ring, set it to 0 and give the output device back.
    ASSERT_EQ(lib.api.PlayFile(&ring, nullptr), MMA_OK);
    EXPECT_EQ(ring, 0);
    EXPECT_EQ(argsOf("TSPlaySound_Stop").back().at(0), std::to_string(lastHandle()));
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Fake speaker");
    // A sound the engine refuses puts the device back.
    voxfake::setResult("TSPlaySound_StartEx", TS_ERR_IO);
    play.repeat = 1;
    EXPECT_EQ(lib.api.PlayFile(&ring, &play), MMA_FAILED);
    EXPECT_EQ(ring, 0);
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Fake speaker");
    voxfake::setResult("TSPlaySound_StartEx", 0);

    ASSERT_EQ(lib.api.PlayFile(&ring, &play), MMA_OK);
    EXPECT_EQ(argsOf("TSPlaySound_StartEx").back().at(4), "0");
    const std::string ringHandle = std::to_string(ring);
    int32_t id = -1;
    MMAOpenParams p{};
    // The channel's remote port is this socket's port, so the packets below come from the address
    // the channel expects.
    videotest::UdpSocket peer;
    mma_loopback_params(&p, 0, "PCMU", nullptr, videotest::FreePortPair(), peer.port);
    MMAHandle h = openChannel(lib, id, &p);
    ASSERT_NE(h, nullptr);
    // 172 bytes are a 12-byte RTP header and 160 bytes of PCMU, 20 ms of sound. 0x80 is RTP
    // version 2 with no extras, and payload type 0 is PCMU.
    std::vector<uint8_t> packet(172, 0x55);
    packet[0] = 0x80;
    packet[1] = 0;
    // Sends again on every try, because the channel may not be receiving yet when the open
    // returns. The handle is compared since the log already holds the stop of the earlier ring.
    ASSERT_TRUE(WaitFor([&] {
        peer.sendTo(p.localPort, packet);
        const auto stops = argsOf("TSPlaySound_Stop");
        return !stops.empty() && stops.back().at(0) == ringHandle;
    }));
    // The caller's stop later finds it ended already.
    ASSERT_EQ(lib.api.PlayFile(&ring, nullptr), MMA_OK);
    EXPECT_EQ(ring, 0);
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
}

TEST_F(AudioRecordingTest, WavPlaying)
{
    LibraryCopy lib(soundtest::kFakeLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    // playing starts at -1, so a call that writes nothing cannot pass for either answer.
    int32_t h = 0, playing = -1;
    EXPECT_EQ(lib.api.PlayWavfileStart(nullptr, &h), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.PlayWavfileStart("/tmp/prompt.wav", nullptr), MMA_BAD_PARAM);
    ASSERT_EQ(lib.api.PlayWavfileStart("/tmp/prompt.wav", &h), MMA_OK);
    EXPECT_EQ(argsOf("TSPlaySound_StartEx").back(),
              (std::vector<std::string>{"448", "/tmp/prompt.wav", "-1", "0", "0"}));
    ASSERT_EQ(lib.api.PlayWavfileIsPlaying(h, &playing), MMA_OK);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(lib.api.PlayWavfileIsPlaying(0, &playing), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.PlayWavfileIsPlaying(h, nullptr), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.PlayWavfileStop(0), MMA_BAD_PARAM);
    ASSERT_EQ(lib.api.PlayWavfileStop(h), MMA_OK);
    // A stopped handle can still be asked about and answers 0, unlike handle 0, which is a bad
    // parameter.
    ASSERT_EQ(lib.api.PlayWavfileIsPlaying(h, &playing), MMA_OK);
    EXPECT_EQ(playing, 0);
    voxfake::setResult("TSPlaySound_StartEx", TS_ERR_IO);
    EXPECT_EQ(lib.api.PlayWavfileStart("/tmp/prompt.wav", &h), MMA_FAILED);
}

}  // namespace
