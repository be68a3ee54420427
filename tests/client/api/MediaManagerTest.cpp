// The media manager driven against a scripted avdeck behind the scriptable host: the command
// documents it sends, the device queries, the conflict checks, the record, play and preview state
// machines, avdeck's notifications turned into signals through the event bus, the device lock and
// the window claim rules.
#include "client/api/MediaApi.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/api/XmppApi.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// avdeck as the manager meets it: device lists, "ret" answers, host results per command, and no
// handler for the audio preview commands 8 and 9.
class MediaManagerTest : public ::testing::Test
{
protected:
    // The command handler is in place before registerNotify() and the manager, so a command sent
    // from then on finds an answer. The connections write every signal as one line into a shared
    // list, which lets a test compare the order across different signals.
    void SetUp() override
    {
        host.OnCommand(MEDIA_AVDECK_ID,
                       [this](int id, CXML* input, CXML* output) { return Answer(id, input, output); });
        ASSERT_TRUE(registerNotify());
        manager.reset(new MediaManager);
        // An event line has the form event, media type, path: "event 4 2 /a.amr" is event 4 for a
        // file of type 2. The connection belongs to this manager object; a test that puts a new
        // one in its place records no signals from it.
        QObject::connect(manager.get(), &MediaManager::signalMediaEvent,
                         [this](E_MediaEventType e, MultiMediaFileType t, const QString& p) {
                             seen.push_back("event " + std::to_string(e) + " " + std::to_string(t) + " " +
                                            p.toStdString());
                         });
        QObject::connect(manager.get(), &MediaManager::signalMediaPlayingProgress,
                         [this](const QString& f, int progress, int total, int level) {
                             seen.push_back("progress " + f.toStdString() + " " + std::to_string(progress) +
                                            " " + std::to_string(total) + " " + std::to_string(level));
                         });
        QObject::connect(manager.get(), &MediaManager::signalMediaRecordStatus,
                         [this](E_MediaRecordStatus s, const QString& f) {
                             seen.push_back("record status " + std::to_string(s) + " " + f.toStdString());
                         });
        QObject::connect(manager.get(), &MediaManager::signalMediaRecordFinished,
                         [this](const QString& f, MultiMediaFileType t, int time) {
                             seen.push_back("record finished " + f.toStdString() + " " + std::to_string(t) +
                                            " " + std::to_string(time));
                         });
    }

    // The manager goes first, and its connections into this fixture end with it. The unregistering
    // pairs with the registerNotify() call in SetUp.
    void TearDown() override
    {
        manager.reset();
        unregisterNotify();
    }

    // Failures can be scripted on two levels. The returned number is what the host reports for the
    // command, set through results; the ret element in the document is avdeck's own verdict, set
    // through rets. Without an entry both mean success, 0.
    int Answer(int id, CXML*, CXML* output)
    {
        if (id == 8 || id == 9)
            return -1;
        const std::string ret = rets.count(id) ? rets[id] : "0";
        std::string answer = "<media><ret>" + ret + "</ret>";
        // Command 1 asks for audio devices and gets an input and an output part; command 2 asks
        // for video devices and gets an input part alone. The counts are read at every call, so a
        // test may change them midway.
        if (id == 1 || id == 2) {
            answer += "<device-list>" + Devices("input", id == 1 ? audioInputs : videoDevices);
            if (id == 1)
                answer += Devices("output", audioOutputs);
            answer += "</device-list>";
        }
        answer += "</media>";
        if (output)
            output->SetDoc(answer.c_str());
        return results.count(id) ? results[id] : 0;
    }

    // Writes one part of a device list, with count in step with its device children: 2 gives dev0
    // and dev1, 0 gives an empty element with count 0.
    static std::string Devices(const char* part, int count)
    {
        std::string text = std::string("<") + part + " count=\"" + std::to_string(count) + "\">";
        for (int i = 0; i < count; ++i)
            text += "<device name=\"dev" + std::to_string(i) + "\"/>";
        return text + "</" + part + ">";
    }

    // The ids of the commands sent since the last call, without the device queries.
    std::vector<int> Sent()
    {
        // The device queries 1 and 2 are side effects of checks and starts, so they are filtered
        // out to leave the commands a test is about. The record of calls is cleared too, which is
        // why some tests call this just to start afresh.
        std::vector<int> ids;
        for (const auto& call : host.CallsOf("ExecuteCommand")) {
            if (call.id != 1 && call.id != 2)
                ids.push_back(call.id);
        }
        host.ClearCalls();
        return ids;
    }

