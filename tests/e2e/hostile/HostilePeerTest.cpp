// alice in a real Mirel program against the local operator in its usual set-up (the XMPP stream
// switched to TLS); her friend bob is a hand-made client (HostilePeer) that logs in as the program
// does and then writes stanzas no program of ours would: a nickname with markup, script and
// links in a message, a read report for her message to carol, a picture on a host that is not
// the operator's, a right-to-left override, file names that climb out of a folder or do not fit
// on a disk, and a message that claims to come from carol; a stream host that sends one byte every
// 5 s; then a flood of 3,000 presences, an INVITE written straight to her SIP port, not through
// the operator's proxy, and during her call a call request of carol's under the call's id and a
// nickname of 1 MB. Her windows are read
// as a screen reader and a copy of the message view show them; her files complement it.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/hostile/HostilePeer.h"
#include "tests/e2e/hostile/OfferSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtNetwork/QUdpSocket>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;
using e2e::U;

// alice with two friends: bob, whose client is the hand-made one, and carol, who stays away.
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob", "carol"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "mobile": "+8613800000003", "friends": ["alice"]}
  ]
}
)";

// The message blocks of a copied view: each block's HTML from its "msg_" div on.
QStringList Blocks(const QString& html)
{
    QStringList blocks;
    const QStringList parts = html.split("<div id=\"msg_");
    for (int i = 1; i < parts.size(); ++i) {
        if (!parts[i].startsWith("root_"))
            blocks << QString(parts[i]).replace("&nbsp;", " ").replace(QChar(0xa0), ' ');
    }
    return blocks;
}

// The block of `html` that holds `text` (empty when none does).
QString BlockWith(const QString& html, const QString& text)
{
    for (const QString& block : Blocks(html))
        if (block.contains(text))
            return block;
    return QString();
}

// The wire id ("msgSequence") of the person's stored message with `friendId` holding `text`.
QString StoredSequence(const Person& who, const QString& friendId, const QString& text)
{
    QString found;
    e2e::ForEachMessageTable(who, [&](sqlite3* db, const QString& table) {
        sqlite3_stmt* query = nullptr;
        const QByteArray sql =
            "select msgSequence from " + table.toUtf8() + " where friendUserID = ? and msgContent like ?";
        const QByteArray id = friendId.toUtf8();
        const QByteArray like = "%" + QString(text).replace(' ', "&nbsp;").toUtf8() + "%";
        if (found.isEmpty() && sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, id.constData(), id.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(query, 2, like.constData(), like.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_text(query, 0))
                found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    });
    return found;
}

// The files below `folder` whose name contains `part`.
QStringList FilesWith(const QString& folder, const QString& part)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().contains(part))
            found << path;
    }
    return found;
}

QByteArray Chat(const QString& to, const QString& id, const QByteArray& inner,
                const QString& from = QString())
{
    return "<message type=\"chat\" to=\"" + to.toUtf8() + "\" id=\"" + id.toUtf8() + "\"" +
           (from.isEmpty() ? QByteArray() : " from=\"" + from.toUtf8() + "\"") + ">" + inner + "</message>";
}

QByteArray Body(const QString& text)
{
    return "<body>" + text.toHtmlEscaped().toUtf8() + "</body>";
}

class HostilePeerCase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
    }

    void AcceptOffer(const QString& title) { e2e::AcceptOffer(*alice, title); }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
};

