// The presence service end to end: the main program's presence codec writes the commands and reads
// the notifications; the commands go through the host to chatlink's services in this process (on
// the kit's fake clock), to the operator's XMPP server and to a second chatlink in a process of its
// own. The five commands and their stanzas, the subscription flow with its result notifications,
// the failures of a friend operation (error answers, time-out, answers from someone else), the
// presence of friends of the address book as the server passes it on (online, busy, invisible,
// gone), and the incoming presences the service leaves alone.
#include "client/api/PresenceData.h"
#include "components/chatlink/core/ServiceIds.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using mirelpeers::XmppReceived;
using mireltest::ChildText;
using mireltest::Flat;
using mireltest::LocalNote;
using mireltest::RemoteNote;

namespace {

const char kAlice[] = "alice@mirel.test";
const char kBob[] = "bob@mirel.test";
const char kCarol[] = "carol@mirel.test";  // answers as the request's reason says (see SetUp)
const char kDave[] = "dave@mirel.test";    // alice's friend in the address book

// The command document of the codec, with the friend operation's opaque text.
std::string PresenceCommand(const PresenceInfo& info, const std::string& appExtend = std::string())
{
    // Without an opaque text no app-extend element is written at all, and the result notification
    // then carries none either. With one, the position is reset and moved to the root first, so
    // that the new element becomes a child of ps beside what the codec wrote.
    std::unique_ptr<CXML> document = PresenceInfoToXml(info);
    if (!appExtend.empty()) {
        document->ResetPos();
        document->FindElem("ps");
        document->AddChildElem("app-extend", appExtend.c_str());
    }
    return document->GetDoc();
}

PresenceInfo To(const char* to)
{
    PresenceInfo info;
    info.m_strTo = QString::fromLatin1(to);
    return info;
}

std::unique_ptr<PresenceInfo> Read(const std::string& document)
{
    CXML doc(document.c_str());
    return PresenceInfoFromXml(&doc);
}

// Each test gets its own server and its own chatlink in this process. The second chatlink stays
// unstarted until a test logs it in, as bob by default or under another account.
class PresencePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock is installed before the server and chatlink start, so that their threads
        // never measure time on the real one. From then on a time-out can pass only when a test
        // advances the clock.
        talk_base::SetClockForTesting(&clock);
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
        server.AddAccount({kCarol, "", "token-carol"});
        server.AddAccount({kDave, "", "token-dave"});
        auto presence = std::make_shared<mirelpeers::PresenceModule>();
        // The source is asked from either side, so the pair has to be matched in both orders. Bob
        // is in no pair: what he gets to see of alice must come from a subscription or a directed
        // presence.
        presence->SetFriendshipSource([](const QString& account, const QString& contact) {
            return (account == kAlice && contact == kDave) || (account == kDave && contact == kAlice);
        });
        server.AddModule(presence);
        // Returning true means the stanza is dealt with here and the server does nothing more with
        // it; false leaves it to the server. Only presences to carol are taken, so the hook
        // replaces her as the answering side while the other accounts behave normally.
        server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& element) {
            if (element.LocalName() != QLatin1String("presence") ||
                !element.Attr(QStringLiteral("to")).startsWith(QLatin1String(kCarol)))
                return false;
            // The answer repeats the request's id, so that chatlink can connect it with the
            // operation that is waiting. The last branch uses the same id with a different sender,
            // which is what separates the two checks.
            const QByteArray id = element.Attr(QStringLiteral("id")).toUtf8();
            const mirelpeers::XmlNode* reason = element.FirstChild(QStringLiteral("reason"));
            const QString how = reason ? reason->Text() : QString();
            const QByteArray head = "<presence type=\"error\" id=\"" + id + "\" from=\"carol@mirel.test\">";
            if (how == QLatin1String("code404"))
                link->Send(head +
                           "<error code=\"404\" "
                           "type=\"cancel\"><text>gone</text><item-not-found/></error></presence>");
            else if (how == QLatin1String("nocode"))
                link->Send(head + "<error type=\"cancel\"><bad-request/></error></presence>");
            else if (how == QLatin1String("nochild"))
                link->Send(head + "</presence>");
            else  // silent, but someone else answers in its place
                link->Send("<presence type=\"result\" id=\"" + id + "\" from=\"mallory@mirel.test\"/>");
            return true;
        });
        ASSERT_TRUE(local.Start());
    }
    // The chatlinks stop before the server they are connected to. The clock is given back last,
    // since threads that are still running may read it until then.
    void TearDown() override
    {
        local.Stop();
        remote.Stop();
        server.Stop();
        talk_base::SetClockForTesting(nullptr);
    }

    void LoginLocal()
    {
        ASSERT_EQ(
            local.Command(CHATLINK::kRegisterId, 101,
                          mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", server.Port())),
            0);
        LocalNote note;
        // The command's return value says only that the login was taken on. The outcome comes
        // later as notification 4096 of the register service, and waiting for it means a test
        // starts with an open session.
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
    }
    // The chatlink is a parameter because one test needs two remote ones at the same time.
    void LoginRemote(mireltest::RemoteChatlink& chatlink, const char* jid, const char* token)
    {
        ASSERT_TRUE(chatlink.Start()) << chatlink.Errors().toStdString();
        ASSERT_EQ(chatlink.Command("reg", 101, mireltest::RegisterDocument(jid, token, server.Port())), 0);
        RemoteNote note;
        ASSERT_TRUE(chatlink.Next("reg", 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
    }
    void LoginRemote() { LoginRemote(remote, "bob@mirel.test/pc", "token-bob"); }
    int Command(int id, const std::string& document, std::string* answer = nullptr)
    {
        return local.Command(CHATLINK::kPresenceId, id, document, answer);
    }
    // The presence stanza that an account's link sent since the last call (one command at a time).
    std::string Sent(const char* account)
    {
        // Clearing the received stanzas keeps the next call from matching this one again, which
        // matters where two commands send identical stanzas. Everything else received so far is
        // dropped too, so a test has to call this after each command whose stanza it wants to see.
        XmppReceived r;
        EXPECT_TRUE(server.Expect(
            [&](const XmppReceived& x) { return x.account == account && x.name == "presence"; }, 20000, &r));
        server.ClearReceived();
        return r.xml.toStdString();
    }
    std::string RemoteNoteOf(int id)
    {
        RemoteNote note;
        EXPECT_TRUE(remote.Next("ps", id, &note)) << id;
        return Flat(note.document);
    }
    // Sender and id are compared together because services share numbers: 4096 is a login result
    // from the register service and a friend's presence from this one. The onWait function lets a
    // test do something during the wait, such as moving the fake clock.
    std::string LocalNoteOf(int id, const std::function<void()>& onWait = nullptr)
    {
        LocalNote note;
        EXPECT_TRUE(
            local.Next([id](const LocalNote& n) { return n.sender == CHATLINK::kPresenceId && n.id == id; },
                       &note, 20000, onWait))
            << id;
        return Flat(note.document);
    }

    // Declared first and so destroyed last: the server and the chatlinks below are gone before the
    // clock is.
    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    mireltest::LocalChatlink local;
    mireltest::RemoteChatlink remote;
};

TEST_F(PresencePeerTest, CommandDocumentsAndTheirStanzas)
{
    std::string answer;
    // Before a login the command itself returns 0 and the failure 1104 stands only in the answer.
    // For the refused documents below, the return value and the answer carry the same code.
    EXPECT_EQ(Command(201, PresenceCommand(PresenceInfo()), &answer), 0);
    EXPECT_EQ(answer, "<ps><ret>1104</ret></ps>");
    LoginLocal();
    // A null document is sent as an empty string and answered as missing, with 1001. Command 201
    // needs a presence element, 203 needs a receiver and a presence element, 205 needs a receiver,
    // and 204 is refused here for lacking one. For 202 just the root is wrong; the lines below
    // show that it accepts both an empty ps and no document.
    const struct
    {
        int id;
        const char* document;
        int code;
    } refused[] = {
        {201, nullptr, 1001},
        {201, "<ps><to>b@x</to></ps>", 1002},
        {201, "<x><presence/></x>", 1002},
        {203, nullptr, 1001},
        {203, "<ps><to></to><presence/></ps>", 1002},
        {203, "<ps><to>b@x</to></ps>", 1002},
        {204, "<ps><presence/></ps>", 1002},
        {205, "<ps><from>a@x</from></ps>", 1002},
        {202, "<x/>", 1002},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Command(c.id, c.document ? c.document : std::string(), &answer), c.code)
            << c.id << c.document;
        EXPECT_EQ(answer, "<ps><ret>" + std::to_string(c.code) + "</ret></ps>") << c.id;
    }
    // A number that is not a command of this service gives -1, not one of the document codes.
    EXPECT_EQ(Command(206, "<ps/>"), -1);

    // Going unavailable does not end the XMPP session: the commands after it in this test still
    // send their stanzas without a new login.
    EXPECT_EQ(Command(202, "<ps/>", &answer), 0);
    EXPECT_EQ(answer, "<ps><ret>0</ret></ps>");
    EXPECT_EQ(Sent(kAlice), "<presence type=\"unavailable\"/>");
    EXPECT_EQ(Command(202, std::string()), 0);
    EXPECT_EQ(Sent(kAlice), "<presence type=\"unavailable\"/>");

    // A presence with a receiver goes out without a type and without an id. The friend operations
    // below do carry an id, because they wait for an answer.
    PresenceInfo own = To(kBob);
    own.m_strShow = QStringLiteral("away");
    own.m_strStatus = QStringLiteral("开会");
    EXPECT_EQ(Command(201, PresenceCommand(own)), 0);
    EXPECT_EQ(Flat(Sent(kAlice)),
              "<presence to=\"bob@mirel.test\"><show>away</show><status>开会</status></presence>");

    // A request keeps the type "subscribe" whatever the element says; an answer keeps its own.
    PresenceInfo request = To(kBob);
    request.m_subscriptionType = 1;
    EXPECT_EQ(Command(203, PresenceCommand(request)), 0);
    const std::string subscribe = Sent(kAlice);
    // Only the start of the stanza is compared, up to the opening quote of the id, because the
    // service chooses the id's value.
    EXPECT_EQ(subscribe.rfind("<presence type=\"subscribe\" to=\"bob@mirel.test\" id=\"", 0), 0u)
        << subscribe;
    // For an answer the subscription type decides the stanza: 0 gives "unsubscribed" here, and the
    // next test sends 1 to accept.
    request.m_subscriptionType = 0;
    EXPECT_EQ(Command(204, PresenceCommand(request)), 0);
    EXPECT_EQ(Sent(kAlice).rfind("<presence type=\"unsubscribed\" to=\"bob@mirel.test\" id=\"", 0), 0u);
    EXPECT_EQ(Command(205, "<ps><to>bob@mirel.test</to></ps>"), 0);
    const std::string remove = Sent(kAlice);
    EXPECT_EQ(remove.rfind("<presence type=\"unsubscribe\" to=\"bob@mirel.test\" id=\"", 0), 0u) << remove;
    // A removal has no content. With child elements the stanza would end in a closing presence tag
    // instead of "/>".
    EXPECT_EQ(remove.substr(remove.size() - 2), "/>") << remove;
}

TEST_F(PresencePeerTest, SubscriptionAndPresenceBetweenTwoChatlinks)
{
    LoginLocal();
    LoginRemote();
    PresenceInfo request = To(kBob);
    request.m_strReason = QStringLiteral("我是爱丽丝");
    request.m_strNick = QStringLiteral("爱丽丝");
    ASSERT_EQ(Command(203, PresenceCommand(request, "ext-1")), 0);

    // One request gives two notifications: 4099 tells bob that he is asked, and 4098 tells alice
    // how her own command ended. The opaque text comes back to alice unchanged in 4098, so the
    // program can tell which operation the result belongs to.
    RemoteNote adding;
    ASSERT_TRUE(remote.Next("ps", 4099, &adding));
    EXPECT_EQ(ChildText(adding.document, "from"), kAlice);
    auto asked = Read(adding.document);
    EXPECT_EQ(asked->m_strReason, QStringLiteral("我是爱丽丝"));
    EXPECT_EQ(asked->m_strNick, QStringLiteral("爱丽丝"));
    // The notification names the one who asks in its from element; the receiver is the reader
    // itself and is left out.
    EXPECT_TRUE(asked->m_strTo.isNull());
    EXPECT_EQ(LocalNoteOf(4098),
              "<ps><from>bob@mirel.test</from><error-code>0</error-code><app-extend>ext-1</app-extend></ps>");

    // Accepting works the same way round: alice learns of it through 4100, and bob gets 4102 as
    // the result of his command. His command had no opaque text, so his result has none.
    PresenceInfo accept = To(kAlice);
    accept.m_subscriptionType = 1;
    ASSERT_EQ(remote.Command("ps", 204, PresenceCommand(accept)), 0);
    LocalNote added;
    ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, 4100, &added));
    EXPECT_EQ(ChildText(added.document, "from"), kBob);
    EXPECT_EQ(RemoteNoteOf(4102), "<ps><from>alice@mirel.test</from><error-code>0</error-code></ps>");

    // Now friends: alice's own presence reaches bob, and her going away.
    PresenceInfo own;
    // No receiver is set, so the server decides who gets this presence. The friendship source
    // knows nothing of alice and bob, so bob hears it because of the subscription just accepted.
    own.m_strShow = PresenceShowToString(PRESENCE_SHOW_BUSY);
    own.m_strSign = QStringLiteral("签名");
    own.m_strNick = QStringLiteral("Ali");
    own.m_strDeviceType = QStringLiteral("pc");
    own.m_strVoipAudio = QStringLiteral("true");
    ASSERT_EQ(Command(201, PresenceCommand(own)), 0);
    RemoteNote presence;
    ASSERT_TRUE(remote.Next("ps", 4096, &presence));
    auto seen = Read(presence.document);
    EXPECT_EQ(seen->m_strFrom, kAlice);
    EXPECT_EQ(PresenceShowFromString(seen->m_strShow), PRESENCE_SHOW_BUSY);
    EXPECT_EQ(seen->m_strSign, QStringLiteral("签名"));
    EXPECT_EQ(seen->m_strDeviceType, "pc");
    ASSERT_EQ(Command(202, "<ps/>"), 0);
    // An unavailable presence has a notification id of its own, 4097, and its document holds
    // nothing but the sender.
    EXPECT_EQ(RemoteNoteOf(4097), "<ps><from>alice@mirel.test</from></ps>");

    // Bob's presence directed to alice.
    PresenceInfo directed = To(kAlice);
    directed.m_strShow = QStringLiteral("chat");
    ASSERT_EQ(remote.Command("ps", 201, PresenceCommand(directed)), 0);
    LocalNote bobs;
    ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, 4096, &bobs));
    EXPECT_EQ(Read(bobs.document)->m_strShow, "chat");

    // Removing the friend; and a refused request.
    ASSERT_EQ(Command(205, "<ps><to>bob@mirel.test</to><app-extend>rm</app-extend></ps>"), 0);
    // A removal also reports to both sides: 4104 to the friend who was removed, 4103 with the
    // result and the opaque text to the one who removed him.
    EXPECT_EQ(RemoteNoteOf(4104), "<ps><from>alice@mirel.test</from></ps>");
    EXPECT_EQ(LocalNoteOf(4103),
              "<ps><from>bob@mirel.test</from><error-code>0</error-code><app-extend>rm</app-extend></ps>");
    // Nothing is waiting for an answer any more at this point, and the refusal still reaches
    // alice, as 4101, where an acceptance came as 4100.
    PresenceInfo refuse = To(kAlice);
    refuse.m_subscriptionType = 0;
    ASSERT_EQ(remote.Command("ps", 204, PresenceCommand(refuse)), 0);
    EXPECT_EQ(LocalNoteOf(4101), "<ps><from>bob@mirel.test</from></ps>");
}

