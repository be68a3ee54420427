// libavdeck.so through the project's host with the null audio device and no camera: its
// information record, the command documents' checks, and the answers of activities that cannot
// start (no camera, a missing file, a format no recorder or player takes).
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// SetUp checks that loading the component yields exactly this text. The comparison is
// case-sensitive, so the mixed-case hex digits matter.
const char kAvdeck[] = "{63A0A594-2554-5ac0-22EA-1B6945B7139C}";

// Lets expected answers be written on one line. Only CR and LF go: "<a>\r\n<b/>" becomes
// "<a><b/>", while indentation would stay and fail a comparison.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// Guards g_snapshots, which OnSnapshot fills and the tests read.
std::mutex g_lock;
// Lives as long as the process and is not cleared between tests, so each emptiness check also
// covers tests run earlier in the same process.
std::vector<std::string> g_snapshots;

int OnSnapshot(const char*, int, CXML* document)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_snapshots.push_back(Flat(document->GetDoc()));
    return 0;
}

class AvdeckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables are set before the frame starts and the component loads, and the final 1
        // replaces values already in the environment.
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        setenv("MIREL_VIDEO_DEVICE", "none", 1);
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("avdeck.dll", 0, identifier), 0);
        ASSERT_STREQ(identifier, kAvdeck);
        XSSubNotify(kAvdeck, 4111, &OnSnapshot);
    }
    void TearDown() override
    {
        // The frame goes down first, so the device settings stay in place until shutdown is over.
        XSUninitializeFrame();
        unsetenv("MIREL_AUDIO_DEVICE");
        unsetenv("MIREL_VIDEO_DEVICE");
    }
};

TEST_F(AvdeckTest, CommandAnswers)
{
    // Rows run top to bottom against one loaded component, so state left by one command carries
    // into the next.
    const struct
    {
        int id;
        const char* input;  // null: no document
        // The call's own result, separate from the ret inside the answer: command 11 without a
        // document gives rc 0 and ret 1001, while command 8 gives rc -1 and no answer.
        int rc;
        const char* answer;
    } cases[] = {
        {1, nullptr, 0,
         "<media><ret>0</ret><device-list><input count=\"1\"><device name=\"Null input\"/></input>"
         "<output count=\"1\"><device name=\"Null output\"/></output></device-list></media>"},
        {2, nullptr, 0,
         "<media><ret>0</ret><device-list><input count=\"0\"/><output count=\"0\"/></device-list></media>"},
        {3, nullptr, 0, ""},
        {12, nullptr, 0, ""},
        {17, nullptr, 0, ""},
        {7, nullptr, 0, "<media><ret>0</ret></media>"},
        {19, nullptr, 0, "<media><ret>0</ret></media>"},
        {8, nullptr, -1, ""},
        {9, nullptr, -1, ""},
        {11, nullptr, 0, "<media><ret>1001</ret></media>"},
        {11, "<other/>", 0, "<media><ret>1002</ret></media>"},
        {11, "<media><audio><codec>amr</codec></audio></media>", 0, "<media><ret>1002</ret></media>"},
        {11, "<media><file>/nonexistent-avdeck/a.xyz</file></media>", 0, "<media><ret>1504</ret></media>"},
        {11, "<media><file>/nonexistent-avdeck/a.mp4</file><video><codec>h264</codec></video></media>", 0,
         "<media><ret>1520</ret></media>"},
        {12, nullptr, 0, ""},
        {16, "<media><file>/tmp/a.mp4</file><video><width>1</width></video></media>", 0,
         "<media><ret>1002</ret></media>"},
        {16, "<media><file>/nonexistent-avdeck/a.pcm</file><volume/></media>", 0,
         "<media><ret>1502</ret></media>"},
        {16, "<media><file>/nonexistent-avdeck/a.wav</file><volume/></media>", 0,
         "<media><ret>1504</ret></media>"},
        {6, "<media><device-id>0</device-id></media>", 0, "<media><ret>1002</ret></media>"},
        {6, "<media><hwnd>42</hwnd></media>", 0, "<media><ret>1520</ret></media>"},
        {20, nullptr, 0, "<media><ret>1001</ret></media>"},
        {20, "<media><seek>abc</seek></media>", 0, "<media><ret>0</ret></media>"},
        {20, "<media/>", 0, "<media><ret>1001</ret></media>"},
        {26, nullptr, 0, "<media><ret>1001</ret></media>"},
        {26, "<snap/>", 0, "<media><ret>1002</ret></media>"},
        {26, "<media><file></file></media>", 0, "<media><ret>1502</ret></media>"},
    };
    for (const auto& c : cases) {
        // Built for every row but passed only when the row has text, so a null row tests a null
        // pointer, not an empty document.
        CXML input(c.input ? c.input : "");
        CXML output;
        EXPECT_EQ(XSExecuteCommand(kAvdeck, c.id, c.input ? &input : nullptr, &output), c.rc) << c.id;
        EXPECT_EQ(Flat(output.GetDoc()), c.answer) << c.id << " " << (c.input ? c.input : "(none)");
    }
    // Taken only after the commands have returned; OnSnapshot locks the same non-recursive mutex,
    // so holding it across a command that notifies on this thread would deadlock.
    std::lock_guard<std::mutex> guard(g_lock);
    EXPECT_TRUE(g_snapshots.empty());
}

TEST_F(AvdeckTest, SnapshotWithNothingRunningReportsNothing)
{
    CXML input("<media><file>/tmp/shot.bmp</file></media>");
    CXML output;
    EXPECT_EQ(XSExecuteCommand(kAvdeck, 26, &input, &output), 0);
    // Here ret 0 means only that the request was accepted, as the empty list below shows.
    EXPECT_EQ(Flat(output.GetDoc()), "<media><ret>0</ret></media>");
    std::lock_guard<std::mutex> guard(g_lock);
    EXPECT_TRUE(g_snapshots.empty());
}

}  // namespace
