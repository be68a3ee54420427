/*
 * Checks how a log line gets its component tag from the path of the source file, and how the line
 * is built. TmxLogCapture collects the lines that the macro and the direct call write, so that
 * their text can be compared.
 */
#include "media/vidora/Common/TmxLog.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(TmxLog, ComponentFromTheSourcePath)
{
    // The folder after media/vidora/ or after the leading ../ steps selects the tag, with either
    // kind of slash. A file with no folder there gives PROCESS, an unlisted or differently cased
    // folder OTHERS, and a path without such a prefix UNKNOWN. Tags are padded to eight
    // characters.
    const struct
    {
        const char* path;
        const char* tag;
    } cases[] = {
        {"/work/mirel/media/vidora/Protocol/Http/TmxHttp.cpp", "PROTOCOL"},
        {"..\\..\\..\\Protocol\\TmxHttp.cpp", "PROTOCOL"},
        {"../../../Demuxer/Mp4/Box.cpp", "DEMUXER "},
        {"/src/media/vidora/Common/TmxPacket.cpp", "COMMON  "},
        {"/src/media/vidora/System/Platform/Posix/TmxPosixSocket.cpp", "SYSTEM  "},
        {"/src/media/vidora/Interface/TmxEngine.cpp", "PROCESS "},
        {"/src/media/vidora/protocol/x.cpp", "OTHERS  "},
        {"/src/media/vidora/AVeryLongFolderNameOfMore/x.cpp", "OTHERS  "},
        {"../../../Protocol", "PROCESS "},
        {"/src/media/vidora/TmxLoose.cpp", "PROCESS "},
        {"/src/elsewhere/Protocol/x.cpp", "UNKNOWN "},
        {nullptr, "UNKNOWN "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TmxLogTag(TmxLogComponent(c.path)), c.tag) << (c.path ? c.path : "(null)");
}

TEST(TmxLog, LineFormatAndLength)
{
    TmxLogCapture capture;
    TMX_LOG_ERROR("Timer ID not exist %d", 7);
    TmxLog("../../../Context/x.cpp", " Eror ", "%s", std::string(5000, 'z').c_str());
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // This file's path names the Common folder below media/vidora/, as the engine's own do.
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d COMMON   Eror Timer ID not exist 7\n)")))
        << lines[0];
    // The 5000 characters are cut so that the line, with its newline, has 2047.
    EXPECT_EQ(lines[1].size(), 2047u);
    // The time and its space take the first 9 characters.
    EXPECT_EQ(lines[1].substr(9, 14), "CONTEXT  Eror ");
    EXPECT_EQ(lines[1].back(), '\n');
}
