// The operator's short-message gateway: a message reaches its log once, for the client's first
// receivers, a body past its bound is refused, and the log stays within its bound.
#include "operator/xmpp/ShortMessageModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace mirelpeers;
using xmpptest::Raw;

namespace {

// Receiver i gets the number 138 followed by 10000000 + i, so i = 0 gives 13810000000 and i = 49
// gives 13810000049; the numbers are distinct and their order shows which receivers were kept.
QByteArray ShortMessage(const char* id, int receivers, int bodyChars)
{
    QByteArray addresses;
    for (int i = 0; i < receivers; ++i)
        addresses += "<address type='to' jid='138" + QByteArray::number(10000000 + i) + "'/>";
    // The first literal is wrapped in QByteArray because two char pointers can't be added.
    return QByteArray("<message type='sm' to='multicast.mirel.test' id='") + id + "'><body>" +
           QByteArray(bodyChars, 'b') + "</body><addresses xmlns='http://jabber.org/protocol/address'>" +
           addresses + "</addresses></message>";
}

}  // namespace

TEST(ShortMessageModule, TakesTheFirstReceiversAndBoundsTheBodyAndTheLog)
{
    // Declared before the server, so the folder is removed only after the server is destroyed.
    QTemporaryDir tmp;
    const QString log = tmp.path() + "/sms.log";
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    ASSERT_TRUE(server.Start(o));
    const qint64 bound = 64 * 1024;
    server.AddModule(std::make_shared<ShortMessageModule>(log, bound));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));

    // The body sits exactly at its bound and the receivers ten past theirs: the extra receivers
    // are dropped without refusing the message.
    alice.Send(
        ShortMessage("many", ShortMessageModule::kMaxReceivers + 10, ShortMessageModule::kMaxBodyChars));
    alice.Send(ShortMessage("long", 1, ShortMessageModule::kMaxBodyChars + 1));
    const QByteArray answers = alice.ReadUntil("id=\"long\"");
    EXPECT_TRUE(answers.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"many\""))
        << answers.left(400).toStdString();
    EXPECT_TRUE(answers.contains("not-acceptable")) << answers.right(400).toStdString();
    const QList<ShortMessageRecord> records = ReadShortMessageLog(log);
    // Also shows that the refused message left no record, and guards last() and first() below
    // against an empty list.
    ASSERT_EQ(records.size(), ShortMessageModule::kMaxReceivers);
    // Index 49 is the last one kept, so this literal holds only while kMaxReceivers is 50.
    EXPECT_EQ(records.last().to, "13810000049");
    EXPECT_EQ(records.first().body.size(), ShortMessageModule::kMaxBodyChars);
    // The body is written once per message, not once per receiver.
    EXPECT_LT(QFileInfo(log).size(), 2 * ShortMessageModule::kMaxBodyChars);

    // A hundred bodies overrun the 65536-byte bound only if each is longer than 655 characters.
    for (int i = 0; i < 100; ++i)
        alice.Send(ShortMessage(QByteArray("m" + QByteArray::number(i)).constData(), 2,
                                ShortMessageModule::kMaxBodyChars));
    alice.ReadUntil("id=\"m99\"");
    EXPECT_LE(QFileInfo(log).size(), bound);
    const QList<ShortMessageRecord> newest = ReadShortMessageLog(log);
    ASSERT_FALSE(newest.isEmpty());
    EXPECT_EQ(newest.last().id, "m99");
    // Each message adds an even number of records, 50 for the first and 2 for each later one, so
    // dropping whole messages keeps the count even.
    EXPECT_EQ(newest.size() % 2, 0) << "whole lines only";
}