    // Hands out the collected lines and leaves the list empty, so every call covers the time since
    // the last one. Tests also call it without using the result, to drop lines they do not check.
    std::vector<std::string> Signals()
    {
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }

    // Injects an avdeck notification and waits until the manager has handled it and everything
    // injected before it (the bus keeps the order): a play-progress report is injected behind it as
    // a marker and its signal taken off again.
    std::vector<std::string> Notify(int notifyId, const std::string& document)
    {
        // Lines that were collected before this call and not taken off come back with the result,
        // so tests empty the list first. The checks are EXPECT because the fatal ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_EQ(host.Inject(MEDIA_AVDECK_ID, notifyId, document), 1);
        // The marker names just a file, so its line ends in three values of -1. Its arrival also
        // proves the negative case: a report that leads to no signal gives an empty list here and
        // not a time-out.
        host.Inject(MEDIA_AVDECK_ID, 4106, "<media><file>marker</file></media>");
        EXPECT_TRUE(mireltest::WaitFor(
            [this] { return !seen.empty() && seen.back().rfind("progress marker", 0) == 0; }));
        std::vector<std::string> out = Signals();
        out.pop_back();
        return out;
    }

    compframe::ScriptHost host;
    std::unique_ptr<MediaManager> manager;
    std::vector<std::string> seen;
    // The three counts feed the answers to commands 1 and 2. Each starts at one, so no check fails
    // for want of a device unless a test sets a count to 0.
    int audioInputs = 1;
    int audioOutputs = 1;
    int videoDevices = 1;
    // Host results by command id; a missing id counts as 0.
    std::map<int, int> results;
    // The ret answers by command id, kept as text so that a test can also send one that is not a
    // number.
    std::map<int, std::string> rets;
};

using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

TEST_F(MediaManagerTest, CommandDocumentsAreWrittenAsAvdeckReadsThem)
{
    // Each row pairs a call on the manager with the command id and the complete input document it
    // must lead to, an empty text where the command takes no input.
    struct Case
    {
        const char* name;
        std::function<void()> run;
        int command;
        std::string input;
    };
    // The path has non-ASCII characters and a space. It must arrive in the document as the same
    // UTF-8 bytes, which the audio record, sound and snapshot rows check.
    const std::string path = "/home/u/\xE8\xAF\xAD\xE9\x9F\xB3 1.amr";
    const QString qpath = QString::fromUtf8(path.c_str());
    const Case cases[] = {
        {"audio recording", [&] { manager->MediaRecordStart(2, qpath, 0, 0, 0, 0, 0); }, 11,
         "<media>\r\n<audio>\r\n<codec>amr</codec>\r\n<sample-rate>8000</sample-rate>\r\n</audio>\r\n<file>" +
             path + "</file>\r\n</media>\r\n"},
        {"video recording: always 320 x 240",
         [&] { manager->MediaRecordStart(3, "/v.mp4", 77, 4, 5, 640, 480); }, 11,
         "<media>\r\n<audio>\r\n<device-id>0</device-id>\r\n<codec>aac</codec>\r\n<sample-rate>8000</"
         "sample-rate>\r\n"
         "</audio>\r\n<video>\r\n<device-id>0</device-id>\r\n<codec>h264</codec>\r\n<max-frame-rate>10</"
         "max-frame-rate>"
         "\r\n<bit-rate>20480</bit-rate>\r\n<hwnd>77</hwnd>\r\n<offset-x>4</offset-x>\r\n<offset-y>5</"
         "offset-y>\r\n"
         "<width>320</width>\r\n<height>240</height>\r\n</video>\r\n<file>/v.mp4</file>\r\n</media>\r\n"},
        {"video preview: always 320 x 240", [&] { manager->PreviewStart(3, 9, 1, 2, 640, 480); }, 6,
         "<media>\r\n<hwnd>9</hwnd>\r\n<offset-x>1</offset-x>\r\n<offset-y>2</offset-y>\r\n<width>320</"
         "width>\r\n"
         "<height>240</height>\r\n</media>\r\n"},
        {"sound only", [&] { manager->PlayMediaStart(2, qpath, 0, 1, 2, 3, 4); }, 16,
         "<media>\r\n<file>" + path + "</file>\r\n<volume>100</volume>\r\n</media>\r\n"},
        {"video into a window with the caller's geometry",
         [&] { manager->PlayMediaStart(3, "/v.mp4", 1, 10, 20, 640, 480); }, 16,
         "<media>\r\n<file>/v.mp4</file>\r\n<video>\r\n<hwnd>1</hwnd>\r\n<offset-x>10</offset-x>\r\n"
         "<offset-y>20</offset-y>\r\n<width>640</width>\r\n<height>480</height>\r\n</video>\r\n</media>\r\n"},
        {"snapshot", [&] { manager->VideoSnapShoot(qpath); }, 26,
         "<media>\r\n<file>" + path + "</file>\r\n</media>\r\n"},
        {"pause", [&] { manager->PlayMediaPause(); }, 17, ""},
        {"resume", [&] { manager->PlayMediaRestore(); }, 18, ""},
        {"play stop", [&] { manager->PlayMediaStop(); }, 19, ""},
        {"settings", [&] { manager->VideoSystemAdvancedSetting(); }, 3, ""},
    };
    for (const Case& c : cases) {
        // Clears the calls of the previous row and of the two stops after it, so a row that sends
        // nothing is caught by the ASSERT and cannot pass on an old command.
        host.ClearCalls();
        c.run();
        const auto calls = host.CallsOf("ExecuteCommand");
        ASSERT_FALSE(calls.empty()) << c.name;
        // The last call is the one that counts, since device queries may have been sent before it.
        EXPECT_EQ(calls.back().name, MEDIA_AVDECK_ID) << c.name;
        EXPECT_EQ(calls.back().id, c.command) << c.name;
        EXPECT_EQ(calls.back().input, c.input) << c.name;
        // A running recording or preview refuses a second start, so both are ended before the next
        // row. Playback needs no such step, because a new start replaces it.
        manager->MediaRecordStop();
        manager->PreviewStop();
    }
}

