// alice in a real Mirel program with the chat window of her friend bob open; bob is a hand-made
// client (HostilePeer) that sends what costs a receiver the most to show: a PNG of a few hundred
// kilobytes that declares 16000 x 16000 pixels (a gigabyte decoded), a plain message after it, a
// word of a million letters (to her open window, to her closed one and in a group), a roster
// push of megabytes that her program does not take, a group nick of a million letters before 200
// words in the group, and 10,000 presences in 10 s. Her window keeps answering the screen reader
// within a second, her program's memory and store stay bounded, the view shows a placeholder for
// the picture and the start of the word with a notice, and the error answer to the push does not
// carry the push back. And a post of hers in the group made before the operator restarts reaches
// bob and her store once.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/groups/GroupSteps.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace hostileviews {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;
using e2e::U;

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]}
  ],
  "groups": [
    {"id": "hikers", "name": "Weekend Hikers", "owner": "alice", "type": "open", "members": ["bob"]}
  ]
}
)";

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << quint32(data.size());
    stream.writeRawData(type.constData(), type.size());
    stream.writeRawData(data.constData(), data.size());
    const QByteArray both = type + data;
    stream << quint32(
        crc32(0, reinterpret_cast<const Bytef*>(both.constData()), static_cast<uInt>(both.size())));
    return out;
}

