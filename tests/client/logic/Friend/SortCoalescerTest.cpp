// The once-per-turn re-sort: a burst of requests runs the call once, after the events already
// posted; a flush runs it at once and leaves nothing behind; a request made by the call itself
// waits for the next turn.
#include "client/logic/Friend/SortCoalescer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QStringList>

namespace {

TEST(SortCoalescer, ABurstRunsOnceAfterTheEventsPostedBeforeIt)
{
    // Three presence changes already queued, each asking for a re-sort as it is handled.
    QStringList order;
    SortCoalescer sort([&] { order << QStringLiteral("sort"); });
    QObject context;
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(
            &context,
            [&order, &sort, i] {
                order << QStringLiteral("change %1").arg(i);
                sort.Request();
                EXPECT_TRUE(sort.IsPending());
            },
            Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(order.join(QLatin1Char(',')).toStdString(), "change 0,change 1,change 2,sort");
    EXPECT_FALSE(sort.IsPending());
}

TEST(SortCoalescer, FlushRunsNowAndTheQueuedTurnDoesNothing)
{
    int runs = 0;
    SortCoalescer sort([&] { ++runs; });
    sort.Flush();
    EXPECT_EQ(runs, 0);  // nothing was asked for
    sort.Request();
    sort.Flush();
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(SortCoalescer, ARequestFromTheCallWaitsForTheNextTurn)
{
    int runs = 0;
    SortCoalescer* self = nullptr;
    SortCoalescer sort([&] {
        if (++runs == 1)
            self->Request();
    });
    self = &sort;
    sort.Request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sort.IsPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(sort.IsPending());
}

}  // namespace
