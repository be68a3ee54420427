// The binding to the services: start sends chatlink its log folder and subscribes the whole table
// in order, stop removes every subscription; each callback posts its event with its sequence id
// and the document's bytes, on the GUI thread whatever thread fires it.
#include "client/api/XmppApi.h"

#include "client/core/KovPathFunctions.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>

#include <string>
#include <thread>
#include <vector>

using apitest::EventSink;
using apitest::FakeHost;

namespace {

struct Row
{
    const char* component;
    int notifyId;
    int eventId;
    int seqId;
};

// Every subscription, in the order of registerNotify, with the event its callback posts.
const Row kRows[] = {
    {XMPP_REGISTER_ID, 4096, 0x6001, 7000}, {XMPP_REGISTER_ID, 4097, 0x6002, 7000},
    {XMPP_REGISTER_ID, 4101, 0x6003, 1000}, {XMPP_PRESENCE_ID, 4096, 0x3006, 1000},
    {XMPP_PRESENCE_ID, 4097, 0x3006, 1000}, {XMPP_PRESENCE_ID, 4099, 0x3007, 1000},
    {XMPP_PRESENCE_ID, 4098, 0x3008, 1000}, {XMPP_PRESENCE_ID, 4100, 0x3009, 1000},
    {XMPP_PRESENCE_ID, 4101, 0x3009, 1000}, {XMPP_PRESENCE_ID, 4102, 0x300A, 1000},
    {XMPP_PRESENCE_ID, 4103, 0x300C, 1000}, {XMPP_PRESENCE_ID, 4104, 0x300B, 1000},
    {XMPP_MESSAGE_ID, 4112, 0x4006, 1000},  {XMPP_MESSAGE_ID, 4106, 0x4007, 1000},
    {XMPP_MESSAGE_ID, 4107, 0x4008, 1000},  {XMPP_MESSAGE_ID, 4111, 0x4003, 1000},
    {XMPP_MESSAGE_ID, 4098, 0x400F, 1000},  {XMPP_MESSAGE_ID, 4096, 0x4010, 1000},
    {XMPP_MESSAGE_ID, 4097, 0x400D, 1000},  {XMPP_MESSAGE_ID, 4099, 0x4012, 1000},
    {XMPP_MESSAGE_ID, 4100, 0x4011, 1000},  {XMPP_MESSAGE_ID, 4110, 0x4013, 1000},
    {XMPP_MESSAGE_ID, 4113, 0x4007, 1000},  {MEDIA_AVDECK_ID, 4106, 0x7001, 1000},
    {MEDIA_AVDECK_ID, 4107, 0x7002, 1000},  {MEDIA_AVDECK_ID, 4101, 0x7003, 1000},
    {MEDIA_AVDECK_ID, 4102, 0x7004, 1000},  {MEDIA_AVDECK_ID, 4096, 0x7005, 1000},
    {XMPP_GROUP_ID, 4097, 0x5001, 1000},    {XMPP_GROUP_ID, 4117, 0x500E, 1000},
    {XMPP_GROUP_ID, 4118, 0x5014, 1000},    {XMPP_GROUP_ID, 4100, 0x5002, 1000},
    {XMPP_GROUP_ID, 4101, 0x5003, 1000},    {XMPP_GROUP_ID, 4135, 0x500A, 1000},
    {XMPP_GROUP_ID, 4125, 0x5004, 1000},    {XMPP_GROUP_ID, 4126, 0x5005, 1000},
    {XMPP_GROUP_ID, 4105, 0x5007, 1000},    {XMPP_GROUP_ID, 4107, 0x5008, 1000},
    {XMPP_GROUP_ID, 4106, 0x5009, 1000},    {XMPP_GROUP_ID, 4110, 0x500B, 1000},
    {XMPP_GROUP_ID, 4111, 0x500F, 1000},    {XMPP_GROUP_ID, 4112, 0x5010, 1000},
    {XMPP_GROUP_ID, 4120, 0x5018, 1000},    {XMPP_GROUP_ID, 4115, 0x500C, 1000},
    {XMPP_GROUP_ID, 4116, 0x500D, 1000},    {XMPP_GROUP_ID, 4130, 0x5015, 1000},
    {XMPP_GROUP_ID, 443, 0x5015, 1000},     {XMPP_GROUP_ID, 4131, 0x5016, 1000},
    {XMPP_GROUP_ID, 4127, 0x5017, 1000},    {XMPP_GROUP_ID, 4122, 0x5011, 1000},
    {XMPP_GROUP_ID, 4123, 0x5012, 1000},    {XMPP_GROUP_ID, 4136, 0x5013, 1000},
    {XMPP_GROUP_ID, 4140, 0x5019, 1000},    {XMPP_GROUP_ID, 4141, 0x501A, 1000},
    {XMPP_GROUP_ID, 4142, 0x501B, 1000},    {XMPP_GROUP_ID, 4139, 0x501C, 1000},
    {XMPP_GROUP_ID, 4143, 0x501D, 1000},    {XMPP_GROUP_ID, 4137, 0x501E, 1000},
    {XMPP_GROUP_ID, 4121, 0x5006, 1000},
};

// A document that no callback marks (the presence callbacks add attributes to "ps" documents only).
const char kNote[] = "<note><text>\xE4\xBD\xA0\xE5\xA5\xBD &amp; co</text></note>";

}  // namespace

