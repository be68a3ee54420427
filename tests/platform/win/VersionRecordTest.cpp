// Version records carried as data in a program file.
#include "platform/win/CurrentProcess.h"
#include "platform/win/VersionRecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

MIREL_VERSION_RECORD(2, 13, 407, 9);

namespace {

TEST(VersionRecord, FoundInTheProgramAndInPlainFiles)
{
    win::VersionNumbers v;
    ASSERT_TRUE(win::ReadVersionRecord(win::ModuleFileName(), &v));
    EXPECT_EQ(v.major, 2);
    EXPECT_EQ(v.minor, 13);
    EXPECT_EQ(v.build, 407);
    EXPECT_EQ(v.revision, 9);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("mirel-version-" + std::to_string(::getpid()))).string();
    struct Case
    {
        std::string bytes;
        bool found;
        int build;
    };
    // Made at run time, so that this program's own data holds no other record than its real one.
    const std::string key = std::string("@(#)MIREL-VERSION") + "-RECORD ";
    const Case cases[] = {
        {std::string("\0\0x", 3) + key + "1.2.3.4\n", true, 3},
        {key + "1.2\n " + key + "5.6.7.8\n", true, 7},  // the first well-formed record
        {key + "1.2.3.4", false, 0},                    // no line end
        {"no record here", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.bytes;
        win::VersionNumbers w;
        EXPECT_EQ(win::ReadVersionRecord(path, &w), c.found) << c.bytes;
        if (c.found) {
            EXPECT_EQ(w.build, c.build);
        }
    }
    ::unlink(path.c_str());
    EXPECT_FALSE(win::ReadVersionRecord("/nonexistent/file", &v));
}

}  // namespace
