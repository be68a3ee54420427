// What the program-level suites of two people share: the private desktop, the local operator, and
// alice and bob with home and program folders of their own (neither has started the program yet).
#pragma once

#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <memory>

namespace e2e {

// The program's texts in the suites' sources.
inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

class TwoPeople : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        bob = std::make_unique<Person>("bob", "bob-password", screen, op);
    }

    // Both start the program, put their panels side by side and log in, alice first.
    void BothLogIn()
    {
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
        ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
        bob->Arrange(1);
        ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    }

    Screen screen;
    Operator op;
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> bob;
};

}  // namespace e2e
