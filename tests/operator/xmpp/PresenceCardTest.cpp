// An account's presence as its friends get it from the XMPP server: with the card of its profile
// (name, head picture, signature) as its "person" element where the sender's own card names
// nothing else, and given to them again, with the new picture, when the picture changes.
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

    // What the sender's own card names stays; the profile fills in the rest.
    alice.Send("<presence><show>away</show><person nick=\"Own\"/></presence>");
    const QByteArray own = bob.ReadUntil("<show>away</show>");
    EXPECT_TRUE(
        own.contains("<show>away</show><person nick=\"Own\" "
                     "logo=\"/v1/photos/profiles?PhotoID=81&amp;V=7\" sign=\"晴\"/>"))
        << own.constData();
}