TEST_F(PresencePeerTest, FailuresOfAFriendOperation)
{
    LoginLocal();
    // This address has no account, so the error answer comes from the server itself and not from
    // the hook.
    PresenceInfo unknown = To("nobody@mirel.test");
    ASSERT_EQ(Command(203, PresenceCommand(unknown)), 0);
    EXPECT_EQ(LocalNoteOf(4098),
              "<ps><from>nobody@mirel.test</from><error-code>404</error-code>"
              "<error-reason>item-not-found</error-reason></ps>");
    // The reason is the name of the condition element, not the text beside it: the first answer
    // also carries the text "gone", which does not appear in the note. Where the server gives no
    // code the note says 100, and without an error element the reason is left out as well.
    const struct
    {
        const char* how;
        const char* note;
    } answers[] = {
        {"code404",
         "<ps><from>carol@mirel.test</from><error-code>404</error-code>"
         "<error-reason>item-not-found</error-reason></ps>"},
        {"nocode",
         "<ps><from>carol@mirel.test</from><error-code>100</error-code>"
         "<error-reason>bad-request</error-reason></ps>"},
        {"nochild", "<ps><from>carol@mirel.test</from><error-code>100</error-code></ps>"},
    };
    for (const auto& a : answers) {
        PresenceInfo request = To(kCarol);
        // The reason travels in the request and selects the hook's branch, so every row gets a
        // different answer from the same contact.
        request.m_strReason = QString::fromLatin1(a.how);
        ASSERT_EQ(Command(203, PresenceCommand(request)), 0);
        EXPECT_EQ(LocalNoteOf(4098), a.note) << a.how;
    }

    // Someone else's answer with the request's id does not end it; the time-out (15 s) does.
    PresenceInfo silent = To(kCarol);
    // This word matches none of the hook's named cases and so leads to its last branch, the answer
    // from mallory.
    silent.m_strReason = QStringLiteral("silent");
    ASSERT_EQ(Command(204, PresenceCommand(silent, "ext-9")), 0);
    LocalNote stray;
    // The stray answer is passed on under chatlink's own service id. Waiting for it first proves
    // that the stanza has been processed, so the check for 4102 after it can't succeed just by
    // being too early.
    ASSERT_TRUE(local.Next(CHATLINK::kChatlinkId, 4100, &stray));
    EXPECT_NE(stray.document.find("mallory"), std::string::npos);
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.id == 4102; }));
    // The fake clock stands still unless it is moved, so each step of the wait adds 500 ms. Thirty
    // steps make up the 15 s, after which the operation ends with 1003 and still returns its
    // opaque text.
    EXPECT_EQ(
        LocalNoteOf(4102, [this] { clock.AdvanceTimeMs(500); }),
        "<ps><from>carol@mirel.test</from><error-code>1003</error-code><app-extend>ext-9</app-extend></ps>");
}