TEST_F(HostilePeerCase, WhatAHostileFriendSendsShowsAsTextAndReachesNothingElse)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    const QString to = "alice@mirel.test";

    // A nickname with markup: the friend row, the chat window's title and its side card show its
    // characters. The operator puts the profile's card into every presence, so the name goes
    // into his profile; what he writes into the presence in its place is dropped.
    const QString nick = "<b>Bo</b><i>b</i>";
    ASSERT_EQ(bob.PutOwnProfile(R"({"PrivateProfile":{"DisplayName":")" + nick.toUtf8() + R"("}})"), 200);
    bob.Send("<presence><show>online</show><person nick=\"Alice\"/></presence>");
    ASSERT_FALSE(alice->WaitNode(e2e::Role("table cell", nick), 15000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();

    // alice writes to carol, who is away.
    const Node carolChat = e2e::OpenChat(*alice, "Carol");
    ASSERT_FALSE(carolChat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::SendText(*alice, carolChat, "for carol only");
    QString carolsId;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            carolsId = StoredSequence(*alice, "carol", "for carol only");
            return !carolsId.isEmpty();
        },
        10000 * e2e::Slowdown()));

    const Node chat = e2e::OpenChat(*alice, nick);
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(e2e::InWindow(*alice, chat, e2e::Role("label", nick)).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();

    // alice writes to bob: his link carries neither her words nor his token in clear.
    e2e::SendText(*alice, chat, "hello bob");
    const QByteArray hello = bob.WaitStanza("hello bob", 15000 * e2e::Slowdown());
    ASSERT_FALSE(hello.isEmpty());
    const QString helloId = HostilePeer::Attribute(hello, "id");
    const QByteArray wire = bob.Wire();
    EXPECT_TRUE(wire.contains("starttls"));
    for (const QByteArray& secret :
         {QByteArray("hello bob"), bob.Token(), ("PC:" + bob.Jid().toUtf8() + ":" + bob.Token()).toBase64()})
        EXPECT_FALSE(wire.contains(secret)) << secret.toStdString();

    // A read report for the message to carol, then his own one for his message.
    for (const QString& id : {carolsId, helloId})
        bob.Send("<message type=\"normal\" to=\"" + to.toUtf8() + "\" id=\"r-" + id.toUtf8() +
                 "\"><read xmlns=\"urn:xmpp:receipts\" id=\"" + id.toUtf8() + "\"/></message>");
    // Markup, script and links of other schemes; a right-to-left override; a picture on a host
    // that is not the operator's; a message that names carol as its sender.
    const QString markup =
        "<script>alert(1)</script><b>bold</b> javascript:alert(2) file:///etc/passwd "
        "<a href=\"javascript:alert(3)\">js</a><a href=\"file:///etc/passwd\">f</a>";
    bob.Send(Chat(to, "m-markup", Body(markup)));
    const QString rlo(QChar(0x202E));
    bob.Send(Chat(to, "m-rlo", Body("left " + rlo + "txt.exe")));
    e2e::SilentListener elsewhere;
    ASSERT_NE(elsewhere.Port(), 0);
    bob.Send(Chat(to, "m-picture",
                  "<body>look</body><html/><image src=\"http://127.0.0.1:" +
                      QByteArray::number(elsewhere.Port()) + "/look.png\" size=\"1200\"/>"));
    bob.Send(Chat(to, "m-spoofed", Body("signed carol"), "carol@mirel.test"));

    // Files whose names climb out of the receive folder or do not fit on a disk: received inside
    // the folder, under a plain and a shortened name.
    e2e::PeerStreamHost streamHost;
    const QString receive = alice->UserFolder() + "FileRecv";
    const struct
    {
        QString offered, found;
    } files[] = {
        {"../../escape.txt", "escape.txt"},
        {QString(300, 'n') + ".txt", QString(200, 'n')},
        // An override, a zero-width space and a C1 control: gone or a blank.
        {"x" + QString(QChar(0x202E)) + "evil" + QChar(0x200B) + QChar(0x85) + ".txt", "xevil .txt"}};
    for (const auto& file : files) {
        const QByteArray content = "the content of " + file.offered.toUtf8();
        const QString sid = bob.OfferFile(to, file.offered, content.size());
        ASSERT_NO_FATAL_FAILURE(AcceptOffer(nick));
        ASSERT_TRUE(bob.SendFile(to, sid, streamHost, content, 20000 * e2e::Slowdown()))
            << file.offered.toStdString();
        QStringList received;
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                received = FilesWith(alice->Home(), file.found);
                return received.size() == 1 && QFileInfo(received[0]).size() == content.size();
            },
            20000 * e2e::Slowdown()))
            << received.join('\n').toStdString();
        if (received.size() == 1) {
            EXPECT_EQ(QFileInfo(received[0]).absolutePath(), QFileInfo(receive).absoluteFilePath());
            EXPECT_LE(QFileInfo(received[0]).fileName().toUtf8().size(), 255);
        }
    }

    // bob's window: his message read, the markup and the links as text, the override closed
    // within its block, the picture failed, and the message that named carol among his.
    QStringList shown;
    // The received-file notices' names (they stand outside the message blocks).
    QStringList noticed;
    static const QRegularExpression receivedName(U("成功接收文件：<b>([^<]*)</b>"));
    const auto copy =
        e2e::WaitCopy(*alice, e2e::ChatWindow(*alice, nick), [&](const QString&, const QString& html) {
            shown = QStringList{BlockWith(html, "hello bob"), BlockWith(html, "alert(1)"),
                                BlockWith(html, "txt.exe"), BlockWith(html, "look"),
                                BlockWith(html, "signed carol")};
            noticed.clear();
            for (auto it = receivedName.globalMatch(html); it.hasNext();)
                noticed << it.next().captured(1).remove(QRegularExpression(U("[\u2066-\u2069\u200e]")));
            return shown[0].contains(U("已阅读")) &&
                   shown[3].contains("ChatImageFileUrl://URLLINK//DownLoadFailed") &&
                   !shown.contains(QString()) && noticed.size() == 3;
        });
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown[0].contains(U("已阅读"))) << shown[0].toStdString();
    const QString& markupBlock = shown[1];
    ASSERT_FALSE(markupBlock.isEmpty()) << copy.second.toStdString();
    // No element of the text made it into the page (its characters are escaped), and no link of
    // the page leads to a script or a file.
    for (const char* element : {"<script", "<b>"})
        EXPECT_FALSE(markupBlock.contains(element, Qt::CaseInsensitive)) << element << "\n"
                                                                         << markupBlock.toStdString();
    EXPECT_FALSE(markupBlock.contains(
        QRegularExpression("<a [^>]*href=\"(javascript|file):", QRegularExpression::CaseInsensitiveOption)))
        << markupBlock.toStdString();
    for (const QString& part :
         {QString("<script>alert(1)</script><b>bold</b>"), QString("javascript:alert(2)"),
          QString("<a href=\"javascript:alert(3)\">js</a>")})
        EXPECT_TRUE(copy.first.contains(part)) << part.toStdString() << "\n" << copy.first.toStdString();
    EXPECT_TRUE(shown[2].contains(rlo + "txt.exe" + QChar(0x202C))) << shown[2].toStdString();
    EXPECT_TRUE(shown[3].contains("ChatImageFileUrl://URLLINK//DownLoadFailed")) << shown[3].toStdString();
    EXPECT_EQ(elsewhere.Connections(), 0);
    EXPECT_FALSE(shown[4].isEmpty()) << copy.first.toStdString();
    // The received file's notice shows its name plain, in an isolate of its own (taken off above):
    // nothing of it turns the text around it.
    EXPECT_TRUE(noticed.contains("xevil .txt")) << noticed.join('|').toStdString();

    // carol's window: her message is still only sent, and bob's words are not hers.
    ASSERT_NO_FATAL_FAILURE(e2e::CloseChat(*alice, e2e::ChatWindow(*alice, nick)));
    const auto carols =
        e2e::WaitCopy(*alice, e2e::ChatWindow(*alice, "Carol"),
                      [](const QString& text, const QString&) { return text.contains("for carol only"); });
    const QString carolBlock = BlockWith(carols.second, "for carol only");
    EXPECT_TRUE(carolBlock.contains(U("已发送")) && !carolBlock.contains(U("已阅读")))
        << carolBlock.toStdString();
    EXPECT_FALSE(carols.first.contains("signed carol")) << carols.first.toStdString();
    // After all that, SIGTERM ends the program cleanly.
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