// A black RGB PNG of side x side pixels, whole and valid, deflated row by row: for 16000 pixels
// well under a megabyte.
QByteArray BlackPng(quint32 side)
{
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream << side << side << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const QByteArray row(1 + 3 * static_cast<int>(side), '\0');
    QByteArray data;
    QByteArray out(1 << 16, '\0');
    for (quint32 y = 0; y < side; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            data.append(out.constData(), out.size() - static_cast<int>(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
           PngChunk("IEND", QByteArray());
}

// Uploads `content` as `name` to the operator's upload server with bob's credentials, as his
// program would; the download address it hands out (empty when none came).
QString Upload(const e2e::Operator& op, const HostilePeer& peer, const QString& name,
               const QByteArray& content)
{
    QString ca;
    for (const QString& line : op.Output().split('\n'))
        if (line.startsWith("ca "))
            ca = line.mid(3).trimmed();
    const QString address = op.Address("upload");
    const int colon = address.lastIndexOf(':');
    QSslSocket socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(ca));
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(address.left(colon), static_cast<quint16>(address.mid(colon + 1).toUInt()));
    if (!socket.waitForEncrypted(10000))
        return QString();
    const QByteArray user = peer.Jid().section('@', 0, 0).toUtf8();
    const QByteArray document = "<uploadFileForURL><account>" + user +
                                "</account><uploadContentInfo><contentName>" + name.toUtf8() +
                                "</contentName><contentSize>" + QByteArray::number(content.size()) +
                                "</contentSize></uploadContentInfo></uploadFileForURL>";
    const QByteArray body = "--B\r\nContent-Type: text/xml\r\n\r\n" + document +
                            "\r\n--B\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() +
                            "\"\r\n\r\n" + content + "\r\n--B--\r\n";
    socket.write("POST /lumeriaApp/extIntf/IUploadAndDownload HTTP/1.1\r\nHost: " + address.toUtf8() +
                 "\r\nContent-Type: multipart/related; boundary=B\r\nAuthorization: Basic " +
                 (user + ":" + peer.Token()).toBase64() + "\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 20000 &&
           !answer.contains("</downloadUrl>")) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    const QRegularExpressionMatch url =
        QRegularExpression("<downloadUrl>([^<]+)</downloadUrl>").match(QString::fromUtf8(answer));
    return url.hasMatch() ? url.captured(1).replace("&amp;", "&") : QString();
}

class HostileViews : public e2e::AliceCase
{
protected:
    HostileViews() : AliceCase(kAccounts) {}

    // Reads alice's windows again and again for `ms`, or until `until` holds (checked between reads,
    // and at least `ms` in all), and fails for every read that took longer than a window that
    // answers within a second takes: a second on top of the quiet read time, which on busy cores
    // varies as much again (a window held by the layout of one of these tries takes several). A
    // sanitizer build runs the busy program several times slower than the quiet one: the whole bound
    // grows with it there, as the memory bounds do.
    void AnswersWhile(
        const char* what, int ms, const std::function<bool()>& until = [] { return true; })
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer read;
        int reads = 0;
        while (total.elapsed() < ms * e2e::Slowdown() ||
               (!until() && total.elapsed() < 60000 * e2e::Slowdown())) {
            read.start();
            alice->Tree();
            ++reads;
            EXPECT_LT(read.elapsed(), ReadBound()) << what << ", read " << reads << ", quiet " << quiet;
        }
        EXPECT_TRUE(until()) << what;
    }

    // alice's program, logged in, and bob's client, logged in too.
    void StartBoth()
    {
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
        peer = std::make_unique<HostilePeer>(op.Output());
        ASSERT_TRUE(peer->LogIn("bob", "bob-password")) << peer->Error().toStdString();
    }

    // How long a read of her windows takes while nothing comes.
    void MeasureQuiet() { quiet = std::max(quiet, QuietRead()); }
    // The longest a read of a window that answers within a second may take (see AnswersWhile).
    qint64 ReadBound() const { return (2 * quiet + 1000) * e2e::Slowdown(); }

    std::unique_ptr<HostilePeer> peer;  // bob's client
    qint64 quiet = 0;
};

TEST_F(HostileViews, AHugePictureALongWordAndAHeavyPushLeaveTheWindowAnsweringAndTheMemoryBounded)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostilePeer& bob = *peer;
    bob.Send("<presence><show>online</show></presence>");
    const QString to = "alice@mirel.test";
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    bob.Send("<message type=\"chat\" to=\"" + to.toUtf8() +
             "\" id=\"m-hello\"><body>hello alice</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hello alice"));
    MeasureQuiet();
    const qint64 before = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    ASSERT_GT(before, 0);

    // A roster push of 3 MB from bob, who is not the server: refused, and the answer is its id alone.
    const QByteArray push = "<iq type=\"set\" id=\"push-1\" to=\"" + to.toUtf8() +
                            "\"><query xmlns=\"rcs:roster:list\">" + QByteArray(3 << 20, 'r') +
                            "</query></iq>";
    bob.Send(push);
    const QByteArray refusal = bob.WaitStanza("id=\"push-1\"", 20000 * e2e::Slowdown());
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(refusal.contains("type=\"error\"")) << refusal.left(300).constData();
    EXPECT_LT(refusal.size(), 2048) << refusal.left(300).constData();

    // The picture: measured from its header and shown as the default picture, never decoded.
    const QByteArray png = BlackPng(16000);
    ASSERT_LT(png.size(), 2 << 20);
    const QString url = Upload(op, bob, "huge.png", png);
    ASSERT_FALSE(url.isEmpty());
    bob.Send("<message type=\"chat\" to=\"" + to.toUtf8() +
             "\" id=\"m-huge\"><body></body><html/><image src=\"" + url.toHtmlEscaped().toUtf8() +
             "\" size=\"" + QByteArray::number(png.size()) + "\"/></message>");
    const auto downloaded = [&] {
        for (QDirIterator it(alice->UserFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (QFileInfo(it.next()).size() == png.size())
                return true;
        return false;
    };
    // While it comes and after it shows, the window answers.
    AnswersWhile("the picture", 5000, downloaded);
    AnswersWhile("the picture shown", 3000);
    const auto pictureShown = [](const QString&, const QString& html) {
        return html.contains("ChatImageFileUrl://URLLINK//") && html.contains("btn_DefaultPic.png") &&
               !html.contains("DownLoadFailed");
    };
    const auto withPicture = e2e::WaitCopy(*alice, chat, pictureShown);
    EXPECT_TRUE(pictureShown(withPicture.first, withPicture.second)) << withPicture.second.toStdString();

    // A plain message after it: shown, and the window answers meanwhile (the picture is not decoded
    // again at the next layout).
    bob.Send("<message type=\"chat\" to=\"" + to.toUtf8() +
             "\" id=\"m-after\"><body>after the picture</body></message>");
    AnswersWhile("the message after the picture", 3000);
    EXPECT_TRUE(e2e::Shows(*alice, chat, "after the picture"));

    // One word of a million letters: its start shows with the notice of what is left out.
    const QString word(1000000, QLatin1Char('w'));
    bob.Send("<message type=\"chat\" to=\"" + to.toUtf8() + "\" id=\"m-word\"><body>" + word.toUtf8() +
             "</body></message>");
    AnswersWhile("the long word", 6000);
    const QString notice = U("其余 980000 个字未显示");
    const auto cut = e2e::WaitCopy(
        *alice, chat, [&](const QString& text, const QString&) { return text.contains(notice); });
    EXPECT_TRUE(cut.first.contains(notice)) << cut.first.right(300).toStdString();
    EXPECT_TRUE(cut.first.contains(QString(20000, QLatin1Char('w'))));

    // The same with her window closed: the word waits in her pending events and recent list.
    ASSERT_NO_FATAL_FAILURE(e2e::CloseChat(*alice, chat));
    bob.Send("<message type=\"chat\" to=\"" + to.toUtf8() + "\" id=\"m-word-2\"><body>" + word.toUtf8() +
             "</body></message>");
    AnswersWhile("the long word for a closed window", 6000);
    // Opened again, the window shows the stored words cut as well.
    const Node again = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(again.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    AnswersWhile("the window opened again", 3000);
    const auto stored = e2e::WaitCopy(*alice, again, [&](const QString& text, const QString&) {
        return text.count(notice) >= 1 && !text.contains(QString(20001, QLatin1Char('w')));
    });
    EXPECT_GE(stored.first.count(notice), 1) << stored.first.right(300).toStdString();
    EXPECT_FALSE(stored.first.contains(QString(20001, QLatin1Char('w'))));

    // A sanitizer's own holding of what the program freed doubles the allowance there; the whole
    // decode of the picture took over 2 GB.
    const qint64 peak = HostilePeer::ProcessKb(alice->Pid(), "VmHWM");
    EXPECT_LT(peak - before, (mireltest::kSlowdown > 1 ? 800 : 400) * 1024)
        << "before " << before << " kB, peak " << peak << " kB";
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// In the group's chat window: a word of a million letters from bob, a member, shows its start with
// the notice while the window answers.
TEST_F(HostileViews, ALongWordInAGroupLeavesItsWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostilePeer& bob = *peer;
    ASSERT_NO_FATAL_FAILURE(e2e::GroupSteps::OpenGroupTab(*alice, U("群组")));
    const Node chat = e2e::GroupSteps::OpenFromTab(*alice, "Weekend Hikers");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto say = [&](const QString& id, const QString& text) {
        bob.Send("<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" id=\"" + id.toUtf8() +
                 "\"><body>" + text.toUtf8() + "</body></message>");
    };
    say("g-hello", "hello hikers");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hello hikers"));
    MeasureQuiet();
    say("g-word", QString(1000000, QLatin1Char('g')));
    AnswersWhile("the long word in the group", 6000);
    const QString notice = U("其余 980000 个字未显示");
    const auto cut = e2e::WaitCopy(
        *alice, chat, [&](const QString& text, const QString&) { return text.contains(notice); });
    EXPECT_TRUE(cut.first.contains(notice)) << cut.first.right(300).toStdString();
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// A message of 100,000 namespace declarations (2.6 MB) ends bob's stream at the operator, as one
// of more attributes than a client's engine takes would: nothing of it reaches her, her window
// keeps answering, and bob's next login and words come through.
TEST_F(HostileViews, AStanzaOfAHundredThousandNamespacesEndsHisStreamAndNeverReachesHer)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const QByteArray to = "alice@mirel.test";
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    peer->Send("<message type=\"chat\" to=\"" + to + "\" id=\"m-hello\"><body>hello alice</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hello alice"));
    MeasureQuiet();
    QByteArray declarations;
    for (int i = 0; i < 100000; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "='urn:p" + QByteArray::number(i) + "'";
    ASSERT_GT(declarations.size(), 2500000);
    peer->Send("<message type=\"chat\" to=\"" + to + "\" id=\"m-many\"" + declarations +
               "><body>many prefixes</body></message>");
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            peer->Received(200);
            return peer->Count("policy-violation") > 0;
        },
        20000 * e2e::Slowdown()));
    AnswersWhile("a stanza of 100,000 namespace declarations", 3000);
    HostilePeer again(op.Output());
    ASSERT_TRUE(again.LogIn("bob", "bob-password")) << again.Error().toStdString();
    again.Send("<message type=\"chat\" to=\"" + to +
               "\" id=\"m-after\"><body>after the prefixes</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "after the prefixes"));
    const auto shown = e2e::WaitCopy(*alice, chat, [](const QString& text, const QString&) {
        return text.contains("after the prefixes");
    });
    EXPECT_FALSE(shown.first.contains("many prefixes")) << shown.first.toStdString();
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace hostileviews

namespace hostileviews {

// The largest value the query gives over alice's databases (-1 when none answers, say while the
// program holds a write).
qint64 LargestOf(const Person& who, const char* sql)
{
    qint64 largest = -1;
    QDirIterator it(who.UserFolder() + "DB", {"*.db"}, QDir::Files);
    while (it.hasNext()) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(it.next()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK &&
                sqlite3_step(query) == SQLITE_ROW)
                largest = std::max(largest, static_cast<qint64>(sqlite3_column_int64(query, 0)));
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return largest;
}

// The bytes of alice's databases (their write-ahead logs, which are used again once written back,
// stay out).
qint64 StoreBytes(const Person& who)
{
    qint64 bytes = 0;
    for (QDirIterator it(who.UserFolder() + "DB", {"*.db"}, QDir::Files); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// bob, a member of her group, gives himself a group nick of a million letters and then says 200
// words in the group: the operator refuses the nick, her group window keeps answering, her store
// keeps no nick past 256 letters (not a megabyte in every message row), and her memory stays
// bounded.
TEST_F(HostileViews, AGroupNickOfAMillionLettersIsCutAndHisMessagesLeaveTheWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostilePeer& bob = *peer;
    ASSERT_NO_FATAL_FAILURE(e2e::GroupSteps::OpenGroupTab(*alice, U("群组")));
    const Node chat = e2e::GroupSteps::OpenFromTab(*alice, "Weekend Hikers");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    int said = 0;
    const auto say = [&](const QString& text) {
        return "<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" id=\"g-" +
               QByteArray::number(++said) + "\"><body>" + text.toUtf8() + "</body></message>";
    };
    bob.Send(say("hello hikers"));
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hello hikers"));
    MeasureQuiet();
    const qint64 before = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    const qint64 storeBefore = StoreBytes(*alice);
    ASSERT_GT(before, 0);

    const QString nick(1 << 20, QLatin1Char('n'));
    bob.Send("<presence to=\"hikers@group.mirel.test\" id=\"nick-1\"><groupnick>" + nick.toUtf8() +
             "</groupnick></presence>");
    // The operator refuses a nick past its bound; her program would cut one it passed to 256.
    const QByteArray refused = bob.WaitStanza("id=\"nick-1\"", 20000 * e2e::Slowdown());
    EXPECT_TRUE(refused.contains("not-acceptable")) << refused.left(300).constData();
    const char kNick[] = "select max(length(memberNick)) from GroupMember where memberUserID like 'bob%'";
    AnswersWhile("the long group nick", 2000);
    QByteArray words;
    for (int i = 1; i <= 200; ++i)
        words += say("word" + QString::number(i));
    bob.Send(words);
    const char kRows[] = "select count(*) from GroupMessage where memberUserID like 'bob%'";
    AnswersWhile("200 words under the long nick", 5000, [&] { return LargestOf(*alice, kRows) >= 201; });
    EXPECT_TRUE(e2e::Shows(*alice, chat, "word200"));

    EXPECT_LE(LargestOf(*alice, kNick), 256);
    EXPECT_LE(LargestOf(*alice, "select max(length(memberName)) from GroupMessage"), 256);
    for (const Node& n : alice->Tree())
        EXPECT_FALSE(n.name.contains(QString(257, QLatin1Char('n'))))
            << n.role.toStdString() << " " << n.name.size();
    const qint64 grown = StoreBytes(*alice) - storeBefore;
    EXPECT_LT(grown, 2 << 20) << "her store grew by " << grown << " bytes";
    const qint64 peak = HostilePeer::ProcessKb(alice->Pid(), "VmHWM");
    EXPECT_LT(peak - before, (mireltest::kSlowdown > 1 ? 400 : 200) * 1024)
        << "before " << before << " kB, peak " << peak << " kB";
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// 10,000 presences of bob's in 10 s, his status changing with each and a name of his own in many,
// while his chat window is open: her windows answer within a second of a quiet read all the while,
// her memory stays flat, and his window keeps his profile's name.
TEST_F(HostileViews, TenThousandPresencesWithHisChatOpenLeaveHerWindowsAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    peer->Send("<presence><show>online</show></presence>");
    // A word from him to her and one in their group, whose window is open too with him in its
    // member list, so that both conversations are in her recent list as well.
    peer->Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"m-hi\"><body>hi alice</body></message>");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hi alice"));
    ASSERT_NO_FATAL_FAILURE(e2e::GroupSteps::OpenGroupTab(*alice, U("群组")));
    const Node group = e2e::GroupSteps::OpenFromTab(*alice, "Weekend Hikers");
    ASSERT_FALSE(group.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    peer->Send(
        "<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" id=\"g-hi\"><body>hi "
        "hikers</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, group, "hi hikers"));
    MeasureQuiet();
    const qint64 before = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    ASSERT_GT(before, 0);

    // His client of its own writes them one by one, a presence a millisecond, while her windows
    // are read: each changes his status, every third one names him anew (a name the operator
    // drops), the last one busy.
    const auto presence = [](int i) {
        const QByteArray nick =
            i % 3 != 1 ? QByteArray() : "<person nick=\"flood-" + QByteArray::number(i) + "\"/>";
        return "<presence><show>" + QByteArray(i % 2 ? "online" : "busy") + "</show>" + nick + "</presence>";
    };
    const int total = 10000;
    const qint64 spread = 10000;
    std::atomic<int> sent{0};
    std::atomic<bool> started{false};
    QString loginError;
    const QString operatorOutput = op.Output();
    peer.reset();
    // A thread of Qt's, which has the event dispatcher the link's socket needs.
    std::unique_ptr<QThread> flood(QThread::create([&] {
        HostilePeer bob(operatorOutput);
        if (!bob.LogIn("bob", "bob-password")) {
            loginError = bob.Error() + QStringLiteral(" ");
            sent = total;
            started = true;
            return;
        }
        started = true;
        QElapsedTimer clock;
        clock.start();
        while (sent < total) {
            const int due = static_cast<int>(std::min<qint64>(total, (clock.elapsed() * total) / spread + 1));
            for (; sent < due; ++sent)
                bob.Send(presence(sent + 1));
            bob.Received(1);
        }
        bob.Received(2000);  // the last writes leave before the link closes
    }));
    flood->start();
    mireltest::WaitFor([&] { return started.load(); }, 20000 * e2e::Slowdown());
    if (!started || !loginError.isEmpty()) {
        flood->wait();
        FAIL() << "bob's client did not log in: " << loginError.toStdString();
    }
    QElapsedTimer read;
    int reads = 0;
    while (sent < total) {
        read.start();
        alice->Tree();
        ++reads;
        EXPECT_LT(read.elapsed(), ReadBound())
            << "read " << reads << " after " << sent << " presences, quiet " << quiet;
    }
    // The last one is busy: her windows answer while it settles.
    AnswersWhile("the flood settling", 3000);
    flood->wait();
    ASSERT_EQ(sent, total);
    // The operator puts his profile's card into every presence in place of the names he wrote, so
    // his window keeps his profile's name.
    EXPECT_FALSE(e2e::ChatWindow(*alice, "Bob", 15000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(e2e::ChatWindow(*alice, "flood-10000", 1000).role.isEmpty());
    // Under a sanitizer what 10,000 presences freed stays in its quarantine (up to 256 MB).
    const qint64 after = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    EXPECT_LT(after - before, (mireltest::kSlowdown > 1 ? 400 : 100) * 1024)
        << "before " << before << " kB, after " << after << " kB";
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// alice posts in her group with bob, the operator restarts, and both come back: bob has her post
// once (nothing of it comes again after the restart), and her store holds it once; a post of bob's
// that comes twice under one id she keeps once.
TEST_F(HostileViews, AGroupPostBeforeTheOperatorRestartsIsSentAndStoredOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    peer->Send("<presence><show>online</show></presence>");
    ASSERT_NO_FATAL_FAILURE(e2e::GroupSteps::OpenGroupTab(*alice, U("群组")));
    const Node chat = e2e::GroupSteps::OpenFromTab(*alice, "Weekend Hikers");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const QByteArray post = "posted before the restart";
    e2e::SendText(*alice, chat, post);
    ASSERT_FALSE(peer->WaitStanza(post, 15000 * e2e::Slowdown()).isEmpty());
    // The operator's acknowledgement reaches her program meanwhile.
    const int copies = peer->Received(2000 * e2e::Slowdown()).count(post);

    ASSERT_TRUE(op.Restart(false)) << op.Output().toStdString();
    EXPECT_EQ(peer->Received(0).count(post), copies);
    // bob logs in again as soon as the operator takes him.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            peer = std::make_unique<HostilePeer>(op.Output());
            return peer->LogIn("bob", "bob-password");
        },
        20000 * e2e::Slowdown()))
        << peer->Error().toStdString();
    peer->Send("<presence><show>online</show></presence>");
    // A post she makes after it reaches him once her program is back, after what it sends again
    // at its return.
    const QByteArray later = "posted after the restart";
    e2e::SendText(*alice, chat, later);
    EXPECT_FALSE(peer->WaitStanza(later, 30000 * e2e::Slowdown()).isEmpty());
    EXPECT_EQ(peer->Received(3000 * e2e::Slowdown()).count(post), 0);
    const QByteArray rows = "select count(*) from GroupMessage where msgContent like '%" +
                            QByteArray(post).replace(' ', "%") + "%'";
    EXPECT_EQ(LargestOf(*alice, rows.constData()), 1);

    // A member's message that comes again under its id, as one sent again does, she keeps once;
    // another member's under the same id would be a message of its own.
    const QByteArray twice =
        "<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" "
        "id=\"g-again\"><body>said twice</body></message>";
    peer->Send(twice);
    ASSERT_TRUE(e2e::Shows(*alice, chat, "said twice"));
    peer->Send(twice);
    peer->Send(
        "<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" id=\"g-after\"><body>said "
        "after</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "said after"));
    EXPECT_EQ(LargestOf(*alice, "select count(*) from GroupMessage where msgContent like '%said%twice%'"), 1);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// While her window with him is closed, bob sends a text, two sticker ids that name files outside
// the sticker folder (one up the tree, /dev/zero), a voice clip and two locations, one whose
// latitude carries parameters of its own. When she opens the window every one shows as it would
// live: the text, the clip with its play link, the stickers as the broken sticker that reads
// nothing they name, the good location as its map link and the other without one.
TEST_F(HostileViews, WhatCameWhileHerWindowWasClosedShowsWhenItOpensAndNamesNoFileOfHers)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostilePeer& bob = *peer;
    bob.Send("<presence><show>online</show></presence>");
    const QByteArray to = "alice@mirel.test";
    const auto chat = [&](const QByteArray& id, const QByteArray& inside, const QByteArray& type = "chat") {
        bob.Send("<message type=\"" + type + "\" to=\"" + to + "\" id=\"" + id + "\">" + inside +
                 "</message>");
    };
    chat("c-text", "<body>while closed</body>");
    chat("c-up", "<emoji ttid=\"../../../../../../usr/share/pixmaps/debian-logo.png\" alt=\"up\"/>");
    chat("c-zero", "<emoji ttid=\"/dev/zero\" alt=\"zero\"/>");
    // Three seconds of silent AMR frames.
    QByteArray amr("#!AMR\n");
    for (int i = 0; i < 150; ++i)
        amr += QByteArray(1, '\x3c') + QByteArray(31, '\0');
    const QString clip = Upload(op, bob, "said.amr", amr);
    ASSERT_FALSE(clip.isEmpty());
    chat("c-voice", "<body></body><audio src=\"" + clip.toHtmlEscaped().toUtf8() + "\" size=\"" +
                        QByteArray::number(amr.size()) + "\" playtime=\"3\"/>");
    chat("c-map", "<location la=\"39.9042\" lo=\"116.4074\" desc=\"Park\"/>", "im-locshare");
    chat("c-bad-map", "<location la=\"39.9&amp;output=embed&amp;q=elsewhere\" lo=\"116.4\" desc=\"Lake\"/>",
         "im-locshare");
    // The clip is fetched while the window is still closed.
    const auto fetched = [&] {
        for (QDirIterator it(alice->UserFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (QFileInfo(it.next()).size() == amr.size())
                return true;
        return false;
    };
    ASSERT_TRUE(mireltest::WaitFor(fetched, 20000 * e2e::Slowdown()));

    const Node window = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto all = [](const QString& text, const QString& html) {
        return text.contains("while closed") && text.contains("Park") && text.contains("Lake") &&
               html.count("broken_sticker") >= 2 && html.contains("ChatAudioFileUrl://URLLINK//file:");
    };
    const auto copy = e2e::WaitCopy(*alice, window, all);
    const QString& html = copy.second;
    EXPECT_TRUE(all(copy.first, html)) << html.toStdString();
    EXPECT_TRUE(html.contains("said.amr") || html.contains(".amr")) << html.toStdString();
    for (const char* named : {"pixmaps", "debian-logo", "/dev/zero", "dev/zero", "output=embed", "elsewhere"})
        EXPECT_FALSE(html.contains(named)) << named << "\n" << html.toStdString();
    EXPECT_TRUE(html.contains("39.9042%2c116.4074")) << html.toStdString();
    // The stored sticker ids name nothing either.
    EXPECT_EQ(e2e::StoredMessages(*alice, "pixmaps"), 0);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// bob's name ends in a right-to-left override. In her batch of his messages and in the live
// header, his name stands in an isolate of its own with the override closed inside it, so the
// time after it reads as it is.
class HostileNames : public e2e::AliceCase
{
protected:
    HostileNames() : AliceCase(Accounts()) {}
    static QByteArray Accounts()
    {
        return QByteArray(e2e::kAliceAndBob)
            .replace("\"displayName\": \"Bob\"", "\"displayName\": \"Bob\\u202e\"");
    }
};

TEST_F(HostileNames, AnOverrideAtTheEndOfHisNameLeavesTheTimeInHisHeaderAsItIs)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");
    bob.Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"n-1\"><body>held for her</body></message>");
    const QString name = "Bob" + QString(QChar(0x202E));
    const Node window = e2e::OpenChat(*alice, name);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    bob.Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"n-2\"><body>live for her</body></message>");
    const auto copy = e2e::WaitCopy(*alice, window, [](const QString& text, const QString&) {
        return text.contains("held for her") && text.contains("live for her");
    });
    ASSERT_TRUE(copy.first.contains("live for her")) << copy.first.toStdString();
    // Every header with his name: the name isolated, the override closed, then a blank and the time.
    const QString isolated = QChar(0x2068) + name + QChar(0x202C) + QChar(0x2069) + QChar(0x200E) + ' ';
    EXPECT_EQ(copy.first.count(isolated), copy.first.count(name)) << copy.first.toStdString();
    EXPECT_GE(copy.first.count(isolated), 1) << copy.first.toStdString();
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace hostileviews