TEST_F(PresencePeerTest, FriendsOfTheAddressBookSeeEachOthersPresence)
{
    // No receiver is set, so these presences go to whomever the server counts as a friend.
    const auto show = [](const char* word) {
        PresenceInfo info;
        info.m_strShow = QString::fromLatin1(word);
        return PresenceCommand(info);
    };
    // A notification that should not exist can't be waited for. The pump gives a late one time to
    // arrive, and the two calls then look for available and unavailable presences without waiting
    // any longer.
    const auto bobHeardNothing = [](mireltest::RemoteChatlink& bob) {
        bob.Pump(100);
        return !bob.Next("ps", 4096, nullptr, 0) && !bob.Next("ps", 4097, nullptr, 0);
    };
    LoginLocal();
    // Alice announces herself before dave logs in, so the server already holds a presence that it
    // can hand to him when he appears.
    ASSERT_EQ(Command(201, show("online")), 0);
    // bob is nobody's friend: he hears nothing of alice or dave.
    mireltest::RemoteChatlink bob;
    LoginRemote(bob, "bob@mirel.test/pc", "token-bob");
    ASSERT_EQ(bob.Command("ps", 201, show("online")), 0);

    // dave's first presence reaches alice, and brings him hers.
    LoginRemote(remote, "dave@mirel.test/pc", "token-dave");
    ASSERT_EQ(remote.Command("ps", 201, show("online")), 0);
    LocalNote note;
    ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, 4096, &note));
    EXPECT_EQ(ChildText(note.document, "from"), kDave);
    EXPECT_EQ(Read(note.document)->m_strShow, "online");
    RemoteNote hers;
    ASSERT_TRUE(remote.Next("ps", 4096, &hers));
    EXPECT_EQ(ChildText(hers.document, "from"), kAlice);
    EXPECT_EQ(Read(hers.document)->m_strShow, "online");

    // His changes; invisible shows as unavailable (the program reads it as offline).
    const struct
    {
        const char* show;
        int notification;
    } changes[] = {{"busy", 4096}, {"invisible", 4097}, {"online", 4096}};
    for (const auto& c : changes) {
        ASSERT_EQ(remote.Command("ps", 201, show(c.show)), 0);
        ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, c.notification, &note)) << c.show;
        if (c.notification == 4097)
            EXPECT_EQ(Flat(note.document), "<ps><from>dave@mirel.test</from></ps>");
        else
            EXPECT_EQ(Read(note.document)->m_strShow, c.show) << note.document;
    }
    EXPECT_TRUE(bobHeardNothing(bob));

    // His link ends without a word: alice sees him go.
    ASSERT_TRUE(server.DropLink(kDave));
    ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, 4097, &note));
    EXPECT_EQ(Flat(note.document), "<ps><from>dave@mirel.test</from></ps>");
    EXPECT_TRUE(bobHeardNothing(bob));
    bob.Stop();
}