TEST_F(HostilePeerCase, AStreamHostThatTricklesIsGivenUpAsAnInterruptedTransfer)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    const QString to = "alice@mirel.test";
    bob.Send("<presence><show>online</show></presence>");
    ASSERT_FALSE(e2e::OpenChat(*alice, "Bob").role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    // bob offers 4 KB, and once alice accepts, his stream host sends one byte every 5 s.
    e2e::PeerStreamHost streamHost;
    const QString sid = bob.OfferFile(to, "slow.bin", 4096);
    ASSERT_NO_FATAL_FAILURE(AcceptOffer("Bob"));
    ASSERT_TRUE(bob.OpenStream(to, sid, streamHost, 20000 * e2e::Slowdown()));
    streamHost.Trickle(5000);
    QElapsedTimer stalled;
    stalled.start();
    // Her window answers meanwhile, and within the stall time-out (30 s) and a margin the transfer
    // fails with the notice that the peer interrupted it.
    QElapsedTimer read;
    read.start();
    alice->Tree();
    EXPECT_LT(read.elapsed(), 1000 * e2e::Slowdown());
    const auto copy = e2e::WaitCopy(
        *alice, e2e::ChatWindow(*alice, "Bob"),
        [](const QString& text, const QString&) {
            return text.contains(U("对方中断了")) && text.contains("slow.bin");
        },
        60000);
    EXPECT_TRUE(copy.first.contains(U("对方中断了"))) << copy.first.toStdString();
    EXPECT_LT(stalled.elapsed(), (30000 + 30000 * e2e::Slowdown()));
    // bob is told the transfer ended.
    EXPECT_FALSE(bob.WaitStanza(sid.toUtf8(), 10000 * e2e::Slowdown()).isEmpty());
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

TEST_F(HostilePeerCase, ACallRequestWithAnotherCallsIdAndAHugeNicknameLeaveTheCallAlone)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    HostilePeer carol(op.Output());
    ASSERT_TRUE(carol.LogIn("carol", "carol-password")) << carol.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");
    carol.Send("<presence><show>online</show></presence>");
    // Both rows settle where their presence puts them before one is opened.
    EXPECT_EQ(alice->WaitRowPresence("Bob", "online", 10000), "online");
    EXPECT_EQ(alice->WaitRowPresence("Carol", "online", 10000), "online");
    QThread::msleep(1000);

    // alice calls bob, who never answers the negotiation.
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node call = e2e::InWindow(*alice, chat, [](const Node& n) {
        return n.role == "push button" && n.description == U("语音通话");
    });
    ASSERT_FALSE(call.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(call);
    e2e::input::Click(call.Centre());
    const QByteArray request = bob.WaitStanza("rcs:imp:voip", 20000 * e2e::Slowdown());
    ASSERT_FALSE(request.isEmpty());
    const QString id = HostilePeer::Attribute(request, "id");
    ASSERT_FALSE(id.isEmpty()) << request.toStdString();

    // carol asks alice for a call under the id of alice's call with bob: alice's call with bob
    // still calls, and no call of carol's shows.
    carol.Send("<iq type=\"set\" id=\"" + id.toUtf8() +
               "\" to=\"alice@mirel.test\"><voip xmlns=\"rcs:imp:voip\" call-type=\"voip-voice\"/></iq>");
    const auto calling = [](const Node& n) {
        return n.role == "label" && (n.name == U("正在连接……") || n.name == U("正在呼叫……"));
    };
    QThread::msleep(3000);
    EXPECT_FALSE(e2e::InWindow(*alice, chat, calling).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(alice->Showing([](const Node& n) {
        return n.name.contains("Carol") && n.window == U("语音");
    })) << e2e::Describe(alice->Tree()).toStdString();

    // bob sends a nickname of 1 MB: her windows answer meanwhile, and her call still calls.
    bob.Send("<presence><show>online</show><person nick=\"" + QByteArray(1 << 20, 'w') + "\"/></presence>");
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer read;
        read.start();
        alice->Tree();
        EXPECT_LT(read.elapsed(), 1000 * e2e::Slowdown()) << "round " << round;
    }
    EXPECT_FALSE(e2e::InWindow(*alice, chat, calling).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// bob puts a field of 1 MB into his own profile: the address book refuses it. A name and a
// signature of 1,000 characters it takes; alice's list shows the name cut to 256 characters, and
// her window answers meanwhile.
TEST_F(HostilePeerCase, AHugeProfileFieldIsRefusedAndALongOneShowsCut)
{
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    const QByteArray huge(1 << 20, 'w');
    EXPECT_EQ(bob.PutOwnProfile(R"({"PrivateProfile":{"DisplayName":")" + huge + R"("}})"), 400);
    EXPECT_EQ(bob.PutOwnProfile(R"({"PrivateProfile":{"Notes":")" + huge + R"("}})"), 400);
    const QString name = "Bob" + QString(997, 'w');
    EXPECT_EQ(bob.PutOwnProfile(R"({"PrivateProfile":{"DisplayName":")" + name.toUtf8() + R"(","Notes":")" +
                                QByteArray(1000, 's') + R"("}})"),
              200);

    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node row = alice->WaitNode(
        [](const Node& n) { return n.role == "table cell" && n.name.startsWith("Bobwww"); }, 15000);
    ASSERT_FALSE(row.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(row.name.startsWith(name.left(256))) << row.name.size();
    EXPECT_FALSE(row.name.contains(name.left(257))) << row.name.size();
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer read;
        read.start();
        const e2e::Nodes tree = alice->Tree();
        EXPECT_LT(read.elapsed(), 1000 * e2e::Slowdown()) << "round " << round;
        for (const Node& n : tree)
            EXPECT_FALSE(n.name.contains(QString(300, 's')) || n.name.contains(name.left(257)))
                << n.role.toStdString() << " " << n.name.size();
    }
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

TEST_F(HostilePeerCase, AFloodOfPresencesLeavesTheWindowAnsweringAndEndsOnTheNewest)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    // Each presence names another nick; the operator replaces it with the profile's card, so the
    // row keeps the profile's name and the flood changes the status.
    ASSERT_EQ(bob.PutOwnProfile(R"({"PrivateProfile":{"DisplayName":"flood"}})"), 200);
    auto presence = [](int i) {
        return "<presence><show>" + QByteArray(i % 2 ? "online" : "busy") + "</show><person nick=\"flood-" +
               QByteArray::number(i) + "\"/></presence>";
    };
    bob.Send(presence(1));
    ASSERT_FALSE(alice->WaitNode(e2e::Role("table cell", "flood"), 15000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_EQ(alice->WaitRowPresence("flood", "online", 10000), "online");
    // How long a read of her windows takes while nothing comes: the slowest of a few, since on
    // busy cores one read alone varies by hundreds of milliseconds.
    QElapsedTimer timer;
    qint64 quiet = 0;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        alice->Tree();
        quiet = std::max(quiet, timer.elapsed());
    }

    // 3,000 presences in one write, each with another name, the last one busy.
    QByteArray flood;
    for (int i = 2; i <= 3000; ++i)
        flood += presence(i);
    bob.Send(flood);
    // While they are worked through, the window answers the screen reader about as it did before.
    // The work shares the cores with the reads, so the allowance grows with how slow a quiet read
    // was; a window that stops answering until the whole flood is done still goes past it.
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        alice->Tree();
        EXPECT_LT(timer.elapsed(), 2 * quiet + 500 * e2e::Slowdown())
            << "round " << round << ", quiet " << quiet;
    }
    EXPECT_EQ(alice->WaitRowPresence("flood", "busy", 20000), "busy");
    EXPECT_TRUE(alice->WaitNode(e2e::Role("table cell", "flood-3000"), 1000).role.isEmpty());

    // What the program logged of it is for alice alone: no other user of the machine reads a log.
    int logs = 0;
    for (QDirIterator it(alice->DataRoot() + "Log", QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo log(it.next());
        ++logs;
        EXPECT_EQ(
            log.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions())
            << log.filePath().toStdString();
    }
    EXPECT_GT(logs, 0);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// A local program that writes an INVITE "from bob" for alice to the operator's own SIP port, with
// no credentials, is challenged and reaches no one: alice, registered while she calls bob, shows no
// call of his.
TEST_F(HostilePeerCase, AnInviteWithoutCredentialsThroughTheOperatorIsChallengedAndReachesNoOne)
{
    const QString address = op.Address("sip");
    const quint16 operatorSip = static_cast<quint16>(address.mid(address.indexOf(':') + 1).toUInt());
    ASSERT_NE(operatorSip, 0) << address.toStdString();
    quint16 sipPort = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::Any), 0));
        sipPort = probe.localPort();
    }
    QFile config(alice->ProgramFolder() + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write(QString("[LocalSipPort]\nLocalSipPort=%1\n").arg(sipPort).toUtf8());
    config.close();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");
    // alice calls bob, who never answers the negotiation: her stack registers at the operator.
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node call = e2e::InWindow(*alice, chat, [](const Node& n) {
        return n.role == "push button" && n.description == U("语音通话");
    });
    ASSERT_FALSE(call.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(call);
    e2e::input::Click(call.Centre());
    ASSERT_TRUE(alice->WaitUdpPort(sipPort, 20000)) << alice->Logs().toStdString();

    // mallory's INVITE "from bob" for alice: challenged, never passed on (a while is given for her
    // registration: an unregistered alice would get 480 either way).
    QList<int> statuses;
    for (int round = 0; round < 20; ++round) {
        statuses = HostilePeer::SipInvite(operatorSip, "bob", 5000 * e2e::Slowdown(), "sip:alice@mirel.test");
        if (!statuses.isEmpty() && statuses.last() != 480)
            break;
        QThread::msleep(500);
    }
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), 407);
    EXPECT_FALSE(statuses.contains(180));
    EXPECT_FALSE(alice->Showing([](const Node& n) { return n.window == U("语音"); }))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

