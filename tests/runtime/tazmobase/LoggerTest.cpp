// The loggers: level and function filters, the record formats, compression, the text logger's
// "_<pid>" file name, pruning of old files (only files of the logger's own naming) and the rename of
// a file left under the log's name.
#include "runtime/tazmobase/html_logger.h"
#include "runtime/tazmobase/text_logger.h"

#include "TazmoTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ctime>
#include <regex>

using namespace tazmotest;
namespace fs = boost::filesystem;

namespace {

std::string Pid()
{
    return std::to_string(getpid());
}

// Counts the places where `what` occurs. The search goes on one character after each hit, so
// overlapping hits would count as well.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void Touch(const std::string& path, std::time_t when)
{
    // The order matters: writing sets the file's time to now, so the wanted time has to be set
    // afterwards.
    WriteFile(path, "old");
    fs::last_write_time(path, when);
}

}  // namespace

TEST(TextLogger, TypeBitsSelectWhatIsWritten)
{
    // The cases show what the bits do: 0x200 switches the log on, 0x800 adds function records,
    // 0x400 compresses, and the low bits choose the levels. 0xE08 is 0x200 + 0x400 + 0x800 + 0x8,
    // so it gives a compressed file with INFO and function records, while 0x1F has all five levels
    // but no 0x200 and writes nothing.
    struct Case
    {
        int type;
        bool file, info, func, compressed;
    } cases[] = {
        {0x1F, false, false, false, false},  // not switched on: no file at all
        {0x208, true, true, false, false},  {0xA08, true, true, true, false}, {0xE08, true, true, true, true},
        {0x204, true, false, false, false},  // the warning bit only: INFO is filtered
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            // The logger lives in a block of its own, so that it is destroyed, and its file
            // finished, before the file is read.
            text_logger log(dir.file("app.log").c_str(), c.type);
            log.log(0x8, "main.cpp", 12, "run", "value %d", 42);
            // Level 0 shares no bit with any type, so this text must be missing in each case.
            log.log(0, "main.cpp", 13, "run", "level zero");
            log.func_in(1, "main.cpp", 14, "run");
            // The first argument decides whether a function record is wanted: with 0 it is left
            // out even where the type has 0x800.
            log.func_out(0, "main.cpp", 15, "run");
            log.log(0x4, "main.cpp", 16, "run", "warned");
        }
        const std::string path = dir.file("app_" + Pid() + ".log");
        ASSERT_EQ(fs::exists(path), c.file) << std::hex << c.type;
        if (!c.file) {
            EXPECT_TRUE(fs::is_empty(dir.path()));
            continue;
        }
        std::string text = ReadFile(path);
        if (c.compressed) {
            // "BZh" is the signature that a bzip2 stream starts with.
            ASSERT_EQ(text.substr(0, 3), "BZh");
            text = Bunzip(text);
        }
        // rfind with position 0 can match at the very start alone, so this means "begins with".
        EXPECT_EQ(text.rfind(">>> ", 0), 0u);
        EXPECT_EQ(text.find("[INFO] value 42") != std::string::npos, c.info) << std::hex << c.type;
        EXPECT_EQ(text.find("[FUNCTION_IN] run") != std::string::npos, c.func);
        EXPECT_EQ(text.find("level zero"), std::string::npos);
        EXPECT_EQ(text.find("FUNCTION_OUT"), std::string::npos);
    }
}

