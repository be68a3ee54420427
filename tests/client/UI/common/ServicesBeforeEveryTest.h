// The windows find no services of their own in a test program: a suite whose windows ask services
// that it does not check installs the objects it wants before every test starts, ahead of the
// fixture (which may install its own doubles over them and remove them again).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace uitest {

class ServicesBeforeEveryTest : public ::testing::EmptyTestEventListener
{
public:
    explicit ServicesBeforeEveryTest(std::function<void()> install) : m_install(std::move(install)) {}
    void OnTestStart(const ::testing::TestInfo&) override { m_install(); }

private:
    std::function<void()> m_install;
};

// Runs install at the start of every test of the program; for a namespace-scope constant.
inline bool InstallBeforeEveryTest(std::function<void()> install)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServicesBeforeEveryTest(std::move(install)));
    return true;
}

}  // namespace uitest
