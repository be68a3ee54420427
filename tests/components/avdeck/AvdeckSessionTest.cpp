// libavdeck.so through the project's host with the synthetic camera, microphone and speaker: what a
// new command stops first, the time-out reports, and playback of recorded and ffmpeg-made files
// through the play engine (progress, the last progress, completion, failures) into a memory window.
#include "platform/compframe/XSFrame.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The component's identifier, which each command and subscription below passes to the host to
// reach avdeck.
const char kAvdeck[] = "{63A0A594-2554-5ac0-22EA-1B6945B7139C}";
// The notifications SetUp subscribes to. An id that is not listed here never reaches g_notices, so
// waiting for one would run into the time-out.
const int kNotifies[] = {4096, 4101, 4102, 4106, 4107, 4111};
const int kWait = 20000;  // generous: the machine may be loaded

// One notification as it arrived. The arrival time lets a test check spacing and order as well as
// content.
struct Notice
{
    int id;
    std::string text;
    std::chrono::steady_clock::time_point at;
};

// Shared by all tests because the callback is a plain function with no context argument. g_lock
// guards g_notices, and g_changed is signalled after each addition.
std::mutex g_lock;
std::condition_variable g_changed;
std::vector<Notice> g_notices;

// Drops line breaks so that an element spread over several lines of the document still matches the
// one-line pattern in Field.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

int OnNotify(const char*, int id, CXML* document)
{
    // The time is read while the lock is held, so the order of g_notices is also the order of the
    // times in it.
    std::lock_guard<std::mutex> guard(g_lock);
    g_notices.push_back({id, Flat(document->GetDoc()), std::chrono::steady_clock::now()});
    g_changed.notify_all();
    return 0;
}

// The integer inside the first element called `name`: "<total>2000</total>" gives 2000. A missing
// or non-numeric element gives -1, so a -1 in the tests below means either that value or no such
// element.
int Field(const std::string& text, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("<" + name + ">(-?[0-9]+)</" + name + ">")))
        return -1;
    return std::atoi(m[1].str().c_str());
}

// Copies the notices with this id, or all of them for id 0, so the caller can examine them without
// holding the lock while more arrive.
std::vector<Notice> Notices(int id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Notice> out;
    for (const Notice& n : g_notices)
        if (id == 0 || n.id == id)
            out.push_back(n);
    return out;
}

// Waits until `count` notifications `id` have come.
bool WaitFor(int id, size_t count = 1, int timeoutMs = kWait)
{
    std::unique_lock<std::mutex> guard(g_lock);
    // The count covers everything since SetUp cleared the list, not since this call. A notice that
    // has already come satisfies the wait at once, and a test that plays a second file has to ask
    // for 2.
    return g_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return size_t(std::count_if(g_notices.begin(), g_notices.end(),
                                    [&](const Notice& n) { return n.id == id; })) >= count;
    });
}

// Runs a command and answers its `ret` (-1000 for no answer).
int Command(int id, const std::string& input = std::string())
{
    CXML in(input.c_str());
    CXML out;
    XSExecuteCommand(kAvdeck, id, input.empty() ? nullptr : &in, &out);
    const std::string text = Flat(out.GetDoc());
    // An answer that has text but no `ret` element gives -1, which keeps it apart from the -1000
    // of an empty answer.
    return text.empty() ? -1000 : Field(text, "ret");
}

// A zero handle leaves the video element out altogether. The path goes in unescaped, so it must
// not contain characters that are special in XML.
std::string PlayDoc(const std::string& file, int hwnd = 0)
{
    const std::string window = hwnd ? "<video><hwnd>" + std::to_string(hwnd) + "</hwnd></video>" : "";
    return "<media><file>" + file + "</file>" + window + "<volume>50</volume></media>";
}

