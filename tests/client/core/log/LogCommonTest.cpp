// Rules shared by the logging library and its earlier build: line formats, opening, rotation,
// path resolution, the registry functions and many writers at once.
#include "client/core/log/Log.h"
#include "tests/client/core/log/LogTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <vector>

using logtest::Count;
using logtest::Exists;
using logtest::ReadAll;

namespace {

// Writes through logs made by CreateLog, or by LogOneImpl directly where a test needs the object's
// lifetime or getters, then reads the files back and checks their bytes. An entry is a header line
// with a level tag, a "Content:" line and the text, all ended by CRLF; a trace is a single header
// line. The file appears with the first entry that is really written, and a write that finds it at
// the size limit first moves the old content to a numbered copy. CreateLog returns the same object
// for the same path text, so tests keep to file names of their own.
class LogFormat : public logtest::TempFolder
{
};

TEST_F(LogFormat, FirstEntryFollowsBeginTimeLineByteForByte)
{
    const std::string path = PathOf("first.log");
    LogOne* log = CreateLog(path.c_str());
    ASSERT_NE(log, nullptr);
    // The location is kept for the Log call that follows, while LogWithLocation carries its own.
    // Level 0 is tagged Err, 1 War and 2 Inf. Only the part after the last slash or backslash is
    // written, here RcsMutex.cpp.
    log->SetLocation("Rcs::RMutex::RMutex", "C:\\work\\rcs/RcsMutex.cpp", 30, 0);
    log->Log("RFX_NULL == m_pLock");
    log->LogWithLocation(1, "Outer::Fn", "src/a/Other.cpp", 7, "n=%d s=%s", 42, "x");
    const std::string expected =
        logtest::BeginLine() + logtest::Header("RcsMutex.cpp", 30, "Rcs::RMutex::RMutex") +
        "\\[Err\\]\r\nContent:\r\nRFX_NULL == m_pLock\r\n" + logtest::Header("Other.cpp", 7, "Outer::Fn") +
        "\\[War\\]\r\nContent:\r\nn=42 s=x\r\n";
    // Time stamps and ids vary, hence a pattern; regex_match must cover the whole file, so one
    // extra or missing byte fails.
    EXPECT_TRUE(std::regex_match(ReadAll(path), std::regex(expected))) << ReadAll(path);
}

TEST_F(LogFormat, WideEntriesAreWrittenAsUtf8)
{
    const std::string path = PathOf("wide.log");
    LogOne* log = CreateLog(path.c_str());
    log->LogWithLocation(2, "F", "f.cpp", 1, L"%ls=%d", L"\u4E2D\u6587", 5);
    log->SetLocation("G", "g.cpp", 2, 0);
    log->Log(L"%ls", L"caf\u00E9");
    const std::string text = ReadAll(path);
    // Each of the two characters takes three bytes in UTF-8, E4 B8 AD and E6 96 87; the accented
    // letter below takes two, C3 A9.
    EXPECT_NE(text.find("[Inf]\r\nContent:\r\n\xE4\xB8\xAD\xE6\x96\x87=5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Err]\r\nContent:\r\ncaf\xC3\xA9\r\n"), std::string::npos) << text;
}

TEST_F(LogFormat, OverlongMessagesAndHeadersAreCut)
{
    const std::string path = PathOf("cut.log");
    LogOne* log = CreateLog(path.c_str());
    const std::string big(60000, 'a');
    log->LogWithLocation(0, "F", "f.cpp", 1, "%s", big.c_str());
    const std::wstring wideBig(60000, L'b');
    log->LogWithLocation(0, "F", "f.cpp", 1, L"%ls", wideBig.c_str());
    const std::string longName(400, 'n');
    log->LogWithLocation(0, longName.c_str(), "f.cpp", 1, "short");
    const std::string text = ReadAll(path);
    // The narrow text keeps 51199 characters and the wide one 51200. Because the search includes
    // the line before and the CRLF after, it also proves that nothing more was kept and that the
    // line ending survives the cut.
    EXPECT_NE(text.find("Content:\r\n" + std::string(51199, 'a') + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("Content:\r\n" + std::string(51200, 'b') + "\r\n"), std::string::npos);
    // The header is cut to 259 characters, so the level tag follows the cut function name.
    const size_t tag = text.find("[Err]\r\nContent:\r\nshort\r\n");
    ASSERT_NE(tag, std::string::npos);
    // Steps over the CRLF that ends the previous entry, so `start` is the header's opening
    // bracket.
    const size_t start = text.rfind("\r\n[", tag) + 2;
    EXPECT_EQ(tag - start, 259u);
}

TEST_F(LogFormat, NothingIsWrittenWithoutALocationOrFormat)
{
    const std::string path = PathOf("noloc.log");
    LogOne* log = CreateLog(path.c_str());
    // Written from a thread of its own that has never called SetLocation; the join finishes it
    // before the file is read.
    std::thread([&] { log->Log("never set a location"); }).join();
    log->LogWithLocation(0, nullptr, "f.cpp", 1, "null function");
    log->LogWithLocation(0, "F", nullptr, 1, "null file");
    // Nothing follows the last slash, so the base name is empty and the entry is dropped just as
    // for a null file.
    log->LogWithLocation(0, "F", "dir/", 1, "empty base name");
    log->LogWithLocation(0, "F", "f.cpp", 1, static_cast<const char*>(nullptr));
    log->TraceFunctionAt(nullptr, "f.cpp", 1, true);
    log->TraceFunctionAt("F", "", 1, true);
    EXPECT_EQ(Count(ReadAll(path), "Content:"), 0u);
    EXPECT_EQ(Count(ReadAll(path), "[Enter]"), 0u);
}

TEST_F(LogFormat, FunctionTraceOnANullLogWritesNothingAndSeesALaterLog)
{
    // FunctionTrace gets the address of the log pointer and reads it once when built and again
    // when destroyed. Both a null address and a null pointer behind it must be tolerated.
    LogOne* log = nullptr;
    LogOne** noSlot = nullptr;
    {
        FunctionTrace t(noSlot, "F", "f.cpp", 1);
    }
    const std::string path = PathOf("late.log");
    {
        FunctionTrace trace(&log, "Late::Fn", "late.cpp", 9);
        log = CreateLog(path.c_str());  // created while the function runs: only its Leave line appears
    }
    const std::string text = ReadAll(path);
    EXPECT_EQ(Count(text, "[Enter]"), 0u);
    EXPECT_TRUE(
        std::regex_search(text, std::regex(logtest::Header("late.cpp", 9, "Late::Fn") + "\\[Leave\\]\r\n")));
}

TEST_F(LogFormat, PausedLogCreatesNoFileUntilResumed)
{
    const std::string path = PathOf("paused.log");
    LogOne* log = CreateLog(path.c_str());
    log->Pause();
    log->LogWithLocation(0, "F", "f.cpp", 1, "dropped");
    log->TraceFunctionAt("F", "f.cpp", 1, true);
    // Entries made while paused are dropped, not queued: after Resume only "kept" is in the file.
    EXPECT_FALSE(Exists(path));
    log->Resume();
    log->LogWithLocation(0, "F", "f.cpp", 1, "kept");
    EXPECT_EQ(Count(ReadAll(path), "Content:"), 1u);
    EXPECT_EQ(ReadAll(path).find("dropped"), std::string::npos);
}

TEST_F(LogFormat, UnopenableFileFallsBackToMyLogInTheSameFolder)
{
    // A directory of that name makes opening fail although the folder itself is usable, so only
    // the file name is replaced.
    ASSERT_EQ(::mkdir(PathOf("taken.log").c_str(), 0700), 0);  // a folder where the file should be
    LogOne* log = CreateLog(PathOf("taken.log").c_str());
    log->LogWithLocation(0, "F", "f.cpp", 1, "here");
    EXPECT_EQ(Count(ReadAll(PathOf("MyLog.log")), "Content:\r\nhere\r\n"), 1u);
}

TEST_F(LogFormat, ReopeningTheSameFileAppends)
{
    const std::string path = PathOf("append.log");
    {
        // Built directly so that the scope's end destroys the first log. CreateLog would return
        // the same object again, and there would be no second opening to test.
        LogOneImpl first(path.c_str());
        first.LogWithLocation(0, "F", "f.cpp", 1, "one");
    }
    LogOneImpl second(path.c_str());
    second.LogWithLocation(0, "F", "f.cpp", 1, "two");
    const std::string text = ReadAll(path);
    EXPECT_EQ(Count(text, "Begin Time:"), 2u);
    EXPECT_LT(text.find("one"), text.find("two"));
}

// Tests of what happens at the size limit. They grow the file from outside instead of logging
// megabytes, which works because the log goes by the real size of the file and not by a count of
// its own writes.
class LogRotation : public logtest::TempFolder
{
protected:
    // Pads the log file to exactly `size` bytes from outside the log.
    static void PadTo(const std::string& path, long size)
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        // In append mode the position before the first write is not certain to be the end, so it
        // is set before ftell reads the size.
        std::fseek(f, 0, SEEK_END);
        const long have = std::ftell(f);
        // A file already larger than `size` would make the difference negative, and the cast would
        // turn that into a huge length. A failing ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_LE(have, size);
        const std::string pad(static_cast<size_t>(size - have), 'p');
        std::fwrite(pad.data(), 1, pad.size(), f);
        std::fclose(f);
    }
};

TEST_F(LogRotation, RotatesWhenTheFileReachesFiveMebibytes)
{
    const std::string path = PathOf("rot.log");
    LogOne* log = CreateLog(path.c_str());
    log->LogWithLocation(0, "F", "f.cpp", 1, "first");
    // The limit is 5 * 1024 * 1024 = 5242880. The size is checked before an entry is written, so
    // "below" still goes into the old file and carries it past the limit; the next entry rotates.
    PadTo(path, 5242879);
    log->LogWithLocation(0, "F", "f.cpp", 1, "below");  // one byte short: no rotation
    EXPECT_FALSE(Exists(PathOf("1_rot.log")));
    const std::string before = ReadAll(path);  // now past the limit
    log->LogWithLocation(0, "F", "f.cpp", 1, "after");
    const std::string copy = ReadAll(PathOf("1_rot.log"));
    EXPECT_GE(copy.size(), 5242880u);
    // The copy must begin with everything the file held before the rotation, byte for byte.
    EXPECT_EQ(copy.compare(0, before.size(), before), 0);
    EXPECT_EQ(copy.find("after"), std::string::npos);
    // The new file starts like any fresh log, with its own begin line, and the entry that caused
    // the rotation is the first in it.
    EXPECT_TRUE(
        std::regex_match(ReadAll(path), std::regex(logtest::BeginLine() + logtest::Header("f.cpp", 1, "F") +
                                                   "\\[Err\\]\r\nContent:\r\nafter\r\n")));
}

TEST_F(LogRotation, ExactlyAtTheLimitRotatesAndCopiesGoRoundRobin)
{
    const std::string path = PathOf("rr.log");
    LogOne* log = CreateLog(path.c_str());
    log->SetMaxSizeKB(1);
    log->SetFileCount(3);
    log->SetFileCount(0);  // ignored
    log->LogWithLocation(0, "F", "f.cpp", 1, "gen0");
    // Each write finds exactly 1024 bytes and rotates first, so a copy holds the generation
    // before: writing gen1 moves gen0 to 1_, gen2 moves gen1 to 2_, gen3 moves gen2 to 3_, and
    // gen4 moves gen3 to 1_ over gen0.
    for (int gen = 1; gen <= 4; ++gen) {
        PadTo(path, 1024);
        log->LogWithLocation(0, "F", "f.cpp", 1, "gen%d", gen);
    }
    // Rotations 1..3 fill 1_..3_; the fourth starts again at 1_.
    EXPECT_NE(ReadAll(PathOf("1_rr.log")).find("gen3"), std::string::npos);
    EXPECT_NE(ReadAll(PathOf("2_rr.log")).find("gen1"), std::string::npos);
    EXPECT_NE(ReadAll(PathOf("3_rr.log")).find("gen2"), std::string::npos);
    EXPECT_FALSE(Exists(PathOf("4_rr.log")));
    EXPECT_NE(ReadAll(path).find("gen4"), std::string::npos);
    // The reused copy was replaced, not appended to; otherwise it would hold 2048 bytes.
    EXPECT_EQ(ReadAll(PathOf("1_rr.log")).size(), 1024u);
}

TEST_F(LogRotation, LogsAndTheirFoldersAreTheOwnersAlone)
{
    // What is logged may be what people wrote: no other user of the machine reads it, whatever
    // the umask, a file of an earlier run or a rotation.
    const mode_t umaskBefore = ::umask(022);
    // Stands for a file left by an earlier run and readable by everyone; the log has to narrow its
    // mode when it opens it, not only when it creates one.
    const std::string earlier = PathOf("earlier.log");
    {
        std::ofstream(earlier) << "before\n";
    }
    ::chmod(earlier.c_str(), 0644);
    const std::string fresh = m_dir + "/new/folder/fresh.log";
    LogOne* rotating = CreateLog(PathOf("turns.log").c_str());
    rotating->SetMaxSizeKB(1);
    for (const std::string& path : {earlier, fresh, PathOf("turns.log")}) {
        // The rotating log was made before the loop because it needs its small limit; the other
        // two are made here, `fresh` along with its missing folders.
        LogOne* log = path == PathOf("turns.log") ? rotating : CreateLog(path.c_str());
        log->LogWithLocation(0, "F", "f.cpp", 1, "secret");
        if (log == rotating) {
            // Fills the file to the limit, so that the next entry makes 1_turns.log, whose mode is
            // checked too.
            PadTo(path, 1024);
            log->LogWithLocation(0, "F", "f.cpp", 1, "secret again");
        }
    }
    ::umask(umaskBefore);
    // The umask holds for the whole process, so it is put back before these checks, where a
    // failing ASSERT would leave the test at once.
    struct stat st;
    for (const std::string& path : {earlier, fresh, PathOf("turns.log"), PathOf("1_turns.log")}) {
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
    ASSERT_EQ(::stat((m_dir + "/new/folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LogPath, ResolvesAgainstTheProgramFolder)
{
    struct Case
    {
        const char* path;
        const char* programDir;
        const char* dir;
        const char* name;
    };
    // Backslashes count as slashes, an absolute path ignores the program folder, and the resulting
    // folder ends in a slash. In "./a//b/../c/x.log" the dot and the empty part vanish and ".."
    // cancels b, leaving a/c/. From /prog one ".." reaches the root and is allowed; a second would
    // pass it, so the program's Log folder is used and the name kept.
    const Case cases[] = {
        {"x.log", "/opt/m/bin", "/opt/m/bin/", "x.log"},
        {"Log\\x.log", "/opt/m/bin", "/opt/m/bin/Log/", "x.log"},
        {"Log/x.log", "/opt/m/bin/", "/opt/m/bin/Log/", "x.log"},
        {"./a//b/../c/x.log", "/opt/m/bin", "/opt/m/bin/a/c/", "x.log"},
        {"../logs/x.log", "/opt/m/bin", "/opt/m/logs/", "x.log"},
        {"..\\..\\x.log", "/prog", "/prog/Log/", "x.log"},  // above the root
        {"../x.log", "/prog", "/", "x.log"},
        {"/var/tmp/logs/x.log", "/opt/m/bin", "/var/tmp/logs/", "x.log"},
        {"\\var\\tmp\\x.log", "/opt/m/bin", "/var/tmp/", "x.log"},
    };
    for (const Case& c : cases) {
        std::string dir, name;
        LogOneImpl::ResolvePath(c.path, c.programDir, &dir, &name);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST_F(LogFormat, BuildingCreatesMissingFoldersOrFallsBack)
{
    const std::string deep = PathOf("a/b/c/deep.log");
    LogOneImpl log(deep.c_str());
    // The folder is settled when the log is built, before anything is written.
    EXPECT_EQ(log.Directory(), PathOf("a/b/c/"));
    log.LogWithLocation(0, "F", "f.cpp", 1, "deep");
    EXPECT_EQ(Count(ReadAll(deep), "deep\r\n"), 1u);

    // A regular file stands where a folder is needed, so "sub" cannot be made. Here both parts are
    // replaced: the program's Log folder and MyLog.log, unlike a file that merely fails to open.
    std::ofstream(PathOf("plain")) << "a file, not a folder";
    LogOneImpl blocked(PathOf("plain/sub/x.log").c_str());
    EXPECT_EQ(blocked.Directory(), win::ModuleDirectory() + "/Log/");
    EXPECT_EQ(blocked.FileName(), "MyLog.log");
}

TEST(LogRegistryFunctions, SamePathTextGivesTheSameResumedLog)
{
    // Relative, so it lands below the program folder and not in a temporary one; the process id
    // keeps runs at the same time apart.
    const std::string rel = "Log/mirel-test-" + std::to_string(::getpid()) + ".log";
    std::string back = rel;
    // Index 3 is the slash after "Log".
    back[3] = '\\';
    LogOne* a = CreateLog(rel.c_str());
    ASSERT_NE(a, nullptr);
    a->SetLevel(1);
    a->SetMaxSizeKB(2);
    a->Pause();
    // The wide overload must find the log made through the narrow one. Asking again lifts the
    // pause but keeps the settings: level 1, and 2 KB as 2048 bytes.
    LogOne* again = CreateLog(std::wstring(rel.begin(), rel.end()).c_str());
    EXPECT_EQ(again, a);
    auto* impl = static_cast<LogOneImpl*>(a);
    EXPECT_FALSE(impl->IsPaused());
    EXPECT_EQ(impl->Level(), 1);
    EXPECT_EQ(impl->MaxSize(), 2048);
    // Another spelling of the same file is another log.
    LogOne* other = CreateLog(back.c_str());
    // The registry compares the path as written, not the file it resolves to. Both objects
    // therefore append to one file, and neither entry may be lost.
    EXPECT_NE(other, a);
    const std::string file = win::ModuleDirectory() + "/" + rel;
    EXPECT_EQ(static_cast<LogOneImpl*>(other)->Directory() + static_cast<LogOneImpl*>(other)->FileName(),
              file);
    a->LogWithLocation(0, "F", "f.cpp", 1, "one");
    other->LogWithLocation(0, "F", "f.cpp", 1, "two");
    const std::string text = ReadAll(file);
    ::unlink(file.c_str());
    EXPECT_EQ(Count(text, "Content:"), 2u);

    // The cast chooses the overload, which a bare nullptr would leave ambiguous.
    EXPECT_EQ(CreateLog(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(CreateLog(static_cast<const wchar_t*>(nullptr)), nullptr);
}

TEST_F(LogFormat, PauseLogAndPauseLogByNameStopWritingUntilCreatedAgain)
{
    const std::string path = PathOf("pause.log");
    LogOne* log = CreateLog(path.c_str());
    // PauseLog gets a copy of the pointer, so `log` stays usable whatever happens to the argument.
    LogOne* handle = log;
    PauseLog(&handle);
    log->LogWithLocation(0, "F", "f.cpp", 1, "dropped1");
    EXPECT_EQ(CreateLog(path.c_str()), log);
    log->LogWithLocation(0, "F", "f.cpp", 1, "kept1");
    PauseLogByName(path.c_str());
    log->LogWithLocation(0, "F", "f.cpp", 1, "dropped2");
    CreateLog(path.c_str());
    // Unknown, null and empty names and null pointers are ignored. They come after the log was
    // resumed, so "kept2" also shows that none of them paused it.
    PauseLogByName(std::wstring(L"no such log").c_str());
    PauseLogByName(static_cast<const char*>(nullptr));
    PauseLogByName("");
    LogOne* none = nullptr;
    PauseLog(&none);
    PauseLog(nullptr);
    log->LogWithLocation(0, "F", "f.cpp", 1, "kept2");
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("kept1"), std::string::npos);
    EXPECT_NE(text.find("kept2"), std::string::npos);
}

// Many threads write entries and trace lines to one log while it rotates; every line must arrive
// whole, once, in each thread's own order.
TEST_F(LogFormat, ConcurrentWritersNeverInterleaveOrLoseLines)
{
    const std::string path = PathOf("mt.log");
    LogOne* log = CreateLog(path.c_str());
    log->SetMaxSizeKB(64);
    // High enough that the copies do not come round to 1_ and overwrite lines still to be counted:
    // 1000 copies of 64 KB would take over 5 KB for each of the 12000 rounds.
    log->SetFileCount(1000);
    constexpr int kThreads = 8;
    constexpr int kEntries = 1500;
    std::vector<std::thread> threads;
    // `t` is captured by value because the loop changes it while earlier threads are already
    // running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEntries; ++i) {
                // Writes Enter here and Leave at the end of each round, around the entry. The line
                // number 100 + t in the entry's header names its thread, so header and text can be
                // matched later.
                FunctionTrace trace(&log, "Worker::Run", "worker.cpp", 10 + t);
                log->LogWithLocation(0, "Worker::Step", "worker.cpp", 100 + t, "thread %d entry %d", t, i);
            }
        });
    for (std::thread& th : threads)
        th.join();
    std::string all;
    int copies = 0;
    // Copies are joined in number order and the current file comes last, so `all` is in the order
    // of writing; the check of each thread's sequence depends on that.
    for (int n = 1; Exists(PathOf(std::to_string(n) + "_mt.log")); ++n) {
        const std::string copy = ReadAll(PathOf(std::to_string(n) + "_mt.log"));
        // Each copy was made by the first line that found the file at the size: it holds at least
        // the size, and without its last line (or entry) less.
        EXPECT_GE(copy.size(), 65536u) << "copy " << n;
        // Starts before the final CRLF and finds the last line that opens with a bracket.
        // "Content:" and the text do not, so a whole entry counts as one write, and last + 2 is
        // the size the file had before it.
        const size_t last = copy.rfind("\r\n[", copy.size() - 3);
        ASSERT_NE(last, std::string::npos) << "copy " << n;
        EXPECT_LT(last + 2, 65536u) << "copy " << n;
        all += copy;
        ++copies;
    }
    EXPECT_GT(copies, 10);
    all += ReadAll(path);
    // Split into lines; each line must be one of the known forms.
    const std::regex begin("Begin Time:" + logtest::Stamp());
    // The groups are thread id, line number, function and tag.
    const std::regex header(
        "\\[" + logtest::Stamp() +
        "\\]\\[P:\\d+/T:(\\d+)\\]\\[worker\\.cpp:(\\d+) Worker::(\\w+)\\(\\)\\]\\[(\\w*)\\]");
    const std::regex content("thread (\\d) entry (\\d+)");
    // The entry number expected next from each thread; a lost, repeated or swapped entry breaks
    // the sequence at once.
    std::vector<int> next(kThreads, 0);
    size_t pos = 0, lines = 0;
    int pendingThread = -1;  // entry header seen, waiting for Content: and text
    // 0 expects a header or begin line, 1 "Content:", 2 the text. A line of another thread, or a
    // begin line, in the middle of an entry therefore fails.
    int stage = 0;
    while (pos < all.size()) {
        const size_t end = all.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "unterminated line at " << pos;
        const std::string line = all.substr(pos, end - pos);
        pos = end + 2;
        ++lines;
        std::smatch m;
        if (stage == 1) {
            ASSERT_EQ(line, "Content:");
            stage = 2;
        } else if (stage == 2) {
            ASSERT_TRUE(std::regex_match(line, m, content)) << line;
            const int t = std::stoi(m[1]);
            ASSERT_EQ(t, pendingThread);
            ASSERT_EQ(std::stoi(m[2]), next[t]) << line;
            ++next[t];
            stage = 0;
        } else if (std::regex_match(line, begin)) {
        } else {
            ASSERT_TRUE(std::regex_match(line, m, header)) << line;
            if (m[3] == "Step") {
                ASSERT_EQ(m[4], "Err");
                pendingThread = std::stoi(m[2]) - 100;
                stage = 1;
            } else {
                ASSERT_TRUE(m[4] == "Enter" || m[4] == "Leave");
            }
        }
    }
    // The sequence check cannot notice entries missing at a thread's end; this count does.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kEntries) << "thread " << t;
    // A lower bound to show that the loop really read the files: each round gives five lines,
    // Enter, three for the entry, and Leave.
    EXPECT_GT(lines, static_cast<size_t>(kThreads * kEntries * 3));
}

}  // namespace
