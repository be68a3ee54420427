// alice in a real Mirel program with the chat window of her friend bob open; bob is a hand-made
// client (HostilePeer) that abuses file offers: a thousand offers in one write, and a stream host
// of his naming for an offer she has not answered yet. Her window keeps answering the screen reader
// within a second, her program's memory and her history stay small, the offers beyond a handful
// are answered busy, and her program connects nowhere until she accepts; once she does, his file
// arrives.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"
#include "tests/e2e/hostile/OfferSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <memory>

namespace fileoffers {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;
using e2e::U;

const char kTo[] = "alice@mirel.test";

class FileOffers : public e2e::AliceCase
{
protected:
    void SetUp() override
    {
        AliceCase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
        bob = std::make_unique<HostilePeer>(op.Output());
        ASSERT_TRUE(bob->LogIn("bob", "bob-password")) << bob->Error().toStdString();
        bob->Send("<presence><show>online</show></presence>");
        chat = e2e::OpenChat(*alice, "Bob");
        ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    }

    std::unique_ptr<HostilePeer> bob;
    Node chat;
};

TEST_F(FileOffers, AThousandOffersInOneWriteLeaveTheWindowAnsweringAndTheHistorySmall)
{
    const qint64 quiet = QuietRead();
    const qint64 before = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    ASSERT_GT(before, 0);
    const int offers = 1000;
    QByteArray flood;
    for (int i = 1; i <= offers; ++i)
        flood +=
            HostilePeer::OfferStanza(kTo, QString("flood%1").arg(i), QString("flood-%1.bin").arg(i), 1000);
    bob->Send(flood);

    // Every offer is answered; all but a handful are declined as busy, each at once.
    QElapsedTimer timer;
    timer.start();
    int reads = 0;
    while (bob->Count("resource-constraint") < offers - 10 && timer.elapsed() < 60000 * e2e::Slowdown()) {
        // bob's link writes the rest of the flood and reads the answers meanwhile.
        mireltest::WaitFor([] { return false; }, 100);
        QElapsedTimer read;
        read.start();
        alice->Tree();
        ++reads;
        EXPECT_LT(read.elapsed(), 2 * quiet + 1000 * e2e::Slowdown())
            << "read " << reads << ", quiet " << quiet;
    }
    const int busy = bob->Count("resource-constraint");
    EXPECT_GE(busy, offers - 10) << "after " << timer.elapsed() << " ms";
    EXPECT_LE(busy, offers - 5);
    // The window lists the few it took, and answers while it does.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer read;
        read.start();
        alice->Tree();
        EXPECT_LT(read.elapsed(), 2 * quiet + 1000 * e2e::Slowdown())
            << "round " << round << ", quiet " << quiet;
    }
    const qint64 after = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    EXPECT_LT(after - before, (mireltest::kSlowdown > 1 ? 100 : 50) * 1024)
        << "before " << before << " kB, after " << after << " kB";

    // What was declined leaves one notice.
    const QString declined = U("其余的请求已自动拒绝");
    EXPECT_TRUE(mireltest::WaitFor([&] { return e2e::StoredMessages(*alice, declined) > 0; },
                                   10000 * e2e::Slowdown()));
    EXPECT_EQ(e2e::StoredMessages(*alice, declined), 1);

    // bob goes: what his offers leave in her history is a handful of notices.
    bob->Send("<presence type=\"unavailable\"/>");
    const QString gone = U("请求无法送达");
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return e2e::StoredMessages(*alice, gone) > 0; }, 20000 * e2e::Slowdown()));
    // The notices are written one after the other: the count stays once the window answers again.
    alice->Tree();
    const int stored = e2e::StoredMessages(*alice, gone);
    EXPECT_LE(stored, offers - busy) << busy << " declined";
    EXPECT_LE(e2e::StoredMessages(*alice, U("传输失败")), 10);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

TEST_F(FileOffers, AStreamHostNamedBeforeTheAcceptIsRefusedAndNotReached)
{
    // bob names a host and port of his for an offer she has not answered.
    e2e::SilentListener elsewhere;
    ASSERT_NE(elsewhere.Port(), 0);
    const QString sid = bob->OfferFile(kTo, "early.txt", 11);
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            return e2e::InWindow(*alice, e2e::ChatWindow(*alice, "Bob"), [](const Node& n) {
                       return n.role == "check box" && n.name == U("传送文件") &&
                              n.states.contains("checked");
                   }).role.size() > 0;
        },
        15000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    bob->Send("<iq type=\"set\" id=\"early-stream\" to=\"" + QByteArray(kTo) +
              "\"><query xmlns=\"http://jabber.org/protocol/bytestreams\" sid=\"" + sid.toUtf8() +
              "\"><streamhost host=\"127.0.0.1\" jid=\"bob@mirel.test/files\" port=\"" +
              QByteArray::number(elsewhere.Port()) + "\"/></query></iq>");
    const QByteArray refusal = bob->WaitStanza("id=\"early-stream\"", 15000 * e2e::Slowdown());
    EXPECT_EQ(elsewhere.Connections(), 0);
    EXPECT_TRUE(refusal.contains("type=\"error\"") && refusal.contains("not-acceptable"))
        << refusal.constData();

    // Once she accepts, the stream host he names then brings the file.
    ASSERT_NO_FATAL_FAILURE(e2e::AcceptOffer(*alice, "Bob"));
    e2e::PeerStreamHost streamHost;
    ASSERT_TRUE(bob->SendFile(kTo, sid, streamHost, "hello alice", 20000 * e2e::Slowdown()));
    QString received;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            for (QDirIterator it(alice->UserFolder() + "FileRecv", QDir::Files); it.hasNext();) {
                const QString path = it.next();
                if (QFileInfo(path).fileName() == "early.txt" && QFileInfo(path).size() == 11)
                    received = path;
            }
            return !received.isEmpty();
        },
        20000 * e2e::Slowdown()));
    EXPECT_EQ(elsewhere.Connections(), 0);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace fileoffers