TEST_F(MediaManagerTest, DeviceQueriesReadTheCountsAndNames)
{
    // Different counts for input and output show that the two parts of the answer are not mixed
    // up: two names on one side and none on the other.
    audioInputs = 2;
    audioOutputs = 0;
    int in = 0;
    int out = 0;
    QStringList inNames;
    QStringList outNames;
    EXPECT_EQ(manager->GetAudioCaps(in, out, inNames, outNames), 0);
    EXPECT_EQ(in, 2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(inNames, QStringList({"dev0", "dev1"}));
    EXPECT_TRUE(outNames.isEmpty());
    EXPECT_TRUE(manager->HasAudioInputDevice());
    EXPECT_FALSE(manager->HasAudioOutputDevice());

    int count = 0;
    QStringList names;
    EXPECT_EQ(manager->GetVideoCaps(count, names), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names, QStringList({"dev0"}));

    // Unreadable answers: -1 and the counts -1.
    struct Answer
    {
        const char* text;
        int result;
        int in;
        int out;
    };
    // The first four rows fail as a whole: ret not 0, ret missing, a wrong root element, no device
    // list. The last row is readable, but its input count is not a number and becomes 0, and its
    // output part lies before the input part and is not found, which gives -1.
    const Answer answers[] = {
        {"<media><ret>1</ret><device-list><input count=\"1\"/></device-list></media>", -1, -1, -1},
        {"<media><device-list><input count=\"1\"/></device-list></media>", -1, -1, -1},
        {"<other><ret>0</ret></other>", -1, -1, -1},
        {"<media><ret>0</ret></media>", -1, -1, -1},
        // The output part is looked for after the input part; a name in UTF-8.
        {"<media><ret>0</ret><device-list><output count=\"3\"/><input count=\"x\">"
         "<device name=\"\xE9\xBA\xA6\"/></input></device-list></media>",
         0, 0, -1},
    };
    for (const Answer& a : answers) {
        // From here on command 1 gets this fixed text in place of the fixture's handler, and the
        // last one stays in force after the loop.
        host.SetCommandAnswer(MEDIA_AVDECK_ID, 1, 0, a.text);
        in = out = 5;
        // Emptied before each query so that the check after the loop sees just the names of the
        // last answer.
        inNames.clear();
        EXPECT_EQ(manager->GetAudioCaps(in, out, inNames, outNames), a.result) << a.text;
        EXPECT_EQ(in, a.in) << a.text;
        EXPECT_EQ(out, a.out) << a.text;
    }
    // The names are taken from the device elements, not from the count: one name is read although
    // the count came out as 0.
    EXPECT_EQ(inNames, QStringList({QStringLiteral("麦")}));
    // This asks again, gets the same last answer and goes by the count 0, regardless of the name
    // that was listed.
    EXPECT_FALSE(manager->HasAudioInputDevice());
}

TEST_F(MediaManagerTest, ConflictChecksNameWhatIsInTheWay)
{
    // A row brings the manager into a state, runs one of the four checks and compares both
    // results. Permission and code are separate: playing while audio already plays is allowed and
    // still gives code 1, so callers must not take a code other than 0 for a refusal.
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        int check;  // 0 play, 1 video play, 2 audio record, 3 video record
        int hwnd;
        bool allowed;
        // As the rows pair them: 0 nothing, 1 audio playing, 2 video playing, 3 audio recording, 4
        // video recording, 5 no input device, 6 no output device, 7 no video device, 9 preview.
        int code;
    };
    // The window numbers set here give the hwnd column its meaning: video plays in 40, video is
    // recorded in 30 and the preview is in 20. Asking with one of these tests the same window,
    // with 31 or 50 another one.
    auto playAudio = [this] { manager->PlayMediaStart(2, "/a.amr", 0, 0, 0, 0, 0); };
    auto playVideo = [this] { manager->PlayMediaStart(3, "/v.mp4", 40, 0, 0, 0, 0); };
    auto recordAudio = [this] { manager->MediaRecordStart(2, "/r.amr", 0, 0, 0, 0, 0); };
    auto recordVideo = [this] { manager->MediaRecordStart(3, "/r.mp4", 30, 0, 0, 0, 0); };
    auto previewVideo = [this] { manager->PreviewStart(3, 20, 0, 0, 0, 0); };
    auto none = [] {};
    const Case cases[] = {
        {"play: nothing", none, 0, 0, true, 0},
        {"play: no output device", [this] { audioOutputs = 0; }, 0, 0, false, 6},
        {"play: audio playing", playAudio, 0, 0, true, 1},
        {"play: video playing", playVideo, 0, 0, true, 2},
        {"video play: nothing", none, 1, 30, true, 0},
        {"video play: recording into the window", recordVideo, 1, 30, false, 4},
        {"video play: recording into another window", recordVideo, 1, 31, true, 0},
        {"video play: preview in the window", previewVideo, 1, 20, false, 9},
        {"video play: audio playing", playAudio, 1, 20, true, 1},
        {"video play: video playing", playVideo, 1, 20, true, 2},
        {"audio record: nothing", none, 2, 0, true, 0},
        {"audio record: no input device", [this] { audioInputs = 0; }, 2, 0, false, 5},
        {"audio record: video preview", previewVideo, 2, 0, false, 9},
        {"audio record: video recording", recordVideo, 2, 0, false, 4},
        {"audio record: audio recording", recordAudio, 2, 0, false, 3},
        {"audio record: something playing", playVideo, 2, 0, true, 0},
        {"video record: nothing", none, 3, 50, true, 0},
        {"video record: no video device", [this] { videoDevices = 0; }, 3, 50, false, 7},
        {"video record: preview in the same window", previewVideo, 3, 20, false, 9},
        {"video record: preview in another window", previewVideo, 3, 50, true, 9},
        {"video record: preview elsewhere, the play window",
         [&] {
             // A preview in 20 alone would allow recording into 50. Here the window asked for is
             // the one in which video plays, and that turns the answer into a refusal. The code is
             // 9 and not 2, so the preview is reported ahead of the playback.
             playVideo();
             previewVideo();
         },
         3, 40, false, 9},
        {"video record: video recording", recordVideo, 3, 50, false, 4},
        {"video record: audio recording", recordAudio, 3, 50, false, 3},
        {"video record: video playing", playVideo, 3, 50, false, 2},
        {"video record: audio playing", playAudio, 3, 50, true, 0},
    };
    for (const Case& c : cases) {
        // State such as a running preview would carry over into the next row, so each gets a new
        // manager. The new one is constructed before the old one is destroyed, so for a moment
        // both exist.
        manager.reset(new MediaManager);
        // Must come before the setup, since some setups take a device away.
        audioInputs = audioOutputs = videoDevices = 1;
        c.setup();
        // No row expects -5, so a check that returns without writing the code fails. The
        // permission starts as false in the same spirit.
        int code = -5;
        bool allowed = false;
        switch (c.check) {
            case 0:
                allowed = manager->CheckPlayConflict(code);
                break;
            case 1:
                allowed = manager->CheckVideoPlayConflict(c.hwnd, code);
                break;
            case 2:
                allowed = manager->CheckAudioRecordConflict(code);
                break;
            default:
                allowed = manager->CheckVideoRecordConflict(c.hwnd, code);
                break;
        }
        EXPECT_EQ(allowed, c.allowed) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_F(MediaManagerTest, RecordingRunsFromStartToStopOrToItsFinishReport)
{
    QString file;
    // Stopping when nothing is recorded counts as success and sends no command.
    EXPECT_EQ(manager->MediaRecordStop(), 0);
    EXPECT_EQ(Sent(), Ids());
    // 5 is neither audio (2) nor video (3), and the start is refused before anything reaches
    // avdeck.
    EXPECT_EQ(manager->MediaRecordStart(5, "/x", 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(Sent(), Ids());

    // The host's own failure is passed on as the return value, without a recording or a signal.
    results[11] = 7;
    EXPECT_EQ(manager->MediaRecordStart(2, "/a.amr", 0, 0, 0, 0, 0), 7);
    EXPECT_FALSE(manager->IsRecording());
    results[11] = 0;
    // A start avdeck refuses in its answer (a file it cannot create: 1502) is no recording either.
    rets[11] = "1502";
    EXPECT_EQ(manager->MediaRecordStart(2, "/a.amr", 0, 0, 0, 0, 0), 1502);
    EXPECT_FALSE(manager->IsRecording());
    // A ret that is not a number cannot be passed on, so the start gives -1.
    rets[11] = "x";
    EXPECT_EQ(manager->MediaRecordStart(3, "/a.mp4", 5, 0, 0, 0, 0), -1);
    EXPECT_FALSE(manager->IsRecording());
    EXPECT_EQ(Signals(), Strings());
    rets.erase(11);
    EXPECT_EQ(manager->MediaRecordStart(2, "/a.amr", 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(manager->IsRecording());
    EXPECT_TRUE(manager->GetRecordingAudioFile(file));
    EXPECT_EQ(file, "/a.amr");
    EXPECT_FALSE(manager->GetRecordingVideoFile(file));
    // The file of the earlier successful query is cleared when the asked type does not fit, so the
    // argument must not be used to keep a previous value.
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(Signals(), Strings({"event 4 2 /a.amr"}));

    // A second start sends nothing and leaves the first recording going.
    Sent();
    EXPECT_EQ(manager->MediaRecordStart(3, "/b.mp4", 5, 0, 0, 0, 0), -1);
    EXPECT_EQ(Sent(), Ids());
    EXPECT_TRUE(manager->GetRecordingAudioFile(file));

    // A stop that fails keeps the recording, so that it can be tried again. It sends no signal
    // either: the list taken after the second stop has a single event 5.
    results[12] = 3;
    EXPECT_EQ(manager->MediaRecordStop(), 3);
    EXPECT_TRUE(manager->IsRecording());
    results[12] = 0;
    EXPECT_EQ(manager->MediaRecordStop(), 0);
    EXPECT_FALSE(manager->IsRecording());
    EXPECT_FALSE(manager->GetRecordingAudioFile(file));
    EXPECT_EQ(Signals(), Strings({"event 5 2 /a.amr"}));

    // The finish report of another file keeps the recording; that of the record file ends it.
    manager->MediaRecordStart(3, "/v.mp4", 8, 0, 0, 0, 0);
    Signals();
    // avdeck numbers the types differently: its 2 arrives as 3, video. The report is passed on as
    // a signal even though the file is not the one being recorded.
    EXPECT_EQ(Notify(4102, "<media><file>/other.mp4</file><type>2</type><time>12</time></media>"),
              Strings({"record finished /other.mp4 3 12"}));
    EXPECT_TRUE(manager->IsRecording());
    int code = 0;
    // The recording into window 8 still runs, so playing there is refused.
    EXPECT_FALSE(manager->CheckVideoPlayConflict(8, code));
    // An empty time becomes -1. This path ends the recording with the finished signal alone,
    // without the event 5 that a stop by the caller gives.
    EXPECT_EQ(Notify(4102, "<media><file>/v.mp4</file><type>2</type><time></time></media>"),
              Strings({"record finished /v.mp4 3 -1"}));
    EXPECT_FALSE(manager->IsRecording());
    // The window is given up together with the recording, so video may play in it again.
    EXPECT_TRUE(manager->CheckVideoPlayConflict(8, code));
}

TEST_F(MediaManagerTest, PlaybackRunsFromStartToStopOrToItsFinishReport)
{
    results[16] = 4;
    EXPECT_EQ(manager->PlayMediaStart(2, "/a.amr", 0, 0, 0, 0, 0), 4);
    EXPECT_EQ(Signals(), Strings());
    results[16] = 0;
    // A file no player of avdeck takes (1504) does not play.
    rets[16] = "1504";
    EXPECT_EQ(manager->PlayMediaStart(2, "/a.dat", 0, 0, 0, 0, 0), 1504);
    EXPECT_EQ(Signals(), Strings());
    rets.erase(16);
    EXPECT_EQ(manager->PlayMediaStart(2, "/Music/A.amr", 0, 0, 0, 0, 0), 0);
    // Paths are compared without regard to case, so a caller may ask with another spelling of the
    // same name.
    EXPECT_TRUE(manager->IsPlayingAudioFile("/music/a.AMR"));
    // The file matches but the type does not: audio that is playing is not reported as a video.
    EXPECT_FALSE(manager->IsPlayingVideoFile("/Music/A.amr"));
    QString file;
    EXPECT_TRUE(manager->GetPlayingAudioFile(file));
    EXPECT_FALSE(manager->GetPlayingVideoFile(file));
    EXPECT_TRUE(file.isEmpty());

    EXPECT_EQ(manager->PlayMediaPause(), 0);
    EXPECT_EQ(manager->PlayMediaRestore(), 0);
    // A pause that fails gives no signal, so the list below has one event each for start (0),
    // pause (1) and resume (2).
    results[17] = 2;
    EXPECT_EQ(manager->PlayMediaPause(), 2);
    EXPECT_EQ(Signals(),
              Strings({"event 0 2 /Music/A.amr", "event 1 2 /Music/A.amr", "event 2 2 /Music/A.amr"}));

    // A second start replaces file, type and window.
    EXPECT_EQ(manager->PlayMediaStart(3, "/v.mp4", 12, 0, 0, 0, 0), 0);
    int type = 0;
    EXPECT_TRUE(manager->GetPlayingInfo(type, file));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(file, "/v.mp4");
    // The second start moved the playback into window 12, and a preview may not use the window in
    // which video plays.
    EXPECT_EQ(manager->PreviewStart(3, 12, 0, 0, 0, 0), -1);
    Signals();

    // As with recording, a failed stop leaves the playback in place, and it is still found by its
    // file.
    results[19] = 1;
    EXPECT_EQ(manager->PlayMediaStop(), 1);
    EXPECT_TRUE(manager->IsPlayingVideoFile("/v.mp4"));
    results[19] = 0;
    EXPECT_EQ(manager->PlayMediaStop(), 0);
    EXPECT_FALSE(manager->GetPlayingInfo(type, file));
    // With nothing playing the type is reset to 0, not left at the 3 from the query before.
    EXPECT_EQ(type, 0);
    // Stopping again still runs the command and reports an empty stop.
    EXPECT_EQ(manager->PlayMediaStop(), 0);
    EXPECT_EQ(Sent().back(), 19);
    // Two lines for three stops: the failed one is silent, the second carries the file, and the
    // third, with nothing left to stop, has type 0 and an empty path.
    EXPECT_EQ(Signals(), Strings({"event 3 3 /v.mp4", "event 3 0 "}));

    // Finish reports: another file keeps the playback and carries the report's type; the play
    // file ends it with the play type.
    manager->PlayMediaStart(3, "/v.mp4", 12, 0, 0, 0, 0);
    Signals();
    // The report's type 1 is audio for avdeck and arrives as 2.
    EXPECT_EQ(Notify(4107, "<media><file>/other.amr</file><type>1</type></media>"),
              Strings({"event 3 2 /other.amr"}));
    EXPECT_TRUE(manager->IsPlayingVideoFile("/v.mp4"));
    // The report says audio, yet the signal carries 3, the type the playback was started with.
    // That stored type wins when the report is about the file being played.
    EXPECT_EQ(Notify(4107, "<media><file>/v.mp4</file><type>1</type></media>"),
              Strings({"event 3 3 /v.mp4"}));
    EXPECT_FALSE(manager->GetPlayingInfo(type, file));
    // After the finish report window 12 is free, and the preview that was refused above now
    // starts.
    EXPECT_EQ(manager->PreviewStart(3, 12, 0, 0, 0, 0), 0);
}

TEST_F(MediaManagerTest, PreviewStartsOnlyWhereItMayAndStopsWhenAsked)
{
    // Video in window 12 is set up so that one of the refusals below can be about the play window.
    // Its signal and command are then dropped.
    manager->PlayMediaStart(3, "/v.mp4", 12, 0, 0, 0, 0);
    Signals();
    Sent();
    videoDevices = 0;
    // Four refusals follow, each with one thing wrong: no video device, window 0, the play window,
    // and type 4. None reaches avdeck, as the command list further down holds just the 8 of the
    // audio attempt.
    EXPECT_EQ(manager->PreviewStart(3, 20, 0, 0, 0, 0), -1);
    videoDevices = 1;
    EXPECT_EQ(manager->PreviewStart(3, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(manager->PreviewStart(3, 12, 0, 0, 0, 0), -1);
    EXPECT_EQ(manager->PreviewStart(4, 20, 0, 0, 0, 0), -1);
    // avdeck has no audio preview: the command fails and nothing changes.
    EXPECT_EQ(manager->PreviewStart(2, 20, 0, 0, 0, 0), -1);
    EXPECT_EQ(Sent(), Ids({8}));
    EXPECT_FALSE(manager->IsPreviewing());
    EXPECT_EQ(manager->GetPreviewWindow(), -1);
    // Here a refusal in avdeck's answer becomes -1, whereas starting a recording or a playback
    // returns the ret value itself, such as 1502.
    rets[6] = "1";
    EXPECT_EQ(manager->PreviewStart(3, 20, 0, 0, 0, 0), -1);
    EXPECT_FALSE(manager->IsPreviewing());
    rets[6] = "0";

    EXPECT_EQ(manager->PreviewStart(3, 20, 0, 0, 0, 0), 0);
    // A second preview is refused even for another window and leaves the first in window 20.
    EXPECT_EQ(manager->PreviewStart(3, 21, 0, 0, 0, 0), -1);
    int type = 0;
    int hwnd = 0;
    EXPECT_TRUE(manager->GetPreviewInfo(type, hwnd));
    // Puts both values into one number: type 3 times 100 plus window 20.
    EXPECT_EQ(type * 100 + hwnd, 320);
    EXPECT_EQ(Signals(), Strings({"event 6 3 20"}));

    // Time-outs keep the preview; the first picture of a video preview is reported.
    EXPECT_EQ(Notify(4096,
                     "<media><type>2</type><level>0</level><first-capture>2</first-capture>"
                     "<time-out>1</time-out></media>"),
              Strings());
    // The same capture value in a report of type 1, audio, gives no signal.
    EXPECT_EQ(Notify(4096, "<media><type>1</type><first-capture>2</first-capture></media>"), Strings());
    EXPECT_EQ(Notify(4096, "<media><type>2</type><level></level><first-capture>2</first-capture></media>"),
              Strings({"event 7 3 20"}));
    EXPECT_TRUE(manager->IsPreviewing());

    // The return value hides this failure: PreviewStop() gives 0 although the command failed.
    // Whether the preview has ended must be asked with IsPreviewing().
    results[7] = 1;
    EXPECT_EQ(manager->PreviewStop(), 0);
    EXPECT_TRUE(manager->IsPreviewing());
    results[7] = 0;
    // Leaves out the commands so far, so that the list below covers the working stop and the
    // repeated one. It holds a single 7, because the repeated stop finds no preview and sends
    // nothing.
    Sent();
    EXPECT_EQ(manager->PreviewStop(), 0);
    EXPECT_FALSE(manager->IsPreviewing());
    EXPECT_EQ(manager->GetPreviewWindow(), -1);
    EXPECT_FALSE(manager->GetPreviewInfo(type, hwnd));
    EXPECT_EQ(manager->PreviewStop(), 0);
    EXPECT_EQ(Sent(), Ids({7}));
    // The failed stop is not signalled, so there is one event 8. It carries the type and window of
    // the preview that has ended.
    EXPECT_EQ(Signals(), Strings({"event 8 3 20"}));
}

TEST_F(MediaManagerTest, ProgressAndRecordStatusReportsBecomeSignals)
{
    EXPECT_EQ(Notify(4106,
                     "<media><file>a.amr</file><progress>5</progress><total>30</total><level>7</level>"
                     "<type>1</type></media>"),
              Strings({"progress a.amr 5 30 7"}));
    // avdeck's progress carries no level; missing values arrive as -1.
    EXPECT_EQ(Notify(4106, "<media><file>b.amr</file><progress>5</progress></media>"),
              Strings({"progress b.amr 5 -1 -1"}));
    // Even an unreadable report gives a signal, with an empty file name, hence the two spaces, and
    // -1 for every number. Receivers must be ready for that.
    EXPECT_EQ(Notify(4106, "not a document"), Strings({"progress  -1 -1 -1"}));

    // One report can give more than one status. With time-start 0 there is a single signal; with
    // 1500 a second one, status 1, follows the one for the capture. A report with neither element
    // gives none.
    EXPECT_EQ(Notify(4101,
                     "<media><file>r.amr</file><type>1</type><first-capture>1</first-capture>"
                     "<time-start>0</time-start></media>"),
              Strings({"record status 2 r.amr"}));
    EXPECT_EQ(Notify(4101,
                     "<media><file>r.amr</file><type>1</type><first-capture>2</first-capture>"
                     "<time-start>1500</time-start></media>"),
              Strings({"record status 3 r.amr", "record status 1 r.amr"}));
    EXPECT_EQ(Notify(4101, "<media><file>r.amr</file></media>"), Strings());
}

TEST_F(MediaManagerTest, LockingReportsOnlyChanges)
{
    // A new manager is already unlocked, so this first call changes nothing and sends nothing.
    manager->SetMediaUnlocked(true);
    EXPECT_FALSE(manager->IsMediaLocked());
    manager->SetMediaUnlocked(false);
    manager->SetMediaUnlocked(false);
    EXPECT_TRUE(manager->IsMediaLocked());
    manager->SetMediaUnlocked(true);
    manager->SetMediaUnlocked(true);
    EXPECT_FALSE(manager->IsMediaLocked());
    // Four of the six calls, the first included, do not both change the state and signal; the two
    // that do give event 9 for locking and 10 for unlocking. Both carry type 10 and an empty path,
    // which leaves a space at the end of the line.
    EXPECT_EQ(Signals(), Strings({"event 9 10 ", "event 10 10 "}));
}

// A window as the manager sees it: it counts the requests to close and makes the state kept in the
// base class readable for the checks.
class Window : public MediaObserver
{
public:
    void CloseAudioOrVedioOrVoIP() override { ++closed; }
    int State() const { return m_iState; }
    int closed = 0;
};

TEST_F(MediaManagerTest, WindowsClaimTheDevicesExceptTheCallWindow)
{
    Window audio;
    Window call;
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), nullptr);
    manager->SetAuVedioOrVoIPDlg(&audio, 1);
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), &audio);
    EXPECT_EQ(audio.State(), 1);
    // A state of 7 is set first so that it can be seen whether the claim below writes to the
    // window.
    call.setState(7);
    // Kind 3 is ignored altogether: the audio window keeps its claim and the new window keeps its
    // state. With kind 2 the same window takes over, and its state becomes the kind.
    manager->SetAuVedioOrVoIPDlg(&call, 3);
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), &audio);
    EXPECT_EQ(call.State(), 7);
    manager->SetAuVedioOrVoIPDlg(&call, 2);
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), &call);
    EXPECT_EQ(call.State(), 2);
    manager->SetAuVedioOrVoIPDlg(nullptr, 0);
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), nullptr);
    // Replacing or clearing the claim does not close the window that held it; a caller that wants
    // it closed has to do that separately.
    EXPECT_EQ(audio.closed + call.closed, 0);
}