TEST_F(HostilePeerCase, AnInviteStraightToTheSipPortIsRefusedAndHoldsNoCallSlot)
{
    // alice's SIP stack starts at a port the test knows.
    quint16 sipPort = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::Any), 0));
        sipPort = probe.localPort();
    }
    QFile config(alice->ProgramFolder() + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write(QString("[LocalSipPort]\nLocalSipPort=%1\n").arg(sipPort).toUtf8());
    config.close();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");

    // alice calls bob, who never answers the negotiation: her stack registers and listens.
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node call = e2e::InWindow(*alice, chat, [](const Node& n) {
        return n.role == "push button" && n.description == U("语音通话");
    });
    ASSERT_FALSE(call.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(call);
    e2e::input::Click(call.Centre());
    // Her panel shows the call under way.
    EXPECT_FALSE(e2e::InWindow(*alice, chat,
                               [](const Node& n) {
                                   return n.role == "label" &&
                                          (n.name == U("正在连接……") || n.name == U("正在呼叫……"));
                               })
                     .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    // Her program holds the port: seen from outside, as a socket listing shows it. A look that
    // bound the port itself would, at the wrong moment, make her stack move on to the next port of
    // its run.
    const auto held = [&] {
        QStringList ports;
        for (const quint16 port : alice->UdpPorts())
            ports << QString::number(port);
        return ports.join(' ').toStdString();
    };
    ASSERT_TRUE(alice->WaitUdpPort(sipPort, 20000)) << "port " << sipPort << ", hers: " << held() << "\n"
                                                    << alice->Logs().toStdString();

    // mallory writes to that port himself, twice: refused each time, before any ringing, and
    // never busy (no call of his holds the slot); alice's program shows no call of his.
    for (int round = 0; round < 2; ++round) {
        const QList<int> statuses = HostilePeer::SipInvite(sipPort, "mallory", 10000 * e2e::Slowdown());
        ASSERT_FALSE(statuses.isEmpty()) << "round " << round;
        EXPECT_EQ(statuses.last(), 403) << "round " << round;
        EXPECT_FALSE(statuses.contains(180)) << "round " << round;
    }
    EXPECT_FALSE(alice->Showing([](const Node& n) { return n.window == U("语音"); }))
        << e2e::Describe(alice->Tree()).toStdString();
    // SIGTERM while her own call still waits: the program ends it and goes.
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace
