// The operator's XMPP server against hostile or greedy peers: a stanza nested too deep or too
// large, or a document type, ends that stream with the stream error XMPP names for it, before any
// login, and the server goes on serving everybody else; the stanza reader keeps what it reads whole
// however the bytes are sliced; what waits for an account is capped with a refusal to the sender,
// and a group's messages kept for an absent member within the same caps, the group keeping no copy,
// and his friend requests too, one per contact;
// slow, silent and too many unlogged links are closed.
#include "operator/common/OperatorStore.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/TestSupport.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <malloc.h>

#include <memory>
#include <vector>

using namespace mirelpeers;
using xmpptest::kHeader;
using xmpptest::Raw;

namespace {

// A message (with its to and id) whose elements carry `count` attributes more (namespace
// declarations when `prefix` is "xmlns:"), half of them (rounded up) on the message, the rest on
// its body, as a sender may spread them.
QByteArray Attributed(int count, const QByteArray& prefix)
{
    QByteArray outer, inner;
    for (int i = 0; i < count; ++i)
        (i % 2 ? inner : outer) +=
            " " + prefix + "p" + QByteArray::number(i) + "='urn:p" + QByteArray::number(i) + "'";
    return "<message to='bob@mirel.test' id='a'" + outer + "><body" + inner + ">x</body></message>";
}

QByteArray Nested(int depth)
{
    return "<message to='bob@mirel.test' id='d'>" + QByteArray("<x>").repeated(depth - 1) +
           QByteArray("</x>").repeated(depth - 1) + "</message>";
}

// The events of a stream fed in slices of `slice` bytes, the stanzas printed.
QList<QByteArray> Events(const QByteArray& stream, int slice, StanzaReader* reader)
{
    QList<QByteArray> out;
    for (int at = 0; at < stream.size(); at += slice) {
        reader->AddData(stream.mid(at, slice));
        for (;;) {
            std::unique_ptr<XmlNode> node;
            const StanzaReader::Event event = reader->Next(&node);
            if (event == StanzaReader::NeedMore)
                break;
            if (event == StanzaReader::Error) {
                out << QByteArray("error ") + reader->ErrorCondition();
                return out;
            }
            out << (event == StanzaReader::StreamEnd ? QByteArray("end") : node->Print());
        }
    }
    return out;
}

}  // namespace