TEST_F(MediaManagerTest, ADestroyedWindowIsNoLongerTheMediaWindow)
{
    // Declared outside both blocks so that it outlives the windows in them.
    Window kept;
    {
        Window recording;
        manager->SetAuVedioOrVoIPDlg(&kept, 1);
        manager->SetAuVedioOrVoIPDlg(&recording, 1);  // the second replaces the first
        EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), &recording);
    }
    // The end of the current window clears the claim. It does not fall back to the window that was
    // replaced, although that one still exists.
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), nullptr);
    manager->SetAuVedioOrVoIPDlg(&kept, 2);
    {
        Window other;  // another window's end leaves the current one
    }
    EXPECT_EQ(manager->GetAuVedioOrVoIPDlg(), &kept);
}

TEST_F(MediaManagerTest, NotificationsAreSubscribedOnAvdeck)
{
    for (int id : {4106, 4107, 4101, 4102, 4096})
        EXPECT_TRUE(host.IsSubscribed(MEDIA_AVDECK_ID, id)) << id;
    EXPECT_FALSE(host.IsSubscribed(MEDIA_AVDECK_ID, 4111));
    // Repeated calls must give the same object. It is separate from the manager that the fixture
    // creates for itself.
    EXPECT_EQ(MediaManager::GetInstance(), MediaManager::GetInstance());
}

}  // namespace