TEST(XmppApiBinding, StartSubscribesTheTableInOrderAndStopRemovesIt)
{
    FakeHost host;
    host.Answer(1, "<xmpp><ret>0</ret></xmpp>");
    ASSERT_EQ(xmppApi_Init(), 0);

    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].component, XMPP_CHATLINK_ID);
    EXPECT_EQ(host.commands[0].id, 1);
    EXPECT_EQ(apitest::OneLine(host.commands[0].input),
              "<xmpp><log-path>" + GetClientPath(kPathLog).toStdString() + "</log-path></xmpp>");

    const size_t rows = sizeof(kRows) / sizeof(kRows[0]);
    ASSERT_EQ(rows, 59u);
    ASSERT_EQ(host.subscribed.size(), rows);
    for (size_t i = 0; i < rows; ++i) {
        EXPECT_EQ(std::get<0>(host.subscribed[i]), kRows[i].component) << "row " << i + 1;
        EXPECT_EQ(std::get<1>(host.subscribed[i]), kRows[i].notifyId) << "row " << i + 1;
    }
    EXPECT_EQ(host.live.size(), rows);

    ASSERT_EQ(xmppApi_Uninit(), 0);
    EXPECT_TRUE(host.live.empty());  // the message service's 4097 and 4099 included
}

TEST(XmppApiBinding, EveryCallbackPostsItsEventWithTheDocumentBytes)
{
    FakeHost host;
    xmppApi_Init();
    EventSink sink;
    CXML note(kNote);
    const std::string text = note.GetDoc();
    for (const auto& row : host.subscribed) {
        CXML document(note);
        ASSERT_EQ(std::get<2>(row)(std::get<0>(row).c_str(), std::get<1>(row), &document), 0);
    }
    sink.Drain();
    // The message service's notifications come through the stanza batch, which hands them to the
    // receivers in its turn, before the bus's copies of the others arrive; each kind in its order.
    std::vector<const Row*> expected;
    for (const Row& row : kRows)
        if (std::string(row.component) == XMPP_MESSAGE_ID)
            expected.push_back(&row);
    for (const Row& row : kRows)
        if (std::string(row.component) != XMPP_MESSAGE_ID)
            expected.push_back(&row);
    ASSERT_EQ(sink.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.events[i].msgId, expected[i]->eventId) << "event " << i + 1;
        EXPECT_EQ(sink.events[i].seqId, expected[i]->seqId) << "event " << i + 1;
        EXPECT_EQ(sink.events[i].body.toStdString(), text) << "event " << i + 1;
        EXPECT_TRUE(sink.events[i].result);
    }
    xmppApi_Uninit();
}

TEST(XmppApiBinding, CallbacksFiredOnAnotherThreadArriveOnTheGuiThread)
{
    FakeHost host;
    xmppApi_Init();
    EventSink sink;
    std::thread component([&host] {
        for (const auto& row : host.subscribed) {
            CXML empty;
            std::get<2>(row)(std::get<0>(row).c_str(), std::get<1>(row), &empty);
        }
    });
    component.join();
    sink.Drain();
    ASSERT_EQ(sink.events.size(), host.subscribed.size());
    for (const apitest::SeenEvent& event : sink.events) {
        EXPECT_EQ(event.thread, QCoreApplication::instance()->thread());
        // An empty document is posted all the same, with an empty payload.
        EXPECT_TRUE(event.body.isEmpty()) << event.msgId;
    }
    xmppApi_Uninit();
}

TEST(XmppApiBinding, PostingHelpers)
{
    EventSink sink;
    // A null buffer or a length below 1 posts nothing and leaves the buffer to the caller.
    char* kept = new char[4]{'a', 'b', 'c', 0};
    EXPECT_FALSE(PostRequestToAPP(0x1234, 5, nullptr, 3));
    EXPECT_FALSE(PostRequestToAPP(0x1234, 5, kept, 0));
    EXPECT_FALSE(PostRequestToAPP(0x1234, 5, kept, -1));
    EXPECT_EQ(kept[0], 'a');
    delete[] kept;

    char* buffer = nullptr;
    int length = 0;
    const int value = 0x01020304;
    ASSERT_EQ(IntToByteStream(&value, &buffer, &length), 0);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("\x01\x02\x03\x04\x00", 5));
    EXPECT_TRUE(PostRequestToAPP(0x1234, 5, buffer, length));  // frees the buffer

    CXML document("<a>b</a>");
    EXPECT_EQ(PostDataToAPP(0x4321, 6, &document), 0);
    EXPECT_EQ(document.GetDoc(), CXML("<a>b</a>").GetDoc());  // the caller's document is untouched
    sink.Drain();
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].msgId, 0x1234);
    EXPECT_EQ(sink.events[0].seqId, 5);
    QDataStream stream(sink.events[0].body);
    qint32 back = 0;
    stream >> back;
    EXPECT_EQ(back, value);
    EXPECT_EQ(sink.events[1].msgId, 0x4321);
    EXPECT_EQ(sink.events[1].body.toStdString(), document.GetDoc());
}