TEST(StanzaReader, ReadsStanzasWholeInAnySlicesAndRefusesWhatNoClientReads)
{
    const QByteArray stream = QByteArray(kHeader) +
                              "<message to='b' id='1'><body>caf\xc3\xa9 &amp; &lt;\xe4\xb8\xad&gt;</body>"
                              "<x xmlns='urn:x' a='&quot;'/></message>\n<iq id='2'/></stream:stream>";
    for (int slice : {1, 3, 7, 4096}) {
        SCOPED_TRACE(slice);
        StanzaReader reader;
        const QList<QByteArray> events = Events(stream, slice, &reader);
        ASSERT_EQ(events.size(), 4);
        EXPECT_TRUE(events[0].startsWith("<stream:stream to=\"mirel.test\"")) << events[0].toStdString();
        EXPECT_EQ(events[1],
                  "<message to=\"b\" id=\"1\"><body>caf\xc3\xa9 &amp; &lt;\xe4\xb8\xad&gt;</body>"
                  "<x xmlns=\"urn:x\" a=\"&quot;\"/></message>");
        EXPECT_EQ(events[2], "<iq id=\"2\"/>");
        EXPECT_EQ(events[3], "end");
    }

    struct Case
    {
        const char* what;
        QByteArray body;
        const char* last;
    };
    const Case cases[] = {
        {"deepest taken", Nested(StanzaReader::kMaxDepth), "<message"},
        {"one deeper", Nested(StanzaReader::kMaxDepth + 1), "error policy-violation"},
        {"too large", "<message><body>" + QByteArray(5 << 20, 'a') + "</body></message>",
         "error policy-violation"},
        {"too large attribute", "<message a='" + QByteArray(5 << 20, 'a') + "'/>", "error policy-violation"},
        {"most declarations taken", Attributed(StanzaReader::kMaxNamespaceDeclarations, "xmlns:"),
         "<message"},
        {"one declaration more", Attributed(StanzaReader::kMaxNamespaceDeclarations + 1, "xmlns:"),
         "error policy-violation"},
        {"100,000 declarations", Attributed(100000, "xmlns:"), "error policy-violation"},
        {"most attributes of an element taken", Attributed(2 * StanzaReader::kMaxAttributes - 4, "a"),
         "<message"},
        {"one attribute more", Attributed(2 * StanzaReader::kMaxAttributes - 3, "a"),
         "error policy-violation"},
        {"document type", "<!DOCTYPE x [<!ENTITY a 'aaaa'>]>", "error restricted-xml"},
        {"broken", "<message></iq>", "error not-well-formed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StanzaReader reader;
        // A document type can only come before the stream's start tag.
        const QByteArray stream =
            QByteArray(c.what) == "document type" ? c.body + kHeader : QByteArray(kHeader) + c.body;
        const QList<QByteArray> events = Events(stream, 64 * 1024, &reader);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_TRUE(events.last().startsWith(c.last)) << events.last().left(80).toStdString();
    }
}

TEST(ServerStreamLimits, AHostileStreamBeforeLoginEndsWithItsStreamErrorAndOthersGoOn)
{
    struct Case
    {
        const char* what;
        bool loggedIn;
        QByteArray sent;
        const char* condition;
    };
    const Case cases[] = {
        {"100,000 nested elements", false, Nested(100000), "policy-violation"},
        {"100,000 nested elements after the login", true, Nested(100000), "policy-violation"},
        {"a 40 MB stanza", false, "<message><body>" + QByteArray(40 << 20, 'a'), "policy-violation"},
        {"a 40 MB stanza after the login", true, "<message><body>" + QByteArray(40 << 20, 'a'),
         "policy-violation"},
    };
    // As the operator program runs it (nothing recorded) and as the suites do.
    for (bool record : {false, true}) {
        XmppServer server;
        XmppServerOptions o;
        o.starttls = "";
        o.record = record;
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", ""});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " record " << record);
            Raw hostile(server.Port());
            if (c.loggedIn) {
                ASSERT_TRUE(hostile.LogIn("bob", "pw-b"));
            } else {
                hostile.Send(kHeader);
                hostile.ReadUntil("version=\"1.0\">");
            }
            hostile.Send(c.sent);
            EXPECT_TRUE(hostile.WaitClosed(20000));
            EXPECT_TRUE(hostile.In().contains(QByteArray("<stream:error><") + c.condition))
                << hostile.In().right(200).toStdString();
            Raw alice(server.Port());
            EXPECT_TRUE(alice.LogIn("alice", "pw-a"));
        }
    }
}

// What waits for an account is capped: past the cap (away or logged in and not acknowledging) a
// message is refused to its sender and never acknowledged, and a message its receiver's client
// could not read is refused; everything acknowledged arrives.
TEST(ServerStreamLimits, MessagesPastTheReceiversCapsAreRefusedNotAcknowledged)
{
    struct Case
    {
        const char* what;
        bool bobOnline;
        int queueCount;
        qint64 queueBytes;
    };
    for (const Case c : {Case{"away, count", false, 3, 1 << 20}, Case{"away, bytes", false, 100, 700},
                         Case{"not acknowledging, count", true, 3, 1 << 20}}) {
        SCOPED_TRACE(c.what);
        XmppServer server;
        XmppServerOptions o;
        o.starttls = "";
        o.queueCount = c.queueCount;
        o.queueBytes = c.queueBytes;
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", ""});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
        Raw alice(server.Port()), bob(server.Port());
        ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
        if (c.bobOnline)
            ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
        for (int i = 1; i <= 5; ++i)
            alice.Send("<message type='chat' to='bob@mirel.test' id='m" + QByteArray::number(i) +
                       "'><body>message number " + QByteArray::number(i) + "</body></message>");
        const QByteArray answers = alice.ReadUntilAfter("id=\"m5\"", "</message>");
        EXPECT_EQ(answers.count("<a xmlns=\"urn:xmpp:sm:2\""), 3) << answers.toStdString();
        EXPECT_EQ(answers.count("resource-constraint"), 2) << answers.toStdString();
        EXPECT_FALSE(answers.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"m4\"")) << answers.toStdString();
        if (!c.bobOnline)
            ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
        const QByteArray got = bob.ReadUntil("id=\"m3\"");
        for (const char* id : {"id=\"m1\"", "id=\"m2\"", "id=\"m3\""})
            EXPECT_TRUE(got.contains(id)) << id;
    }

    // Text that prints four times its size reaches no client: refused, with no copy of it back.
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});
    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
    alice.Send("<message type='chat' to='bob@mirel.test' id='big'><body>" + QByteArray(1500 * 1024, '>') +
               "</body></message><iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray answers = alice.ReadUntil("id=\"p1\"");
    EXPECT_TRUE(answers.contains("not-acceptable")) << answers.left(300).toStdString();
    EXPECT_FALSE(answers.contains("<a xmlns")) << answers.left(300).toStdString();
    EXPECT_LT(answers.size(), 2000);
    EXPECT_EQ(server.OfflineCount("bob@mirel.test"), 0);
}

