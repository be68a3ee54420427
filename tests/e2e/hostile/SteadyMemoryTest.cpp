// alice in a real Mirel program with the chat window of her friend bob open, and bob a hand-made
// client that keeps up steady traffic: texts to her, words in their group and changes of his
// presence (busy, online, away and back), as a busy day brings them but faster, 25 a second.
// After a warm-up, her program's resident memory grows by less than 5 MB for an hour's worth of
// that traffic.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <iostream>
#include <memory>
#include <vector>

namespace steadymemory {

using e2e::HostilePeer;
using e2e::Node;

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

// A day of heavy use brings about 4,400 messages an hour (texts, group words, pictures and files
// together); the case sends them 25 a second, so an hour's worth passes in three minutes. Her
// memory is read after a warm-up and after each round, and the growth is the slope through all
// readings, scaled to an hour's worth of messages.
constexpr int kPerSecond = 25;
constexpr int kMessagesAnHour = 4400;
constexpr int kWarmUp = 1200;
constexpr int kRound = 600;
constexpr int kRounds = 5;
constexpr double kMostKbAnHour = 5 * 1024;

class SteadyMemory : public e2e::AliceCase
{
protected:
    SteadyMemory() : AliceCase(kAccounts) {}

    // The n-th stanza of his traffic: of every ten, eight texts to her, one word in the group and
    // one change of his presence. The texts vary in length as people's do.
    QByteArray Traffic(int n) const
    {
        const QByteArray number = QByteArray::number(n);
        if (n % 10 == 9) {
            // Busy, online, away (his head greys in her title and window), online again.
            if (n % 40 == 29)
                return "<presence type=\"unavailable\"/>";
            return "<presence><show>" + QByteArray(n % 40 == 9 ? "busy" : "online") + "</show></presence>";
        }
        if (n % 10 == 4)
            return "<message type=\"im-gp-public\" to=\"hikers@group.mirel.test\" id=\"g-" + number +
                   "\"><body>group word " + number + "</body></message>";
        const QByteArray words = QByteArray("and some more words ").repeated(n % 7);
        return "<message type=\"chat\" to=\"alice@mirel.test\" id=\"m-" + number + "\"><body>text " + number +
               " " + words + "</body></message>";
    }

    // Sends stanzas [from, to) at kPerSecond, pumping his link between them.
    void SendSteadily(int from, int to)
    {
        QElapsedTimer clock;
        clock.start();
        for (int n = from; n < to; ++n) {
            const qint64 due = (static_cast<qint64>(n - from) * 1000) / kPerSecond;
            if (clock.elapsed() < due)
                peer->Received(static_cast<int>(due - clock.elapsed()));
            peer->Send(Traffic(n));
        }
    }

    std::unique_ptr<HostilePeer> peer;
};

// The slope of a least-squares line through (x, y).
double Slope(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST_F(SteadyMemory, AnHourOfSteadyTrafficGrowsHerMemoryByLessThanFiveMegabytes)
{
    if (mireltest::kSlowdown > 1)
        GTEST_SKIP() << "a sanitizer keeps freed memory in its quarantine";
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    peer = std::make_unique<HostilePeer>(op.Output());
    ASSERT_TRUE(peer->LogIn("bob", "bob-password")) << peer->Error().toStdString();
    peer->Send("<presence><show>online</show></presence>");
    peer->Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"m-hi\"><body>hi alice</body></message>");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(e2e::Shows(*alice, chat, "hi alice"));

    // The warm-up fills what is meant to fill once: the view's page, the caches of fonts and
    // glyphs, the store's pages.
    SendSteadily(0, kWarmUp);
    std::vector<double> sent{0};
    // Her anonymous memory: the resident pages of the libraries' files come and go with the
    // machine's page cache (by a megabyte within a minute), which would hide a growth or feign one.
    std::vector<double> kb{static_cast<double>(HostilePeer::ProcessKb(alice->Pid(), "RssAnon"))};
    ASSERT_GT(kb.front(), 0);
    for (int round = 1; round <= kRounds; ++round) {
        SendSteadily(kWarmUp + (round - 1) * kRound, kWarmUp + round * kRound);
        sent.push_back(round * kRound);
        kb.push_back(static_cast<double>(HostilePeer::ProcessKb(alice->Pid(), "RssAnon")));
        std::cout << "[figure] after " << round * kRound << " messages: " << kb.back() << " kB" << std::endl;
    }
    const QString last = "text " + QString::number(kWarmUp + kRounds * kRound - 2);
    EXPECT_TRUE(e2e::Shows(*alice, chat, last)) << "her window did not keep up with the traffic";

    const double anHour = Slope(sent, kb) * kMessagesAnHour;
    std::cout << "[figure] steady growth: " << anHour << " kB an hour (" << anHour * 1024 / kMessagesAnHour
              << " bytes a message)" << std::endl;
    RecordProperty("kb_an_hour", static_cast<int>(anHour));
    EXPECT_LT(anHour, kMostKbAnHour) << "from " << kb.front() << " kB to " << kb.back() << " kB";
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace steadymemory
