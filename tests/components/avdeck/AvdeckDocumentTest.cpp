// The command object in process: which documents reach the session controller's operations as
// which records, what each command answers, and the notification documents.
#include "components/avdeck/MediaProcess.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace AVDECK;

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// Stands where the controller will: keeps what each signal carried and writes a chosen outcome.
struct Controller : sigslot::has_slots
{
    explicit Controller(CMediaProcess& p)
    {
        p.SignalAudioCaps.connect(this, &Controller::OnCaps);
        p.SignalVideoCaps.connect(this, &Controller::OnCaps);
        p.SignalRecord.connect(this, &Controller::OnRecord);
        p.SignalPlay.connect(this, &Controller::OnPlay);
        p.SignalVideoPreview.connect(this, &Controller::OnPreview);
        p.SignalRecordStop.connect(this, &Controller::OnRecordStop);
        p.SignalPlaySeek.connect(this, &Controller::OnSeek);
        p.SignalSnapShoot.connect(this, &Controller::OnSnap);
    }
    void OnCaps(CMediaCapsParam* caps)
    {
        caps->inputs = {{0, "Mic <A>"}, {2, "Line"}};
        calls.push_back("caps");
    }
    void OnRecord(CMediaRecordParam* p)
    {
        record = *p;
        p->result = outcome;
        calls.push_back("record");
    }
    void OnPlay(CMediaPlayParam* p)
    {
        play = *p;
        p->result = outcome;
        calls.push_back("play");
    }
    void OnPreview(CMediaPreviewParam* p)
    {
        preview = *p;
        p->result = outcome;
        calls.push_back("preview");
    }
    void OnRecordStop() { calls.push_back("record-stop"); }
    void OnSeek(uint32_t ms) { calls.push_back("seek " + std::to_string(ms)); }
    void OnSnap(const std::string& path) { calls.push_back("snap " + path); }

    int outcome = 0;
    std::vector<std::string> calls;
    CMediaRecordParam record;
    CMediaPlayParam play;
    CMediaPreviewParam preview;
};

class AvdeckDocumentTest : public ::testing::Test
{
protected:
    // Runs one command; the entry's result, the answer text in `answer`.
    int Run(int id, const char* input, std::string* answer = nullptr)
    {
        CXML in(input ? input : "");
        CXML out;
        const int rc = process.DispatchCommand(id, input ? &in : nullptr, &out);
        if (answer)
            *answer = Flat(out.GetDoc());
        return rc;
    }

    CXmlFactory factory;
    CMediaProcess process{&factory};
    Controller controller{process};
};

TEST_F(AvdeckDocumentTest, AnswersOfEveryCommand)
{
    const struct
    {
        int id;
        const char* input;
        int rc;
        const char* answer;
        const char* call;  // what reached the controller, "" for nothing
    } cases[] = {
        {1, nullptr, 0,
         "<media><ret>0</ret><device-list><input count=\"2\"><device name=\"Mic &lt;A&gt;\"/><device "
         "name=\"Line\"/>"
         "</input><output count=\"0\"/></device-list></media>",
         "caps"},
        {3, nullptr, 0, "", ""},
        {12, nullptr, 0, "", "record-stop"},
        {17, nullptr, 0, "", ""},
        {18, nullptr, 0, "", ""},
        {7, nullptr, 0, "<media><ret>0</ret></media>", ""},
        {19, nullptr, 0, "<media><ret>0</ret></media>", ""},
        {8, nullptr, -1, "", ""},
        {9, nullptr, -1, "", ""},
        {11, nullptr, 0, "<media><ret>1001</ret></media>", ""},
        {11, "<other/>", 0, "<media><ret>1002</ret></media>", ""},
        {11, "<media><file/></media>", 0, "<media><ret>1002</ret></media>", ""},
        {11, "<media><file>a.amr</file></media>", 0, "<media><ret>0</ret></media>", "record"},
        {16, "<media><file>a.mp4</file><video><width>1</width></video></media>", 0,
         "<media><ret>1002</ret></media>", ""},
        {16, "<media><file>a.mp4</file><video><hwnd>7</hwnd></video></media>", 0,
         "<media><ret>0</ret></media>", "play"},
        {6, "<media><device-id>0</device-id></media>", 0, "<media><ret>1002</ret></media>", ""},
        {6, "<media><hwnd>42</hwnd></media>", 0, "<media><ret>0</ret></media>", "preview"},
        {20, nullptr, 0, "<media><ret>1001</ret></media>", ""},
        {20, "<media/>", 0, "<media><ret>1001</ret></media>", ""},
        {20, "<media><seek>abc</seek></media>", 0, "<media><ret>0</ret></media>", "seek 0"},
        {20, "<media><seek>83250</seek></media>", 0, "<media><ret>0</ret></media>", "seek 83250"},
        {26, nullptr, 0, "<media><ret>1001</ret></media>", ""},
        {26, "<snap/>", 0, "<media><ret>1002</ret></media>", ""},
        {26, "<media><file></file></media>", 0, "<media><ret>1502</ret></media>", ""},
        {26, "<media><file>/tmp/s.bmp</file></media>", 0, "<media><ret>0</ret></media>", "snap /tmp/s.bmp"},
        {11, "<media><file>a.amr</file", 0, "<media><ret>1002</ret></media>", ""},  // not well-formed
    };
    for (const auto& c : cases) {
        controller.calls.clear();
        std::string answer;
        EXPECT_EQ(Run(c.id, c.input, &answer), c.rc) << c.id;
        EXPECT_EQ(answer, c.answer) << c.id << " " << (c.input ? c.input : "(none)");
        EXPECT_EQ(controller.calls.empty() ? "" : controller.calls[0], c.call) << c.id;
    }
}