// Each test gets a freshly initialized frame with avdeck loaded. The temporary directory is a
// member, so it is removed only after TearDown has shut the frame down.
class AvdeckSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The devices are chosen before the frame starts and the component loads, so nothing can
        // look for real hardware first.
        setenv("MIREL_VIDEO_DEVICE", "synthetic:fps=15", 1);
        setenv("MIREL_AUDIO_DEVICE", "sine:440:8000", 1);
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("avdeck.dll", 0, identifier), 0);
        for (int id : kNotifies)
            XSSubNotify(kAvdeck, id, &OnNotify);
        // The list outlives each test. Without this, a completion left by the previous test would
        // satisfy the first WaitFor of the next one.
        std::lock_guard<std::mutex> guard(g_lock);
        g_notices.clear();
    }
    void TearDown() override
    {
        // The frame goes down while the variables still name the synthetic devices.
        XSUninitializeFrame();
        unsetenv("MIREL_VIDEO_DEVICE");
        unsetenv("MIREL_AUDIO_DEVICE");
    }
    // A video-only H.264 file of `seconds` made by ffmpeg.
    std::string MakeMp4(const std::string& name, int seconds)
    {
        // A key frame comes at least every 15 frames, which is once a second, and the baseline
        // profile has no B-frames.
        const std::string path = m_dir.File(name);
        avdecktest::Output(
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=15 -t " + std::to_string(seconds) +
            " -c:v libx264 -profile:v baseline -g 15 -pix_fmt yuv420p -an -threads 1 '" + path + "'");
        return path;
    }
    avdecktest::TempDir m_dir;
};

TEST_F(AvdeckSession, PlayChoosesThePlayerByExtension)
{
    const struct
    {
        std::string file;
        // 1504 means no player fits the extension, and a dot in a directory name does not count as
        // one. 1502 is the answer for a known extension whose file is absent.
        int ret;
    } cases[] = {
        {m_dir.File("noextension"), 1504},
        {m_dir.File("a.txt"), 1504},
        {m_dir.File("dir.mp4/noextension"), 1504},
        {m_dir.File("missing.pcm"), 1502},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Command(16, PlayDoc(c.file)), c.ret) << c.file;
    EXPECT_EQ(Command(19), 0);
}

TEST_F(AvdeckSession, Mp4PlaysIntoTheWindowWithProgressAndOneFinalProgress)
{
    // The upper-case extension also checks that the player is chosen without regard to case.
    const std::string file = MakeMp4("clip.MP4", 2);
    videowindow::OffscreenWindow window(320, 240);
    ASSERT_EQ(Command(16, PlayDoc(file, window.handle())), 0);
    ASSERT_TRUE(WaitFor(4107));
    const std::vector<Notice> progress = Notices(4106);
    const std::vector<Notice> done = Notices(4107);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(Field(done[0].text, "error"), -1) << done[0].text;
    EXPECT_EQ(Field(done[0].text, "type"), 2);
    ASSERT_GE(progress.size(), 3u);
    const int total = Field(progress.back().text, "total");
    EXPECT_NEAR(total, 2000, 100);
    EXPECT_EQ(Field(progress.back().text, "progress"), total);
    EXPECT_LE(progress.back().at, done[0].at);
    // The last report is left out because it is sent at the end of playback and may follow its
    // predecessor sooner than the interval. With three reports only the first gap is checked.
    for (size_t i = 1; i + 1 < progress.size(); ++i) {
        const auto gap =
            std::chrono::duration_cast<std::chrono::milliseconds>(progress[i].at - progress[i - 1].at);
        EXPECT_GE(gap.count(), 200) << i;
        EXPECT_GE(Field(progress[i].text, "progress"), Field(progress[i - 1].text, "progress"));
    }
    // Two seconds at 15 frames a second make 30 pictures, so a loaded machine may drop many and
    // still pass.
    EXPECT_GT(window.Count(), 10);
    EXPECT_EQ(Command(19), 0);
}

TEST_F(AvdeckSession, PauseAndResumeKeepOneProgressChain)
{
    const std::string file = MakeMp4("long.mp4", 6);
    videowindow::OffscreenWindow window(320, 240);
    ASSERT_EQ(Command(16, PlayDoc(file, window.handle())), 0);
    ASSERT_TRUE(WaitFor(4106, 2));
    // If a resume started a new chain without ending the old one, these three rounds would leave
    // four chains running.
    for (int i = 0; i < 3; ++i) {
        Command(17);
        Command(18);
    }
    const size_t before = Notices(4106).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const size_t during = Notices(4106).size() - before;
    // One chain reports every 250 ms: at most 7 in 1.5 s, where four chains would give about 24.
    EXPECT_LE(during, 8u);
    // The lower bound shows that the chain survived the last resume. The clip lasts 6 s, so
    // playback is still far from its end here.
    EXPECT_GE(during, 2u);
    EXPECT_EQ(Command(19), 0);
    EXPECT_TRUE(Notices(4107).empty());
}