TEST(TextLogger, RecordLayoutAndCutMessage)
{
    TempDir dir;
    {
        text_logger log(dir.file("app.log").c_str(), 0xA1F);
        // The setters return the value that was in force before. 10000 is thus the starting
        // length, and the later call with 8 returns 10000 again.
        EXPECT_EQ(log.set_buffer_len(10000), 10000u);
        EXPECT_EQ(log.set_type(0xA1F), 0xA1F);
        // 0x10 is already part of 0x1F, so the type does not change here.
        EXPECT_EQ(log.set_type(0xA1F | 0x10), 0xA1F);
        log.log(0x2, "net.cpp", 7, "Send", "failed %s", "now");
        log.func_out(1, "net.cpp", 9, "Send");
        EXPECT_EQ(log.set_buffer_len(8), 10000u);
        // A length of 8 leaves 7 characters and the terminator: "abcdefghij" becomes "abcdefg" and
        // "two bits" becomes "two bit", while "outside" has just 7 and stays whole.
        log.log(0x10, "net.cpp", 11, "Send", "abcdefghij");
        // 0x3 shares bits with the type, so the record is written, but it is not one single level
        // and its name stays empty: "[]".
        log.log(0x3, "net.cpp", 12, "Send", "two bits");
        log.log(0x20, "net.cpp", 13, "Send", "unset");  // the type lacks 0x20
        log.set_type(0xA3F);
        log.log(0x20, "net.cpp", 14, "Send", "outside");  // a bit beyond the five levels
    }
    const std::string text = ReadFile(dir.file("app_" + Pid() + ".log"));
    const std::string t = R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\])";
    const std::string p = Pid();
    // regex_match has to cover the whole file, so the order of the records counts and a stray one,
    // such as "unset", would fail the test. The FUNCTION_OUT record has no ",f=" part, as it names
    // the function in its text.
    const std::regex layout(R"(>>> \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\n\n)" + t + "\nnet.cpp,l=7,p=" + p +
                            R"(,t=\d+,f=Send\n\[ERROR\] failed now\n\n)" + t + "\nnet.cpp,l=9,p=" + p +
                            R"(,t=\d+\n\[FUNCTION_OUT\] Send\n\n)" + t + "\nnet.cpp,l=11,p=" + p +
                            R"(,t=\d+,f=Send\n\[SPECIAL\] abcdefg\n\n)" + t + "\nnet.cpp,l=12,p=" + p +
                            R"(,t=\d+,f=Send\n\[\] two bit\n\n)" + t + "\nnet.cpp,l=14,p=" + p +
                            R"(,t=\d+,f=Send\n\[\] outside\n\n)");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(TextLogger, PidSuffixGoesIntoTheFileNameOnly)
{
    TempDir dir;
    // The dot in the folder name is the point of the test. A search for the extension over the
    // whole path would turn "logs.d/app" into "logs_<pid>.d/app"; the last check makes sure that
    // no such folder appears.
    fs::create_directories(dir.file("logs.d"));
    struct Case
    {
        std::string given, written;
    } cases[] = {
        {dir.file("logs.d/app.log"), dir.file("logs.d/app_" + Pid() + ".log")},
        {dir.file("logs.d/app"), dir.file("logs.d/app_" + Pid())},
        {dir.file("plain"), dir.file("plain_" + Pid())},
    };
    for (const Case& c : cases) {
        {
            text_logger log(c.given.c_str(), 0x208);
            log.log(0x8, "f.cpp", 1, "f", "x");
        }
        EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
    EXPECT_FALSE(fs::exists(dir.file("logs_" + Pid() + ".d")));
}

TEST(HtmlLogger, WritesCompressedTableWithEscapedRows)
{
    TempDir dir;
    const std::string path = dir.file("page.html");
    {
        // 0x21F has neither 0x400 nor 0x800, yet the page is expected compressed and with function
        // rows: the HTML logger does not need those bits as the text logger does.
        html_logger log(path.c_str(), 0x21F);
        log.log(0x8, "a<b>.cpp", 3, "hidden_func", "x < y && \"%s\"", "q");
        log.log(0x1, "a.cpp", 4, "f", "<script>");
        log.func_in(1, "a.cpp", 5, "Go");
        log.func_out(1, "a.cpp", 6, "Go");
        // 0x200 is the bit that switches the log on. The type has it, so the record passes the
        // level filter.
        log.log(0x200, "a.cpp", 7, "f", "not a level");
    }
    const std::string raw = ReadFile(path);
    ASSERT_EQ(raw.substr(0, 4), "BZh9");
    const std::string html = Bunzip(raw);
    EXPECT_EQ(
        html.rfind("<html><head><title>Log</title><style type=\"text/css\"><!--table{font-weight:bold}", 0),
        0u);
    EXPECT_NE(html.find("<th>Level</th><th>Content</th><tr>"), std::string::npos);
    const std::string time = R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3})";
    // The markup characters of file name and message must be escaped: < > & and the quotation
    // mark. The function name has no column in a row like this, which is why "hidden_func" must
    // not turn up in the page.
    const std::regex info("<tr><td class=\"time\">" + time +
                          "</td><td class=\"file\">a&lt;b&gt;\\.cpp</td><td class=\"line\">3</td>"
                          "<td class=\"threadid\">\\d+</td><td class=\"type\">INFO</td>"
                          "<td class=\"content\">x &lt; y &amp;&amp; &quot;q&quot;</td></tr>\n");
    // A FATAL record has the class "fatal" in its cells, except for the thread id.
    const std::regex fatal("<tr><td class=\"fatal\">" + time +
                           "</td><td class=\"fatal\">a\\.cpp</td><td class=\"fatal\">4</td>"
                           "<td class=\"threadid\">\\d+</td><td class=\"fatal\">FATAL</td>"
                           "<td class=\"fatal\">&lt;script&gt;</td></tr>\n");
    const std::regex func("<tr><td class=\"time\">" + time +
                          "</td><td class=\"file\">a\\.cpp</td><td class=\"line\">5</td>"
                          "<td class=\"func\">Go In</td><td class=\"threadid\">\\d+</td></td></tr>\n");
    EXPECT_TRUE(std::regex_search(html, info)) << html;
    EXPECT_TRUE(std::regex_search(html, fatal));
    EXPECT_TRUE(std::regex_search(html, func));
    EXPECT_NE(html.find("Go Out"), std::string::npos);
    EXPECT_EQ(html.find("hidden_func"), std::string::npos);
    // A level bit the type has but without a row of its own gets the plain row, without a name.
    EXPECT_NE(html.find("<td class=\"type\"></td><td class=\"content\">not a level</td></tr>\n"),
              std::string::npos);
    // Matches the five records logged above, so none may be lost or written twice.
    EXPECT_EQ(Count(html, "<tr>"), 5u);
}