namespace {

// Heap bytes in use in this process, every arena and mapped block counted.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

// A group's messages go to its members and nowhere else: the server keeps no copy of its own, and
// what it keeps for an absent member is what he will be given, within his caps.
TEST(ServerStreamLimits, AGroupKeepsOnlyWhatItsAbsentMembersWillBeGivenWithinTheirCaps)
{
    QTemporaryDir folder;
    XmppServerOptions o;
    o.starttls = "";
    o.record = false;
    o.queueBytes = 3 * 1024 * 1024 + 512 * 1024;  // room for three of the large messages
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});
    auto groups = std::make_shared<GroupProtocol>(QStringLiteral("group.mirel.test"));
    groups->Open(folder.path() + "/groups.json",
                 QJsonDocument::fromJson(
                     R"([{"id": "g", "name": "G", "type": "open", "owner": "alice", "members": ["bob"]}])")
                     .array());
    server.AddModule(groups);

    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
    const QByteArray body(1000 * 1000, 'x');
    const auto say = [&](int n) {
        const QByteArray id = "m" + QByteArray::number(n);
        alice.Send("<message id='" + id + "' type='im-gp-public' to='g@group.mirel.test'><body>" + body +
                   "</body></message>");
        return alice.ReadUntil("id=\"" + id + "\"").contains("id=\"" + id + "\"");
    };
    ASSERT_TRUE(say(0));  // the buffers of a large stanza are made once
    const size_t before = HeapInUse();
    for (int n = 1; n <= 20; ++n)
        ASSERT_TRUE(say(n)) << n;
    const size_t grown = HeapInUse() > before ? HeapInUse() - before : 0;
    EXPECT_LT(grown, size_t(12) * 1024 * 1024) << grown << " bytes kept for 20 MB said";

    // Bob, away meanwhile, gets what fitted his caps, in order.
    Raw bob(server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
    bob.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray got = bob.ReadUntil("id=\"p1\"");
    QStringList ids;
    QRegularExpressionMatchIterator it =
        QRegularExpression("<message [^>]*id=\"(m\\d+)\"").globalMatch(QString::fromLatin1(got));
    while (it.hasNext())
        ids << it.next().captured(1);
    EXPECT_EQ(ids, (QStringList{"m0", "m1", "m2"}));
}

