// What holds the operator's doors before a login: the process-wide bound of connections without a
// login (at the bound a newcomer takes the place of the oldest, one that has not begun its login
// first), and the slow-down of failed logins per account and per address.
#include "operator/common/LoginThrottle.h"
#include "operator/common/UnloggedConnections.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <vector>

using mirelpeers::LoginThrottle;
using mirelpeers::UnloggedConnections;

TEST(UnloggedConnections, TheBoundHoldsAtItsLimitAndOnePastItTakesTheOldestNotBegun)
{
    UnloggedConnections& registry = UnloggedConnections::Instance();
    registry.SetBound(3);
    QObject owner;
    std::vector<int> closed;
    std::vector<quint64> tickets;
    for (int i = 0; i < 3; ++i)
        tickets.push_back(registry.Enter(&owner, [&closed, i] { closed.push_back(i); }));
    registry.Begin(tickets[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.Count(), 3) << "at the bound all are kept";
    EXPECT_TRUE(closed.empty());

    // One past it: the oldest that has not begun its login makes room, not the one that has.
    tickets.push_back(registry.Enter(&owner, [&closed] { closed.push_back(3); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.Count(), 3);
    EXPECT_EQ(closed, std::vector<int>{1});

    for (quint64 ticket : tickets)
        registry.Leave(ticket);
    EXPECT_EQ(registry.Count(), 0);
    registry.SetBound(0);
}

TEST(LoginThrottle, FailuresSlowDownPerAccountAndPerAddressAndASuccessIsNeverHeld)
{
    LoginThrottle throttle;
    qint64 now = 0;
    throttle.SetClock([&now] { return now; });
    // The first failures are free, then each waits twice the one before, up to the most.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        EXPECT_EQ(throttle.Failed("alice", "127.0.0.1"), 0) << i;
    EXPECT_EQ(throttle.Failed("alice", "127.0.0.1"), LoginThrottle::kFirstDelayMs);
    EXPECT_EQ(throttle.Failed("alice", "127.0.0.1"), 2 * LoginThrottle::kFirstDelayMs);
    for (int i = 0; i < 40; ++i)
        throttle.Failed("alice", "127.0.0.1");
    EXPECT_EQ(throttle.Failed("alice", "127.0.0.1"), LoginThrottle::kMaxDelayMs);

    // Per account: guesses at alice from ever new addresses wait too.
    EXPECT_EQ(throttle.Failed("ALICE", "127.0.0.9"), LoginThrottle::kMaxDelayMs);
    // Per address: guesses at ever new accounts from one address wait too.
    EXPECT_EQ(throttle.Failed("zed1", "127.0.0.1"), LoginThrottle::kMaxDelayMs);
    // Another account from another address is not slowed.
    EXPECT_EQ(throttle.Failed("bob", "127.0.0.2"), 0);

    // alice's own login forgets her account's failures; the guessing address stays slow.
    throttle.Succeeded("alice");
    EXPECT_EQ(throttle.Failed("alice", "127.0.0.3"), 0);
    EXPECT_EQ(throttle.Failed("carol", "127.0.0.1"), LoginThrottle::kMaxDelayMs);
    // Failures long past are forgotten.
    now += LoginThrottle::kForgetMs + 1;
    EXPECT_EQ(throttle.Failed("carol", "127.0.0.1"), 0);
}

TEST(LoginThrottle, WhatItKeepsIsBounded)
{
    LoginThrottle throttle;
    qint64 now = 0;
    throttle.SetClock([&now] { return now; });
    for (int i = 0; i < LoginThrottle::kFreeFailures + 1; ++i)
        throttle.Failed("alice", "10.0.0.1");
    // As many names and addresses as it keeps, and one more: the quietest (alice's) goes.
    for (size_t i = 0; i < LoginThrottle::kMaxEntries; ++i) {
        ++now;
        throttle.Failed("u" + QString::number(i), "a" + QString::number(i));
    }
    EXPECT_EQ(throttle.Failed("alice", "10.0.0.1"), 0);
}
