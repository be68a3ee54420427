// The queue that hands received messages and receipts to the GUI thread in turns: how many go on
// in one turn of the event loop, which ones stand for one another, and the keys the callbacks give.
#include "client/api/MessageCallback.h"
#include "client/api/StanzaBatch.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <memory>

namespace {

struct Handed
{
    int eventId;
    QByteArray text;
};

class StanzaBatchTest : public ::testing::Test
{
protected:
    StanzaBatchTest()
        : batch([this](int eventId, const QByteArray& text) {
              handed.push_back({eventId, text});
          })
    {
    }
    // One turn of the event loop: what was posted before it is delivered, what it posts waits.
    void Turn() { QCoreApplication::sendPostedEvents(&batch, 0); }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Handed& h : handed)
            texts << QString::fromLatin1(h.text);
        return texts;
    }

    std::vector<Handed> handed;
    StanzaBatch batch;
};

TEST_F(StanzaBatchTest, AFloodFromAnotherThreadGoesOnInBoundedTurnsInItsOrder)
{
    const int total = 5 * StanzaBatch::kPerTurn + 3;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int i = 0; i < total; ++i)
            batch.Add(0x4008, QByteArray::number(i));
    }));
    writer->start();
    writer->wait();
    int turns = 0;
    while (batch.Pending() > 0) {
        const size_t before = handed.size();
        Turn();
        ++turns;
        EXPECT_LE(handed.size() - before, size_t(StanzaBatch::kPerTurn));
        ASSERT_LT(turns, 100);
    }
    EXPECT_GE(turns, 6);
    ASSERT_EQ(handed.size(), size_t(total));
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(handed[size_t(i)].text, QByteArray::number(i));
    // Nothing is left posted: a later one goes on in the next turn.
    Turn();
    batch.Add(0x4007, "late");
    Turn();
    EXPECT_EQ(handed.back().text, QByteArray("late"));
    EXPECT_EQ(handed.back().eventId, 0x4007);
}

// Receivers that take long get fewer in a turn: a turn ends once its time is up.
TEST_F(StanzaBatchTest, ATurnEndsOnceItsTimeIsUp)
{
    StanzaBatch slow([](int, const QByteArray&) { QThread::msleep(8); });
    for (int i = 0; i < StanzaBatch::kPerTurn; ++i)
        slow.Add(0x4007, "m");
    QCoreApplication::sendPostedEvents(&slow, 0);
    const int handed = StanzaBatch::kPerTurn - slow.Pending();
    EXPECT_GE(handed, 1);
    EXPECT_LE(handed, StanzaBatch::kTurnMs / 8 + 1);
    while (slow.Pending() > 0)
        QCoreApplication::sendPostedEvents(&slow, 0);
}

TEST_F(StanzaBatchTest, AQueuedStateIsReplacedInItsPlaceUntilItGoesOn)
{
    batch.Add(1, "typing", "state\nbob");
    batch.Add(1, "hello", QString());
    batch.Add(1, "paused", "state\nbob");
    batch.Add(1, "carol typing", "state\ncarol");
    batch.Add(1, "hello", QString());  // a message without a key is never merged
    EXPECT_EQ(batch.Pending(), 4);
    Turn();
    EXPECT_EQ(Texts(), (QStringList{"paused", "hello", "carol typing", "hello"}));
    // Gone on, the key is free: the next state queues anew.
    batch.Add(1, "gone", "state\nbob");
    Turn();
    EXPECT_EQ(Texts().last(), QStringLiteral("gone"));
    EXPECT_EQ(handed.size(), 5u);
}

TEST(StanzaBatchKeys, StatesAndReceiptsHaveKeysMessagesThatShowSomethingNone)
{
    const auto message = [](const char* inner, const char* report = "") {
        return std::string("<im><message id=\"s1\" from=\"bob@mirel.test/pc\" type=\"chat\">") + inner +
               "</message><report>" + report + "</report></im>";
    };
    struct Case
    {
        int eventId;
        std::string document;
        QString key;
    } cases[] = {
        {0x4007, message("<composing xmlns=\"http://jabber.org/protocol/chatstates\"/>"),
         QStringLiteral("state\nbob@mirel.test/pc")},
        {0x4007, message(""), QStringLiteral("state\nbob@mirel.test/pc")},
        {0x4007, message("<body>hi</body>"), QString()},
        {0x4007, message("<image src=\"http://x/a.png\"/>"), QString()},
        {0x4007, message("<emoji ttid=\"e1\"/>"), QString()},
        {0x4007, message("<location la=\"1\" lo=\"2\"/>"), QString()},
        // One that asks for a receipt is answered, each on its own.
        {0x4007, message("", "delivery"), QString()},
        {0x4008, "<im><from>bob@mirel.test/pc</from><id>m1</id><report>read</report></im>",
         QStringLiteral("report\nbob@mirel.test/pc\nm1\nread")},
    };
    for (const Case& c : cases) {
        CXML document(c.document.c_str());
        EXPECT_EQ(MESSAGECALLBACK::StateKey(c.eventId, document), c.key) << c.document;
    }
}

}  // namespace
