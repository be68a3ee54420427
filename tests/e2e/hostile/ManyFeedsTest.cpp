// alice in a real Mirel program whose broadcast list holds 1,004 feeds: 500 of bob's and 494 of
// carol's (each about at the operator's bound on one account's live feeds) and ten of her own,
// which bob and carol comment on a hundred times each, 1,000 comments in all. The feeds and the
// comments reach the operator as their programs send them, as requests to its feed-and-settings
// server. Her windows answer the screen reader within a second of a quiet read while the
// broadcast window opens and while it stays open (its comment counts asked again and again, its
// times rewritten) and while she reads down the list, and the window shows the newest feeds and,
// read down, older ones.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <algorithm>
#include <functional>
#include <iostream>

namespace manyfeeds {

using e2e::Node;
using e2e::U;

constexpr int kBobsFeeds = 500;
constexpr int kCarolsFeeds = 494;
constexpr int kAlicesFeeds = 10;
constexpr int kCommentsEach = 100;  // on each of hers, half by bob and half by carol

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

// Requests to the operator's feed-and-settings server with an account's credentials, as that
// account's program sends them, several at a time over kept connections.
class FeedServer
{
public:
    explicit FeedServer(const e2e::Operator& op)
    {
        QString ca;
        for (const QString& line : op.Output().split('\n'))
            if (line.startsWith("ca "))
                ca = line.mid(3).trimmed();
        m_config = QSslConfiguration::defaultConfiguration();
        m_config.setCaCertificates(QSslCertificate::fromPath(ca));
        m_url = QUrl("https://" + op.Address("upload") + "/lumeriaApp/devapp/ICommRec");
    }

    // Sends every document with the credentials of the logged-in `peer` and waits for the answers;
    // the answers, in the order of the documents (empty for a failed request).
    QList<QByteArray> Send(const e2e::HostilePeer& peer, const QList<QByteArray>& documents)
    {
        const QByteArray user = peer.Jid().section('@', 0, 0).toUtf8();
        QList<QByteArray> answers;
        for (int i = 0; i < documents.size(); ++i)
            answers << QByteArray();
        QEventLoop loop;
        int pending = 0;
        int next = 0;
        std::function<void()> sendNext = [&] {
            if (next >= documents.size())
                return;
            const int index = next++;
            QNetworkRequest request(m_url);
            request.setSslConfiguration(m_config);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=UTF-8");
            request.setRawHeader("Authorization", "Basic " + (user + ":" + peer.Token()).toBase64());
            QNetworkReply* reply = m_network.post(request, documents[index]);
            ++pending;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, index] {
                if (reply->error() == QNetworkReply::NoError)
                    answers[index] = reply->readAll();
                else if (m_error.isEmpty())
                    m_error = reply->errorString() + ": " + QString::fromUtf8(reply->readAll());
                reply->deleteLater();
                --pending;
                sendNext();
                if (pending == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < 6; ++i)
            sendNext();
        if (pending > 0)
            loop.exec();
        return answers;
    }

    static QByteArray Publish(const QString& account, const QString& text)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><publishFeed><feed><sndUsr>" + account.toUtf8() +
               "</sndUsr><appID>0</appID><feedClass>1</feedClass><txt><![CDATA[<body>" + text.toUtf8() +
               "</body>]]></txt><channel/><atTarget>0</atTarget><nickName/></feed></publishFeed>";
    }
    static QByteArray Comment(const QString& account, const QString& feedId, const QString& publisher,
                              const QString& text)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><postFeedCmnt><accnt>" + account.toUtf8() +
               "</accnt><feedID>" + feedId.toUtf8() + "</feedID><sndUsr>" + publisher.toUtf8() +
               "</sndUsr><src>0</src><txt><![CDATA[<body>" + text.toUtf8() +
               "</body>]]></txt><atTarget>0</atTarget><nickName/></postFeedCmnt>";
    }
    // The id an answer gives a new feed or comment; empty when it gave none.
    static QString IdOf(const QByteArray& answer)
    {
        const QRegularExpressionMatch id =
            QRegularExpression("<(?:feedID|cmntID)>(\\d+)</").match(QString::fromUtf8(answer));
        return id.hasMatch() ? id.captured(1) : QString();
    }

    // The first failed request's error, for a failure's reader.
    QString Error() const { return m_error; }

private:
    QString m_error;
    QNetworkAccessManager m_network;
    QSslConfiguration m_config;
    QUrl m_url;
};

class ManyFeeds : public e2e::AliceCase
{
protected:
    ManyFeeds() : AliceCase(kAccounts) {}