TEST_F(AvdeckSession, DamagedFilesEndWithAnError)
{
    std::vector<uint8_t> junk(40000);
    // A fixed formula gives the same junk on every run. The shifted term keeps the bytes from
    // simply repeating every 256.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 7919 + (i >> 5));
    const std::string garbage = m_dir.File("garbage.mp4");
    avdecktest::WriteBytes(garbage, junk);
    const std::string whole = MakeMp4("whole.mp4", 2);
    std::vector<uint8_t> bytes = avdecktest::ReadBytes(whole);
    bytes.resize(bytes.size() / 3);
    const std::string truncated = m_dir.File("truncated.mp4");
    avdecktest::WriteBytes(truncated, bytes);
    videowindow::OffscreenWindow window(320, 240);
    // Counts only the files that were accepted, since a refused one is not waited for and WaitFor
    // counts from the start of the test.
    size_t ends = 0;
    for (const std::string& file : {garbage, truncated, m_dir.File("absent.amr")}) {
        const int ret = Command(16, PlayDoc(file, window.handle()));
        if (ret != 0)
            continue;  // refused at once: nothing to wait for
        ++ends;
        ASSERT_TRUE(WaitFor(4107, ends)) << file;
        const Notice last = Notices(4107).back();
        EXPECT_NE(last.text.find(file), std::string::npos) << last.text;
        // The truncated file only has to end with a notice that names it; its error code is left
        // open.
        if (file != truncated) {
            EXPECT_GT(Field(last.text, "error"), 0) << last.text;
        }
    }
    EXPECT_EQ(Command(19), 0);
}

TEST_F(AvdeckSession, RecordedVoicePlaysThroughTheSpeaker)
{
    const std::string amr = m_dir.File("voice.amr");
    ASSERT_EQ(Command(11, "<media><file>" + amr + "</file><audio><codec>amr</codec></audio></media>"), 0);
    ASSERT_TRUE(WaitFor(4101));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    Command(12);
    ASSERT_TRUE(WaitFor(4102));
    EXPECT_GT(Field(Notices(4102)[0].text, "time"), 900);

    // The ".pcm" player writes the file's samples to the speaker, the tail padded to a block.
    const std::string pcm = m_dir.File("tone.pcm");
    // 16100 bytes are 8050 samples, just over a second, and deliberately not a multiple of the
    // 320-byte block.
    std::vector<uint8_t> samples(8000 * 2 + 100);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const int16_t v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
        samples[2 * i] = uint8_t(v & 0xFF);
        samples[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
    }
    avdecktest::WriteBytes(pcm, samples);
    const std::string sink = m_dir.File("speaker.raw");
    // Switches from the sine source to a file that collects what is played. The recording has
    // already completed, so it is not affected.
    setenv("MIREL_AUDIO_DEVICE", ("pcm:" + sink).c_str(), 1);
    ASSERT_EQ(Command(16, PlayDoc(pcm)), 0);
    // The seek is accepted, yet the comparison below expects every sample from the first one, so
    // it must not skip anything in a ".pcm" file.
    EXPECT_EQ(Command(20, "<media><seek>500</seek></media>"), 0);
    ASSERT_TRUE(WaitFor(4107));
    EXPECT_EQ(Field(Notices(4107)[0].text, "type"), 1);
    EXPECT_EQ(Command(19), 0);
    std::vector<uint8_t> heard = avdecktest::ReadBytes(sink);
    // Rounded up to whole blocks: 16100 bytes become 51 blocks, or 16320 bytes. The comparison
    // after it covers the samples and not the 220 bytes of padding.
    ASSERT_EQ(heard.size(), (samples.size() + 319) / 320 * 320);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));

    // The recorded AMR file goes through the play engine, audio only (type 1), to its end.
    ASSERT_EQ(Command(16, PlayDoc(amr)), 0);
    // The second completion, as the ".pcm" playback has already reported one.
    ASSERT_TRUE(WaitFor(4107, 2));
    const Notice done = Notices(4107).back();
    EXPECT_EQ(Field(done.text, "error"), -1) << done.text;
    EXPECT_EQ(Field(done.text, "type"), 1);
    ASSERT_FALSE(Notices(4106).empty());
    EXPECT_NEAR(Field(Notices(4106).back().text, "total"), 1200, 400);
    Command(19);
    const std::vector<int16_t> played = avdecktest::AsSamples(avdecktest::ReadBytes(sink));
    EXPECT_GT(avdecktest::SineSnr(played, 440, 800), 10.0);
}