TEST_F(AvdeckDocumentTest, ControllerOutcomeIsTheAnswer)
{
    controller.outcome = 1520;
    std::string answer;
    Run(11, "<media><file>a.mp4</file><video><codec>h264</codec></video></media>", &answer);
    EXPECT_EQ(answer, "<media><ret>1520</ret></media>");
    // No output document: nothing is written, the command still runs.
    CXML in("<media><hwnd>1</hwnd></media>");
    EXPECT_EQ(process.DispatchCommand(6, &in, nullptr), 0);
    EXPECT_EQ(controller.calls.back(), "preview");
}

TEST_F(AvdeckDocumentTest, RecordDocumentFields)
{
    Run(11,
        "<media><time-out>9000</time-out><video><attach-preview>yes</attach-preview><qp>20</qp>"
        "<max-frame-rate>10</max-frame-rate><hwnd>5</hwnd><width>176</width><height>144</height>"
        "<bit-rate>1</bit-rate></video><audio><codec>amr</codec><device-id>3</device-id><sample-rate/></"
        "audio>"
        "<snap-shoot><frames>4</frames><file>s.bmp</file></snap-shoot><file>x.3gp</file><file>y.3gp</file></"
        "media>");
    const CMediaRecordParam& r = controller.record;
    EXPECT_EQ(r.file, "x.3gp");
    EXPECT_EQ(r.audioCodec, "amr");
    EXPECT_EQ(r.audioDeviceId, 3);
    EXPECT_EQ(r.sampleRate, 8000);
    EXPECT_EQ(r.attachPreview, 0);
    EXPECT_EQ(r.qp, 20);
    EXPECT_EQ(r.maxFrameRate, 10);
    EXPECT_EQ(r.hwnd, 5);
    EXPECT_EQ(r.width, 176);
    EXPECT_EQ(r.height, 144);
    EXPECT_EQ(r.snapFrames, 4);
    EXPECT_EQ(r.snapFile, "s.bmp");
    EXPECT_EQ(r.timeout, 9000);

    Run(11, "<media><file>a.mp4</file><video><codec>h264</codec></video></media>");
    EXPECT_EQ(controller.record.attachPreview, 1);
    EXPECT_EQ(controller.record.maxFrameRate, 15);
    EXPECT_EQ(controller.record.qp, 31);
    EXPECT_EQ(controller.record.width, 320);
    EXPECT_EQ(controller.record.height, 240);
    EXPECT_EQ(controller.record.audioCodec, "");
    EXPECT_EQ(controller.record.videoCodec, "h264");
}

