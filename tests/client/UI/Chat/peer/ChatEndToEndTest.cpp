// Two accounts of the local operator chat with each other, each in a client process of its own
// with the program's login road, managers and a real chat window (mirel_chat_client), under a
// private X server: text is typed into the input box and sent with the send button, is marked
// sent when the server answers, and shows in the other's window; the answer comes back the same
// way; a text that carries markup and script arrives as text and runs nothing; a file offered
// through one window and accepted in the other arrives byte for byte under one plain name in the
// receive folder. Both windows are saved as pictures (into the folder MIREL_CHAT_SHOTS names, else
// into the test's temporary folder).
#include "tests/client/UI/Chat/peer/ChatPeers.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

TEST_F(ChatEndToEndTest, TypedTextGoesBothWaysAndPeerMarkupStaysText)
{
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    Say(alice, bob, QString::fromUtf8("Hello Bob, 晚上七点见？"));
    Say(bob, alice, QString::fromUtf8("好的 Alice, see you at seven"));

    // Markup and script from a peer arrive as the characters that were typed.
    const QString attack =
        QStringLiteral("<img src=x onerror=window.pwned=1><script>window.pwned=2</script><b>b</b>");
    Say(alice, bob, attack);
    EXPECT_EQ(bob.Ask("scripted", "scripted"), QStringLiteral("scripted 0")) << bob.Seen().toStdString();
    EXPECT_EQ(alice.Ask("scripted", "scripted"), QStringLiteral("scripted 0")) << alice.Seen().toStdString();

    for (Client* client : {&alice, &bob}) {
        const QString file = shots + (client == &alice ? "/chat-alice.png" : "/chat-bob.png");
        EXPECT_EQ(client->Ask("shot " + file, "shot"), QStringLiteral("shot OK"));
        EXPECT_GT(QFileInfo(file).size(), 10000) << file.toStdString();
    }
}

TEST_F(ChatEndToEndTest, AFileOfferedInOneWindowArrivesByteForByteInTheOther)
{
    Open(alice, "alice", "bob");
    Open(bob, "bob", "alice");

    // 300 KiB of every byte value, so nothing is lost or changed on the way.
    QByteArray bytes;
    for (int i = 0; i < 300 * 1024; ++i)
        bytes.append(static_cast<char>((i * 7 + i / 251) & 0xFF));
    const QString path = tmp.Path() + "/report 1.doc";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Files go only to a peer the friend manager shows online.
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return alice.Ask("peerstatus", "peerstatus") == "peerstatus 7"; }, 30000))
        << alice.Seen().toStdString();
    EXPECT_EQ(alice.Ask("offer " + path, "offered"), QStringLiteral("offered 1"))
        << alice.Seen().toStdString();
    ASSERT_EQ(bob.Next("invite "), QStringLiteral("invite report 1.doc")) << bob.Seen().toStdString();
    const QString accepting = bob.Ask("accept", "accepting");
    ASSERT_TRUE(accepting.endsWith("/report 1.doc.tmp")) << accepting.toStdString();
    const QString receiving = accepting.mid(QStringLiteral("accepting ").size());
    ASSERT_FALSE(alice.Next("ftaccepted ").isNull()) << alice.Seen().toStdString();
    const QString bobClosed = bob.Next("ftclosed ", mireltest::kLongestWaitMs);
    EXPECT_TRUE(bobClosed.endsWith(" 0")) << "bob's end of the transfer (ftclosed ... 0); bob saw:\n"
                                          << bob.Seen().toStdString();
    const QString aliceClosed = alice.Next("ftclosed ", 60000);
    EXPECT_TRUE(aliceClosed.endsWith(" 0")) << "alice's end of the transfer (ftclosed ... 0); alice saw:\n"
                                            << alice.Seen().toStdString();

    EXPECT_EQ(bob.Ask("files", "files"), QStringLiteral("files report 1.doc")) << bob.Seen().toStdString();
    QFile received(receiving.left(receiving.size() - 4));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << received.fileName().toStdString();
    EXPECT_TRUE(received.readAll() == bytes);
    EXPECT_EQ(bob.Ask(QString::fromUtf8("has 成功接收文件"), "has"), QStringLiteral("has 1"));
    // The sender's notice waits for its window's next show when that window is not the active one.

    const QString file = shots + "/chat-files-bob.png";
    EXPECT_EQ(bob.Ask("shot " + file, "shot"), QStringLiteral("shot OK"));
}