TEST_F(PresencePeerTest, IncomingPresencesTheServiceLeavesAlone)
{
    LoginLocal();
    // The first two are group presences, told by the namespace of their x element with and without
    // the #user ending. The third is a probe, which is left alone because of its type.
    const char* ignored[] = {
        "<presence from=\"room@group.mirel.test/bob\"><x "
        "xmlns=\"http://jabber.org/protocol/group\"/></presence>",
        "<presence from=\"room@group.mirel.test\"><x "
        "xmlns=\"http://jabber.org/protocol/group#user\"/></presence>",
        "<presence type=\"probe\" from=\"bob@mirel.test\"/>",
    };
    for (const char* stanza : ignored)
        ASSERT_TRUE(server.Inject(kAlice, stanza));
    // An ordinary presence sent last on the same link serves as the end mark. Once its
    // notification is there the three before it have been handled, so the final check that nothing
    // is pending covers them too. Had one of them given a 4096, the comparison of the document
    // would fail.
    ASSERT_TRUE(server.Inject(kAlice, "<presence from=\"bob@mirel.test/pc\"><show>dnd</show></presence>"));
    LocalNote note;
    ASSERT_TRUE(local.Next(CHATLINK::kPresenceId, 4096, &note));
    EXPECT_EQ(Flat(note.document),
              "<ps><from>bob@mirel.test/pc</from><presence "
              "from=\"bob@mirel.test/pc\"><show>dnd</show></presence></ps>");
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.sender == CHATLINK::kPresenceId; }));
}

}  // namespace
