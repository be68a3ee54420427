// Wrong logins at the operator's XMPP server slow down: on one link the first few refusals come at
// once, then each waits and the link reads nothing more meanwhile, so that guesses sent in a row
// are answered one slow refusal at a time; the owner's own login on another link goes through at
// once all the while.
#include "operator/common/LoginThrottle.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

using namespace mirelpeers;
using xmpptest::kHeader;
using xmpptest::Raw;

TEST(ServerLoginSlowdown, WrongPlainLoginsOnOneLinkWaitAndTheOwnersLoginGoesThrough)
{
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});

    Raw guesser(server.Port());
    guesser.Send(kHeader);
    guesser.ReadUntil("version=\"1.0\">");
    QByteArray guesses;
    for (int i = 0; i < 50; ++i)
        guesses += guesser.Plain("alice", "guess" + QByteArray::number(i));
    QElapsedTimer timer;
    timer.start();
    guesser.Send(guesses);
    // The free refusals come at once; the next waits its second.
    const int free = LoginThrottle::kFreeFailures;
    EXPECT_EQ(guesser.ReadFor(static_cast<int>(LoginThrottle::kFirstDelayMs / 2)).count("</failure>"), free);

    // alice logs in meanwhile, at once.
    QElapsedTimer own;
    own.start();
    Raw alice(server.Port());
    EXPECT_TRUE(alice.LogIn("alice", "pw-a"));
    EXPECT_LT(own.elapsed(), LoginThrottle::kFirstDelayMs / 2);

    const QByteArray later = guesser.ReadFor(static_cast<int>(LoginThrottle::kFirstDelayMs));
    EXPECT_EQ(later.count("</failure>"), free + 1);
    EXPECT_GE(timer.elapsed(), LoginThrottle::kFirstDelayMs);
}
