// libcallsig.so through the project's host, without a SIP stack: its information record, the log
// switch and the answers of a stack that cannot start.
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kCallsig[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

class CallsigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("callsig.dll", 0, identifier), 0);
        ASSERT_STREQ(identifier, kCallsig);
    }
    void TearDown() override { XSUninitializeFrame(); }

    int Command(int id, const char* document, std::string* answer = nullptr)
    {
        CXML input(document ? document : "");
        CXML output;
        const int rc = XSExecuteCommand(kCallsig, id, document ? &input : nullptr, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }
};

TEST_F(CallsigTest, StackCommandsFailWithoutAStack)
{
    std::string answer;
    EXPECT_EQ(Command(1, nullptr, &answer), -1);
    EXPECT_EQ(answer, "<sipwire><ret>-1</ret></sipwire>");
    EXPECT_EQ(Command(2, "<system-settings><protocol>UDP</protocol></system-settings>", &answer), 0);
    EXPECT_EQ(answer, "<sipwire><ret>-1</ret></sipwire>");
    EXPECT_EQ(Command(3, "<x/>", &answer), -1);
    EXPECT_EQ(answer, "");
}

TEST_F(CallsigTest, LogSwitch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(Command(65540, nullptr), 0x40000005);
    EXPECT_EQ(Command(65540, "<switch/>"), 0x40000005);
    const std::string on =
        "<log><log-switch path=\"" + dir.path().toStdString() + "\" level=\"2\">true</log-switch></log>";
    std::string answer;
    EXPECT_EQ(Command(65540, on.c_str(), &answer), 0);
    EXPECT_EQ(answer, "");
    QFile log(dir.path() + "/callsig.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("CSipStackProcess::Open log sucess"));
    log.close();
    // "yes" is not true: the log is closed.
    EXPECT_EQ(Command(65540, "<log><log-switch>yes</log-switch></log>"), 0);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Close log"));
}

}  // namespace