TEST_F(AvdeckDocumentTest, NumbersThatSizeOrDriveEncodersAreBroughtIntoRange)
{
    const struct
    {
        const char* video;
        int rate, qp, width, height;
    } cases[] = {
        {"<max-frame-rate>0</max-frame-rate><qp>-4</qp><width>7</width><height>99999</height>", 15, 0, 16,
         1920},
        {"<max-frame-rate>500</max-frame-rate><qp>90</qp><width>321</width><height>abc</height>", 30, 51, 320,
         16},
    };
    for (const auto& c : cases) {
        Run(11, (std::string("<media><file>a.mp4</file><video>") + c.video + "</video></media>").c_str());
        EXPECT_EQ(controller.record.maxFrameRate, c.rate) << c.video;
        EXPECT_EQ(controller.record.qp, c.qp) << c.video;
        EXPECT_EQ(controller.record.width, c.width) << c.video;
        EXPECT_EQ(controller.record.height, c.height) << c.video;
    }
}

TEST_F(AvdeckDocumentTest, PlayAndPreviewDocumentFields)
{
    Run(16, "<media><volume/><file>a.pcm</file></media>");
    EXPECT_EQ(controller.play.volume, 50);
    EXPECT_EQ(controller.play.hwnd, 0);
    Run(16,
        "<media><volume>80</volume><file>v.mp4</file><video><offset-x>3</offset-x><hwnd>9</hwnd>"
        "<width>640</width><height>480</height></video></media>");
    EXPECT_EQ(controller.play.volume, 80);
    EXPECT_EQ(controller.play.hwnd, 9);
    EXPECT_EQ(controller.play.offsetX, 3);
    EXPECT_EQ(controller.play.width, 640);
    EXPECT_EQ(controller.play.height, 480);

    Run(6, "<media><time-out>3000</time-out><device-id>1</device-id><hwnd>4</hwnd></media>");
    EXPECT_EQ(controller.preview.hwnd, 4);
    EXPECT_EQ(controller.preview.deviceId, 1);
    EXPECT_EQ(controller.preview.timeout, 3000);
    EXPECT_EQ(controller.preview.width, 320);
    EXPECT_EQ(controller.preview.height, 240);
}

TEST(AvdeckNotifyDocuments, EachNotification)
{
    const struct
    {
        std::function<void(CXML&)> build;
        const char* text;
    } cases[] = {
        {[](CXML& d) { BuildPreviewStatus(d, 4); },
         "<media><type>2</type><first-capture>2</first-capture></media>"},
        {[](CXML& d) { BuildPreviewStatus(d, 2); }, "<media><type>2</type><time-out>2</time-out></media>"},
        {[](CXML& d) { BuildPreviewStatus(d, 3); }, "<media><type>2</type></media>"},
        {[](CXML& d) { BuildRecordStatus(d, "/r/a.amr", 1, 0, 1); },
         "<media><file>/r/a.amr</file><type>1</type><first-capture>1</first-capture></media>"},
        {[](CXML& d) { BuildRecordStatus(d, "/r/v.mp4", 2, 1, 2); },
         "<media><file>/r/v.mp4</file><type>2</type><first-capture>2</first-capture><time-start>2</"
         "time-start></media>"},
        {[](CXML& d) { BuildRecordStatus(d, "", 0, 2, 2); },
         "<media><type>2</type><time-out>2</time-out></media>"},
        {[](CXML& d) { BuildRecordComplete(d, "/r/a.amr", 3000, 1); },
         "<media><file>/r/a.amr</file><type>1</type><time>3000</time></media>"},
        {[](CXML& d) { BuildPlayProgress(d, "/p.mp4", 250, 5000, 2); },
         "<media><file>/p.mp4</file><type>2</type><progress>250</progress><total>5000</total></media>"},
        {[](CXML& d) { BuildPlayComplete(d, "/p.amr", 1); },
         "<media><file>/p.amr</file><type>1</type></media>"},
        {[](CXML& d) { BuildPlayStatus(d, "/p.mp4", 1540, 2); },
         "<media><file>/p.mp4</file><type>2</type><error>1540</error></media>"},
        {[](CXML& d) { BuildSnapshotResult(d, "/s.bmp", 0); },
         "<media><file>/s.bmp</file><error-code>0</error-code></media>"},
    };
    for (const auto& c : cases) {
        CXML document;
        c.build(document);
        EXPECT_EQ(Flat(document.GetDoc()), c.text);
    }
}

}  // namespace
