// What waits for an absent account stays within his caps whichever way it comes: copies of a
// message to several people count against them as his own messages do.
#include "operator/xmpp/MultiSendModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mirelpeers;
using xmpptest::Raw;

TEST(ServerAbsentCaps, CopiesOfAMessageToSeveralPeopleStayWithinAnAbsentReceiversCap)
{
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    o.queueCount = 3;
    ASSERT_TRUE(server.Start(o));
    server.AddModule(std::make_shared<MultiSendModule>());
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});
    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
    QByteArray sent;
    for (int i = 1; i <= 5; ++i)
        sent += "<message id='mm" + QByteArray::number(i) +
                "' to='multicast.mirel.test' type='chat'><body>to you all</body>"
                "<addresses xmlns='http://jabber.org/protocol/address'>"
                "<address type='to' jid='bob@mirel.test'/></addresses></message>";
    alice.Send(sent + "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    alice.ReadUntil("id=\"p1\"");
    EXPECT_EQ(server.OfflineCount("bob@mirel.test"), o.queueCount);
}
