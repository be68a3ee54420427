// What the hostile-friend cases share: alice's real program against a local operator of its own
// accounts, and the time a read of her windows takes while nothing comes.
#pragma once

#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <memory>

namespace e2e {

// alice and bob, friends of each other.
inline constexpr char kAliceAndBob[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]}
  ]
}
)";

class AliceCase : public ::testing::Test
{
protected:
    explicit AliceCase(const QByteArray& accounts = kAliceAndBob) : op(accounts) {}

    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
    }

    // The slowest of three reads of her windows while nothing comes (one read alone varies by
    // hundreds of milliseconds on busy cores).
    qint64 QuietRead()
    {
        qint64 quiet = 0;
        QElapsedTimer timer;
        for (int round = 0; round < 3; ++round) {
            timer.start();
            alice->Tree();
            quiet = std::max(quiet, timer.elapsed());
        }
        return quiet;
    }

    Screen screen;
    Operator op;
    std::unique_ptr<Person> alice;
};

}  // namespace e2e