TEST(Logger, PruningKeepsNewestOwnFilesAndLeavesOtherFilesAlone)
{
    TempDir dir;
    const std::time_t now = std::time(nullptr);
    // Twelve own files within the age limit, oldest first.
    std::vector<std::string> own;
    for (int i = 0; i < 12; ++i) {
        // Three forms count as own names: time in front ("20110926143000_app.log" for i = 0),
        // number behind ("app_1004.log" for i = 4), and both ("20250101000000_app_5.log" for i =
        // 5). The dates in the names do not fit the file times set below: files named 2011 with i
        // = 3, 6 and 9 must survive, so age goes by the last write time.
        const std::string name = i % 3 == 0   ? "2011092614300" + std::to_string(i % 10) + "_app.log"
                                 : i % 3 == 1 ? "app_" + std::to_string(1000 + i) + ".log"
                                              : "20250101000000_app_" + std::to_string(i) + ".log";
        own.push_back(name);
        // The files are 12 hours old at most, each one minute younger than the one before, so they
        // pass the 24-hour limit and their order by age is fixed.
        Touch(dir.file(name), now - 3600 * 12 + i * 60);
    }
    // Own files beyond the age limit, and files of other naming (young and old).
    Touch(dir.file("app_77.log"), now - 3600 * 30);
    Touch(dir.file("20100101000000_app.log"), now - 3600 * 48);
    // Near misses of the own naming, such as "app_x.log" with a letter where the digits belong. At
    // 100 hours they are far beyond the age limit, so their names alone keep them.
    const char* others[] = {"app.cfg", "myapp.log", "app.log.bak", "application.log", "app_x.log"};
    for (const char* other : others)
        Touch(dir.file(other), now - 3600 * 100);
    {
        html_logger log(dir.file("app.log").c_str(), 0x208);
        log.log(0x8, "f.cpp", 1, "f", "first");
    }
    // Of the twelve, the file limit of 10 removes the two oldest, i = 0 and i = 1. The new app.log
    // does not use up one of the ten places.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(fs::exists(dir.file(own[i])), i >= 2) << own[i];
    EXPECT_FALSE(fs::exists(dir.file("app_77.log")));
    EXPECT_FALSE(fs::exists(dir.file("20100101000000_app.log")));
    for (const char* other : others)
        EXPECT_TRUE(fs::exists(dir.file(other))) << other;
    EXPECT_TRUE(fs::exists(dir.file("app.log")));
}