TEST_F(AvdeckSession, VideoRecordingTakesThePreviewOver)
{
    videowindow::OffscreenWindow window(320, 240);
    const std::string doc = "<media><hwnd>" + std::to_string(window.handle()) + "</hwnd></media>";
    ASSERT_EQ(Command(6, doc), 0);
    ASSERT_TRUE(WaitFor(4096));
    EXPECT_EQ(Field(Notices(4096)[0].text, "first-capture"), 2);

    const std::string mp4 = m_dir.File("video.mp4");
    ASSERT_EQ(Command(11, "<media><file>" + mp4 +
                              "</file><audio><codec>aac</codec></audio><video><codec>h264</codec>"
                              "</video></media>"),
              0);
    // Counted once the recording has started, so the five further pictures must be drawn during it
    // and after the preview's stop command.
    const int drawn = window.Count();
    EXPECT_EQ(Command(7), 0);  // the preview belongs to the recording now
    EXPECT_TRUE(window.WaitForCount(drawn + 5, kWait));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Command(12);
    ASSERT_TRUE(WaitFor(4102));
    const int after = window.Count();
    // At 15 frames a second a camera still running would draw about six pictures in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(window.Count(), after);  // the camera and the preview ended with the recording
    // A new preview gets the camera again: it was released.
    ASSERT_EQ(Command(6, doc), 0);
    ASSERT_TRUE(WaitFor(4096, 2));
    EXPECT_EQ(Command(7), 0);
}

TEST_F(AvdeckSession, RefusalsAndTimeOuts)
{
    // A camera index beyond the one camera: 1520 for the preview and the video recording; the
    // recorder stays held, unprepared, and its stop reports nothing.
    EXPECT_EQ(Command(6, "<media><hwnd>5</hwnd><device-id>1</device-id></media>"), 1520);
    EXPECT_EQ(Command(11, "<media><file>" + m_dir.File("x.mp4") +
                              "</file><video><codec>h264</codec><device-id>2</device-id></video></media>"),
              1520);
    Command(12);
    // A snapshot with nothing running does nothing.
    EXPECT_EQ(Command(26, "<media><file>" + m_dir.File("s.bmp") + "</file></media>"), 0);
    Command(3);

    // A preview into a window nobody knows shows no frame: one time-out, then the timer is still.
    ASSERT_EQ(Command(6, "<media><hwnd>424242</hwnd><time-out>300</time-out></media>"), 0);
    ASSERT_TRUE(WaitFor(4096));
    // More than three times the time-out, so a timer that kept repeating would have reported
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<Notice> preview = Notices(4096);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(Field(preview[0].text, "time-out"), 2);

    // An audio recording reports its start, which stills the timer: no time-out follows.
    ASSERT_EQ(Command(11, "<media><file>" + m_dir.File("t.amr") +
                              "</file><audio><codec>amr</codec></audio><time-out>300</time-out></media>"),
              0);
    ASSERT_TRUE(WaitFor(4101));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Command(12);
    ASSERT_TRUE(WaitFor(4102));
    for (const Notice& n : Notices(4101))
        EXPECT_EQ(Field(n.text, "time-out"), -1) << n.text;
    EXPECT_TRUE(Notices(4111).empty());
    // Exactly one completion in the whole test, which also shows that stopping the refused
    // recording reported none.
    EXPECT_EQ(Notices(4102).size(), 1u);
}

}  // namespace