// Friend requests wait for an absent account within her caps, one per contact: a contact's newer
// request takes the place of his older one, with its text cut short; past her caps a request is
// refused to its sender. What she is given at her login is what fitted.
TEST(ServerStreamLimits, FriendRequestsForAnAbsentAccountAreOnePerContactWithinHerCaps)
{
    mireltest::TempFolder folder;
    OperatorStore store;
    QString error;
    ASSERT_TRUE(store.Open(folder.FilePath("operator.db"), &error)) << error.toStdString();
    XmppServerOptions o;
    o.starttls = "";
    o.record = false;
    o.store = &store;
    o.queueCount = 4;
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    server.AddModule(std::make_shared<PresenceModule>());
    for (const char* name : {"alice", "bob", "carol", "dave"})
        server.AddAccount({QString(name) + "@mirel.test", QString("pw-") + name, ""});

    Raw bob(server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    const QByteArray words(200 * 1000, 'w');
    for (int i = 1; i <= 30; ++i)
        bob.Send("<presence type='subscribe' id='s" + QByteArray::number(i) +
                 "' to='alice@mirel.test'><status>" + QByteArray::number(i) + words +
                 "</status><device type='" + words + "'/></presence>");
    const QByteArray sent = bob.ReadUntil("id=\"s30\"");
    EXPECT_EQ(sent.count("type=\"result\""), 30) << sent.left(300).toStdString();
    EXPECT_EQ(server.OfflineCount("alice@mirel.test"), 1);
    EXPECT_LT(store.QueueBytes("alice@mirel.test"), 2048);

    // Her caps full (carol's messages and bob's request), dave's request is refused.
    Raw carol(server.Port()), dave(server.Port());
    ASSERT_TRUE(carol.LogIn("carol", "pw-carol"));
    for (int i = 1; i <= 3; ++i)
        carol.Send("<message type='chat' to='alice@mirel.test' id='m" + QByteArray::number(i) +
                   "'><body>hi " + QByteArray::number(i) + "</body></message>");
    ASSERT_TRUE(carol.ReadUntil("id=\"m3\"").contains("id=\"m3\""));
    ASSERT_TRUE(dave.LogIn("dave", "pw-dave"));
    dave.Send("<presence type='subscribe' id='d1' to='alice@mirel.test'/>");
    EXPECT_TRUE(dave.ReadUntil("id=\"d1\"").contains("resource-constraint")) << dave.In().toStdString();
    EXPECT_EQ(server.OfflineCount("alice@mirel.test"), 4);

    // alice gets bob's last request alone, its text cut, and carol's messages.
    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    alice.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray got = alice.ReadUntil("id=\"p1\"");
    EXPECT_EQ(got.count("type=\"subscribe\""), 1) << got.left(600).toStdString();
    EXPECT_TRUE(
        got.contains("<presence type=\"subscribe\" from=\"bob@mirel.test\" to=\"alice@mirel.test\" "
                     "id=\"s30\"><status>30" +
                     words.left(1022) + "</status></presence>"))
        << got.left(600).toStdString();
    EXPECT_FALSE(got.contains("dave@")) << got.left(600).toStdString();
    EXPECT_EQ(got.count("<body>hi "), 3);
    EXPECT_LT(got.size(), 8192);
}

// A link must log in within its time and then keep talking: one byte at a time keeps neither a
// link that never logs in nor a silent logged-in one, while a client that pings stays. A peer has
// only so many links that have not logged in: one more takes the place of the quietest of them.
TEST(ServerStreamLimits, SlowAndSilentLinksAreClosedAndAPeerHasABoundOfUnloggedLinks)
{
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    o.loginTimeoutMs = 600;
    o.idleTimeoutMs = 600;
    o.maxPendingPerPeer = 3;
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});

    Raw slow(server.Port());
    Raw silent(server.Port()), pinging(server.Port());
    ASSERT_TRUE(silent.LogIn("alice", "pw-a"));
    ASSERT_TRUE(pinging.LogIn("bob", "pw-b"));
    const QByteArray header = kHeader;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    while (clock.elapsed() < 2000) {
        if (sent < header.size())
            slow.Send(header.mid(sent++, 1));
        pinging.Send(" ");
        QThread::msleep(100);
    }
    EXPECT_TRUE(slow.WaitClosed(100));
    EXPECT_TRUE(slow.In().contains("<connection-timeout")) << slow.In().toStdString();
    EXPECT_TRUE(silent.WaitClosed(100));
    EXPECT_TRUE(silent.In().contains("<connection-timeout")) << silent.In().toStdString();
    EXPECT_FALSE(pinging.WaitClosed(100));
    EXPECT_EQ(server.OnlineAccounts(), QStringList{"bob@mirel.test"});

    // A fourth takes the place of the quietest of the three, the first (the second has spoken).
    std::vector<std::unique_ptr<Raw>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.emplace_back(new Raw(server.Port()));
    waiting[1]->Send("<?xml version='1.0'?>");
    QThread::msleep(50);
    Raw oneMore(server.Port());
    QElapsedTimer made;
    made.start();
    EXPECT_TRUE(waiting[0]->WaitClosed(2000));
    EXPECT_LT(made.elapsed(), 400) << "before its login time";
    EXPECT_FALSE(waiting[1]->WaitClosed(0));
    EXPECT_FALSE(waiting[2]->WaitClosed(0));
    ASSERT_TRUE(oneMore.LogIn("alice", "pw-a"));
    Raw next(server.Port());
    EXPECT_FALSE(next.WaitClosed(200)) << "a logged-in link made room";
}