TEST(Logger, LimitsAreSettingsAndMissingFolderIsCreated)
{
    TempDir dir;
    const std::time_t now = std::time(nullptr);
    // The ages are 5, 4, 3 and 2 hours for app_0 to app_3.
    for (int i = 0; i < 4; ++i)
        Touch(dir.file("app_" + std::to_string(i) + ".log"), now - 3600 * (5 - i));
    {
        text_logger log(dir.file("app.log").c_str(), 0x208);
        // The returned values are the defaults: 10 files, 24 hours, and 10 for the compress limit.
        // The new limits are set before the first record, because pruning goes with the writing
        // and not with the constructor.
        EXPECT_EQ(log.set_file_limit(2), 10u);
        EXPECT_EQ(log.set_time_limit(3), 24u);
        EXPECT_EQ(log.set_compress_limit(1), 10u);
        log.log(0x8, "f.cpp", 1, "f", "go");
    }
    // Ages 5 h and 4 h pass the 3-hour limit; of 3 h (just at it) and 2 h, the file limit keeps both.
    EXPECT_FALSE(fs::exists(dir.file("app_0.log")));
    EXPECT_FALSE(fs::exists(dir.file("app_1.log")));
    // Nothing is asserted for app_2.log, whose age lies right at the limit and grows while the
    // test runs.
    EXPECT_TRUE(fs::exists(dir.file("app_3.log")));
    EXPECT_TRUE(fs::exists(dir.file("app_" + Pid() + ".log")));

    // None of the three folders exists yet; the logger has to create the whole chain.
    const std::string nested = dir.file("a/b/c/app.log");
    {
        html_logger log(nested.c_str(), 0x208);
        log.log(0x8, "f.cpp", 1, "f", "go");
    }
    EXPECT_TRUE(fs::exists(nested));
}

TEST(Logger, OldFileUnderTheLogNameGetsItsTimeInFront)
{
    TempDir dir;
    const std::string path = dir.file("app.log");
    struct tm when = {};
    when.tm_year = 2011 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 26;
    when.tm_hour = 14;
    when.tm_min = 30;
    when.tm_sec = 5;
    when.tm_isdst = -1;
    WriteFile(path, "previous run");
    // mktime reads the fields as local time, and the name expected below has the same fields, so
    // the prefix is in local time too: 14:30:05 gives "143005".
    fs::last_write_time(path, mktime(&when));
    {
        html_logger log(path.c_str(), 0x208);
        // The renamed file counts as an own file and dates from 2011, so the default 24 hours
        // would prune it. 24 * 365 * 100 = 876000 hours, about a hundred years, keeps it.
        log.set_time_limit(24 * 365 * 100);
        log.log(0x8, "f.cpp", 1, "f", "new run");
    }
    EXPECT_EQ(ReadFile(dir.file("20110926143005_app.log")), "previous run");
    EXPECT_NE(Bunzip(ReadFile(path)).find("new run"), std::string::npos);
}

TEST(Logger, UnwritableFolderRaisesOutOfTheWritingCall)
{
    TempDir dir;
    // A plain file in the folder's place makes creating "blocker/sub" fail for any user, root
    // included, which a folder without write permission would not.
    WriteFile(dir.file("blocker"), "a file where a folder should be");
    // Constructing the logger must not raise: the path is first used when a record is written.
    text_logger log(dir.file("blocker/sub/app.log"), 0xA1F);
    EXPECT_ANY_THROW(log.log(0x8, "f.cpp", 1, "f", "lost"));
    // 0xA1F contains 0x800, so this record is wanted as well, and the call raises again after the
    // earlier failure.
    EXPECT_ANY_THROW(log.func_in(1, "f.cpp", 2, "f"));
    EXPECT_EQ(ReadFile(dir.file("blocker")), "a file where a folder should be");
    // Records filtered out never touch the file system.
    EXPECT_NO_THROW(log.log(0, "f.cpp", 3, "f", "filtered"));
}