    // Publishes `count` feeds of `account` numbered from 1, as its logged-in client; false unless
    // every one was kept.
    bool PublishMany(FeedServer& server, const QString& account, int count, QStringList* ids = nullptr)
    {
        e2e::HostilePeer peer(op.Output());
        if (!peer.LogIn(account, account + "-password")) {
            ADD_FAILURE() << peer.Error().toStdString();
            return false;
        }
        QList<QByteArray> documents;
        for (int i = 1; i <= count; ++i)
            documents << FeedServer::Publish(account, QString("%1's feed number %2").arg(account).arg(i));
        for (const QByteArray& answer : server.Send(peer, documents)) {
            const QString id = FeedServer::IdOf(answer);
            if (id.isEmpty()) {
                ADD_FAILURE() << account.toStdString() << ": " << answer.constData() << " "
                              << server.Error().toStdString();
                return false;
            }
            if (ids)
                *ids << id;
        }
        return true;
    }

    // Reads her windows for `ms` and then until `until` holds (60 s at most); fails for a read
    // slower than a window that answers within a second takes (a second on top of the quiet read,
    // which on busy cores varies as much again). The slowest read.
    qint64 SlowestWhile(
        const char* what, int ms, const std::function<bool()>& until = [] { return true; })
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer read;
        qint64 slowest = 0;
        while (total.elapsed() < ms * e2e::Slowdown() ||
               (!until() && total.elapsed() < 60000 * e2e::Slowdown())) {
            read.start();
            alice->Tree();
            slowest = std::max(slowest, read.elapsed());
        }
        EXPECT_LT(slowest, 2 * quiet + 1000 * e2e::Slowdown()) << what << ", quiet " << quiet;
        std::cout << "[figure] " << what << ": slowest read " << slowest << " ms, quiet " << quiet << " ms"
                  << std::endl;
        return slowest;
    }

    qint64 quiet = 0;
};

}  // namespace manyfeeds

using namespace manyfeeds;

TEST_F(ManyFeeds, TheBroadcastWindowWithAThousandFeedsAndAThousandCommentsAnswers)
{
    FeedServer server(op);
    ASSERT_TRUE(PublishMany(server, "bob", kBobsFeeds));
    ASSERT_TRUE(PublishMany(server, "carol", kCarolsFeeds));
    QStringList hers;
    ASSERT_TRUE(PublishMany(server, "alice", kAlicesFeeds, &hers));
    for (const QString& author : {QString("bob"), QString("carol")}) {
        e2e::HostilePeer peer(op.Output());
        ASSERT_TRUE(peer.LogIn(author, author + "-password")) << peer.Error().toStdString();
        QList<QByteArray> comments;
        for (const QString& feed : hers)
            for (int i = 1; i <= kCommentsEach / 2; ++i)
                comments << FeedServer::Comment(author, feed, "alice",
                                                QString("%1 says %2").arg(author).arg(i));
        for (const QByteArray& answer : server.Send(peer, comments))
            ASSERT_FALSE(FeedServer::IdOf(answer).isEmpty()) << answer.constData();
    }

    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    quiet = QuietRead();

    // Opening: the window comes with her newest feed on top, which counts its hundred comments.
    const Node window = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(window.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto shows = [&](const QString& part) {
        for (const Node& n : alice->Tree())
            if (n.windowIndex == window.windowIndex && n.role == "label" && n.text.contains(part))
                return true;
        return false;
    };
    const QString newest = QString("alice's feed number %1").arg(kAlicesFeeds);
    SlowestWhile("opening the broadcast window", 6000, [&] { return shows(newest); });
    EXPECT_TRUE(shows(newest)) << e2e::Describe(alice->Tree()).toStdString();
    // Open: three comment polls and more, and a rewrite of the times.
    SlowestWhile("the broadcast window open", 35000);
    EXPECT_TRUE(shows(newest));

    // She reads down the list with the wheel, reaching its bottom again and again: her windows
    // answer the while, and feeds from beyond the first pages show.
    alice->Raise(window);
    const QPoint over(window.rect.center().x(), window.rect.bottom() - 100);
    e2e::input::Xdo({"mousemove", QString::number(over.x()), QString::number(over.y())});
    int rounds = 0;
    SlowestWhile("reading down the broadcast list", 5000, [&] {
        if (rounds == 12)
            return true;
        e2e::input::Xdo({"click", "--repeat", "10", "--delay", "30", "5"});
        ++rounds;
        return false;
    });
    static const QRegularExpression older("carol's feed number (\\d+)");
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            for (const Node& n : alice->Tree()) {
                const QRegularExpressionMatch m = older.match(n.text);
                if (n.windowIndex == window.windowIndex && m.hasMatch() && m.captured(1).toInt() < 470)
                    return true;
            }
            return false;
        },
        10000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    alice->ScreenOf().Shot("many-feeds-open");
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}
