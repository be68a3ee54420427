// What the two-process chat suites share: the client process (mirel_chat_client) with what it has
// printed, and the fixture of the local operator with alice and bob, each in a private folder; the
// pictures go into the folder MIREL_CHAT_SHOTS names, else into the test's temporary folder.
#pragma once

#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QString>

// One client process (mirel_chat_client) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account,
               const QString& peer)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_chat_client"),
                                    {root, auth, ca, account, account + "-password", peer}, account,
                                    "CHAT_DEBUG");
    }
    void Stop() { ClientProcess::Stop(15000); }
};

class ChatEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        // The operator's demo accounts: alice and bob, friends of each other.
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca"})) << op.Output().constData();
        shots = qEnvironmentVariableIsSet("MIREL_CHAT_SHOTS") ? qEnvironmentVariable("MIREL_CHAT_SHOTS")
                                                              : tmp.Path() + "/shots";
        ASSERT_TRUE(QDir().mkpath(shots));
    }
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        op.Stop();
    }
    void Open(Client& client, const QString& account, const QString& peer)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account, peer));
        ASSERT_EQ(client.Next("login ", 90000), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("ready"), QStringLiteral("ready")) << client.Seen().toStdString();
    }
    // Types the text into the sender's input box and clicks send; the receiver shows it.
    void Say(Client& from, Client& to, const QString& text)
    {
        from.Send("type " + text);
        ASSERT_FALSE(from.Next("typed").isNull()) << from.Seen().toStdString();
        from.Send("send");
        ASSERT_FALSE(from.Next("sent").isNull()) << from.Seen().toStdString();
        // The server's answer marks the stored message sent (status 2).
        EXPECT_FALSE(from.Next("status 2 ", 30000).isNull()) << from.Seen().toStdString();
        ASSERT_EQ(to.Next("recv "), "recv " + text) << to.Seen().toStdString();
        EXPECT_EQ(to.Ask("has " + text, "has"), QStringLiteral("has 1")) << to.Seen().toStdString();
        EXPECT_EQ(from.Ask("has " + text, "has"), QStringLiteral("has 1")) << from.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    QString shots;
    Client alice;
    Client bob;
};
