// An account's presence as its friends get it from the XMPP server: with the card of its profile
// (name, head picture, signature) as its "person" element in place of any the sender wrote, and
// given to them again, with the new picture, when the picture changes.
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace mirelpeers;

TEST(XmppPresenceCard, FriendsSeeTheProfilesCardAndANewPictureAtOnce)
{
    std::mutex lock;
    QString picture = QStringLiteral("PortraitID_1");
    XmppServerOptions o;
    o.starttls = "";
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    auto presence = std::make_shared<PresenceModule>();
    presence->SetFriendshipSource([](const QString&, const QString&) { return true; });
    presence->SetPictureSource([&](const QString& account, PresenceModule::PersonCard* card) {
        if (account != QLatin1String("alice@mirel.test"))
            return false;  // no profile: his presence goes as sent
        std::lock_guard<std::mutex> hold(lock);
        *card = {QStringLiteral("Alice & co"), picture, QStringLiteral("晴")};
        return true;
    });
    server.AddModule(presence);
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});

    xmpptest::Raw bob(server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
    bob.Send("<presence><show>busy</show></presence>");
    xmpptest::Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
    alice.Send("<presence><show>online</show></presence>");
    const QByteArray first = bob.ReadUntil("PortraitID_1");
    EXPECT_TRUE(
        first.contains("<presence from=\"alice@mirel.test\"><show>online</show>"
                       "<person nick=\"Alice &amp; co\" logo=\"PortraitID_1\" sign=\"晴\"/></presence>"))
        << first.constData();
    // Bob's presence, without a profile here, reaches her as he sent it.
    const QByteArray hers = alice.ReadUntil("<show>busy</show>");
    EXPECT_TRUE(hers.contains("<presence from=\"bob@mirel.test\"><show>busy</show></presence>"))
        << hers.constData();

    {
        std::lock_guard<std::mutex> hold(lock);
        picture = QStringLiteral("/v1/photos/profiles?PhotoID=81&V=7");
    }
    server.RunWithContext(
        [&](XmppServerContext& context) { presence->PictureChanged(context, "alice@mirel.test"); });
    const QByteArray changed = bob.ReadUntil("V=7");
    EXPECT_TRUE(
        changed.contains("<show>online</show><person nick=\"Alice &amp; co\" "
                         "logo=\"/v1/photos/profiles?PhotoID=81&amp;V=7\" sign=\"晴\"/>"))
        << changed.constData();

    // The card the sender writes himself goes; the profile's takes its place.
    alice.Send("<presence><show>away</show><person nick=\"Own\"/></presence>");
    const QByteArray own = bob.ReadUntil("<show>away</show>");
    EXPECT_TRUE(
        own.contains("<show>away</show><person nick=\"Alice &amp; co\" "
                     "logo=\"/v1/photos/profiles?PhotoID=81&amp;V=7\" sign=\"晴\"/>"))
        << own.constData();
}

// Whatever card bob writes into his presence, directed presence or friend request (another's name
// or picture, an outside or local address, a signature past any profile's, two cards), alice gets
// his profile's card alone; an account without a profile sends none.
TEST(XmppPresenceCard, ACardTheSenderWritesIsReplacedByHisProfiles)
{
    XmppServerOptions o;
    o.starttls = "";
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    auto presence = std::make_shared<PresenceModule>();
    presence->SetFriendshipSource([](const QString&, const QString&) { return true; });
    presence->SetPictureSource([](const QString& account, PresenceModule::PersonCard* card) {
        if (account == QLatin1String("alice@mirel.test"))
            *card = {QStringLiteral("Alice"), QStringLiteral("PortraitID_1"), QStringLiteral("a")};
        else if (account == QLatin1String("bob@mirel.test"))
            *card = {QStringLiteral("Bob"), QStringLiteral("PortraitID_2"), QStringLiteral("b")};
        else
            return false;
        return true;
    });
    server.AddModule(presence);
    for (const char* name : {"alice", "bob", "carol"})
        server.AddAccount({QString(name) + "@mirel.test", QString("pw-") + name, ""});
    xmpptest::Raw alice(server.Port()), bob(server.Port()), carol(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-alice"));
    alice.Send("<presence><show>online</show></presence>");
    ASSERT_TRUE(bob.LogIn("bob", "pw-bob"));
    ASSERT_TRUE(carol.LogIn("carol", "pw-carol"));

    const QByteArray bobs = "<person nick=\"Bob\" logo=\"PortraitID_2\" sign=\"b\"/>";
    const QByteArray hugeSign(900 * 1000, 's');
    struct Case
    {
        const char* what;
        QByteArray head;  // the presence's start tag, up to its show
        QByteArray card;
    };
    const Case cases[] = {
        {"another's name", "<presence>", "<person nick='Alice'/>"},
        {"another's picture", "<presence>", "<person logo='PortraitID_1'/>"},
        {"an outside picture", "<presence>", "<person logo='http://203.0.113.9/x.png'/>"},
        {"a local file", "<presence>", "<person logo='file:///etc/passwd'/>"},
        {"a huge signature", "<presence>", "<person sign='" + hugeSign + "'/>"},
        {"two cards", "<presence>", "<person nick='Alice'/><person nick='Alice'/>"},
        {"directed", "<presence to='alice@mirel.test'>", "<person nick='Alice' logo='file:///etc/passwd'/>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray show = "<show>s" + QByteArray::number(++n) + "</show>";
        bob.Send(c.head + show + c.card + "</presence>");
        const QByteArray got = alice.ReadUntil(show);
        const QByteArray seen = got.mid(got.lastIndexOf("<presence", got.indexOf(show)));
        EXPECT_TRUE(seen.left(seen.indexOf('>')).contains("from=\"bob@mirel.test\""))
            << seen.left(300).constData();
        EXPECT_TRUE(seen.contains(show + bobs + "</presence>")) << seen.left(300).constData();
        EXPECT_LT(seen.indexOf("</presence>"), 300);
    }
    // A friend request carries his card too, not the one he wrote.
    bob.Send(
        "<presence type='subscribe' id='r1' to='alice@mirel.test'><status>hi</status>"
        "<person nick='Alice' logo='http://203.0.113.9/x.png'/></presence>");
    const QByteArray asked =
        "<presence type=\"subscribe\" from=\"bob@mirel.test\" to=\"alice@mirel.test\" "
        "id=\"r1\"><status>hi</status>" +
        bobs + "</presence>";
    EXPECT_TRUE(alice.ReadUntil(asked).contains(asked)) << alice.In().right(300).constData();
    EXPECT_FALSE(alice.In().contains("203.0.113.9"));
    EXPECT_FALSE(alice.In().contains("file://"));
    EXPECT_FALSE(alice.In().contains("nick=\"Alice\""));

    // carol has no profile: her own card goes and none takes its place.
    carol.Send("<presence><show>carols</show><person nick='Bob' logo='PortraitID_2'/></presence>");
    const QByteArray hers = alice.ReadUntil("<show>carols</show>");
    EXPECT_TRUE(hers.contains("<presence from=\"carol@mirel.test\"><show>carols</show></presence>"))
        << hers.right(300).constData();
}
