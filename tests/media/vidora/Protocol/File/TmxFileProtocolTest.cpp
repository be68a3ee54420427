/*
 * Drives the file sources on a manual clock, so pacing, retries and polling are checked without
 * sleeping. A source gets its timers from the recording owner; advancing the server fires them,
 * and the source offers chunks and result codes to the same owner. The codes are 200 for an open
 * file, 300 for the end, 700, 800 and 900 for seek, pause and resume, 0 for close, 404 for a
 * missing file and 100 for an empty one. The last test checks which source class a URL yields.
 */
#include "media/vidora/Protocol/File/TmxFileProtocol.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine's part for a source: timers from a threadless server on a manual clock; every result
// code and every chunk recorded with the clock's time; chunks taken while `accept` is set.
class Owner : public TmxNotify
{
public:
    // atMs is the manual clock's time of delivery. total is the size the source announces, which
    // for a growing file is the declared size and not the bytes present.
    struct Chunk
    {
        uint32_t atMs;
        int length;
        int64_t position;
        int64_t total;
    };

    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    int OnProtocolEvent(int code) override
    {
        events.push_back(code);
        return 0;
    }
    // A refusal records nothing, so a source that skipped refused data would leave a gap in bytes.
    // Accepted data is appended in order of arrival, whatever its position, so a seek back or a
    // second pass can make bytes longer than the file.
    bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total) override
    {
        if (!accept)
            return false;
        chunks.push_back({clock.NowMs(), length, position, total});
        bytes.insert(bytes.end(), data, data + length);
        return true;
    }

    TmxManualClock clock;
    // The server is given the clock's address, so clock must be declared first: members are built
    // in that order and destroyed in reverse.
    TmxManualTimerServer server{&clock};
    std::vector<int> events;
    std::vector<Chunk> chunks;
    std::vector<uint8_t> bytes;
    bool accept = true;
};

// The bytes depend only on the length and seed, so the same pattern can be built again for
// comparison, and data read from a wrong offset shows up as a mismatch. The unsigned arithmetic
// wraps by definition.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1)
{
    std::vector<uint8_t> out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// The ASSERT macros need a function returning void, and a failure leaves only this helper, not the
// calling test. Mode ab appends, which lets a test grow a file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data, const char* mode = "wb")
{
    std::FILE* f = std::fopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    if (!data.empty())
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);
}

class FileSources : public ::testing::Test
{
protected:
    // The fixture outlives the sources, which are locals of the test bodies, so a source can still
    // hand its timer back to the owner while it is destroyed.
    Owner owner;
    mireltest::TempFolder folder;
};

}  // namespace

TEST_F(FileSources, DeliverChunksOfAtMost10240BytesEvery20MsThenTheEnd)
{
    const std::string path = folder.File("clip.wav");
    const auto data = Pattern(25000);
    WriteFile(path, data);
    TmxFileProtocol source(&owner, path.c_str());
    const uint32_t start = owner.clock.NowMs();
    ASSERT_TRUE(source.Open());
    // The 200 is reported from within Open, before the clock has moved.
    EXPECT_EQ(owner.events, (std::vector<int>{200}));
    owner.server.AdvanceMs(200);
    ASSERT_EQ(owner.chunks.size(), 3u);
    const int lengths[] = {10240, 10240, 25000 - 20480};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(owner.chunks[i].length, lengths[i]);
        EXPECT_EQ(owner.chunks[i].position, static_cast<int64_t>(i) * 10240);
        EXPECT_EQ(owner.chunks[i].total, 25000);
        // One chunk per 20 ms of the timer (the server's 5 ms tick grid may add a little).
        EXPECT_GE(owner.chunks[i].atMs - start, 20u * (i + 1));
        EXPECT_LT(owner.chunks[i].atMs - start, 20u * (i + 1) + 10);
    }
    EXPECT_EQ(owner.bytes, data);
    EXPECT_EQ(owner.events, (std::vector<int>{200, 300}));
    // Idle at the end: nothing more arrives.
    owner.server.AdvanceMs(5000);
    EXPECT_EQ(owner.chunks.size(), 3u);
}

TEST_F(FileSources, ARefusedChunkIsOfferedAgainAfterASecondAndNeverDropped)
{
    const std::string path = folder.File("clip.bin");
    const auto data = Pattern(15000);
    WriteFile(path, data);
    TmxFileProtocol source(&owner, path.c_str());
    ASSERT_TRUE(source.Open());
    owner.accept = false;
    owner.server.AdvanceMs(25);
    owner.accept = true;
    owner.server.AdvanceMs(900);
    EXPECT_TRUE(owner.chunks.empty());  // the retry comes 1000 ms after the refusal
    // The refusal came at about 20 ms, so the retry is due near 1020: the clock stood at 925 above
    // and reaches 1125 here.
    owner.server.AdvanceMs(200);
    ASSERT_FALSE(owner.chunks.empty());
    owner.server.AdvanceMs(200);
    EXPECT_EQ(owner.bytes, data);
}

TEST_F(FileSources, PauseResumeSeekAndClose)
{
    const std::string path = folder.File("clip.bin");
    const auto data = Pattern(40000);
    WriteFile(path, data);
    TmxFileProtocol source(&owner, path.c_str());
    EXPECT_FALSE(source.Pause());  // not opened
    ASSERT_TRUE(source.Open());
    owner.server.AdvanceMs(25);
    ASSERT_EQ(owner.chunks.size(), 1u);
    EXPECT_FALSE(source.Resume());  // not paused
    ASSERT_TRUE(source.Pause());
    owner.server.AdvanceMs(100);
    EXPECT_EQ(owner.events, (std::vector<int>{200, 800}));
    ASSERT_TRUE(source.Pause());  // a second pause reports again at once
    EXPECT_EQ(owner.events.back(), 800);
    EXPECT_EQ(owner.chunks.size(), 1u);
    ASSERT_TRUE(source.Resume());
    owner.server.AdvanceMs(25);
    EXPECT_EQ(owner.events.back(), 900);
    EXPECT_EQ(owner.chunks.size(), 2u);

    // Seek to the size is accepted (then the end); one byte beyond is refused.
    EXPECT_FALSE(source.Seek(40001));
    ASSERT_TRUE(source.Seek(40000));
    owner.server.AdvanceMs(50);
    EXPECT_EQ(owner.events.back(), 300);
    // A seek at the end arms the idle timer again.
    ASSERT_TRUE(source.Seek(30000));
    // The 10000 bytes left from 30000 fit one chunk, so the seek's 700 is followed directly by the
    // end.
    owner.server.AdvanceMs(50);
    ASSERT_GE(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[owner.events.size() - 2], 700);
    EXPECT_EQ(owner.events.back(), 300);
    EXPECT_EQ(owner.chunks.back().position, 30000);
    EXPECT_EQ(owner.chunks.back().length, 10000);
    // Only the tail is compared, because bytes also holds the two chunks from before the seeks.
    EXPECT_TRUE(std::equal(data.begin() + 30000, data.end(), owner.bytes.end() - 10000));

    ASSERT_TRUE(source.Close());
    EXPECT_EQ(owner.events.back(), 0);
    EXPECT_FALSE(source.Seek(0));
}

TEST_F(FileSources, MissingEmptyAndReadOnlyFiles)
{
    TmxLogCapture log;
    {
        TmxFileProtocol missing(&owner, folder.File("none.mp4").c_str());
        EXPECT_TRUE(missing.Open());  // the failure comes as a result
        EXPECT_EQ(owner.events, (std::vector<int>{404}));
        EXPECT_TRUE(log.Has("Open File Failed"));
    }
    // The owner is shared by the three sources, so its events are cleared between them. bytes is
    // still empty when the last one starts, because the first two deliver nothing.
    owner.events.clear();
    const std::string empty = folder.File("empty.mp4");
    WriteFile(empty, {});
    {
        TmxFileProtocol source(&owner, empty.c_str());
        EXPECT_TRUE(source.Open());
        EXPECT_EQ(owner.events, (std::vector<int>{100}));
        EXPECT_TRUE(log.Has("file length is 0, auto close."));
    }
    owner.events.clear();
    const std::string readOnly = folder.File("ro.mp4");
    WriteFile(readOnly, Pattern(100));
    // For an ordinary user this makes an open for writing fail, so the source has to manage with
    // reading only.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    TmxFileProtocol source(&owner, readOnly.c_str());
    EXPECT_TRUE(source.Open());
    owner.server.AdvanceMs(50);
    EXPECT_EQ(owner.events, (std::vector<int>{200, 300}));
    EXPECT_EQ(owner.bytes, Pattern(100));
}

TEST_F(FileSources, AGrowingFileIsPolledEvery2000MsUntilItsDeclaredSize)
{
    const std::string path = folder.File("growing.mp4");
    const auto data = Pattern(20000);
    WriteFile(path, std::vector<uint8_t>(data.begin(), data.begin() + 5000));
    TmxVFileProtocol source(&owner, path.c_str(), 20000);
    ASSERT_TRUE(source.Open());
    owner.server.AdvanceMs(50);
    ASSERT_EQ(owner.chunks.size(), 1u);
    EXPECT_EQ(owner.chunks[0].length, 5000);
    EXPECT_EQ(owner.chunks[0].total, 20000);
    const uint32_t waitFrom = owner.clock.NowMs();
    owner.server.AdvanceMs(10000);
    EXPECT_EQ(owner.events, (std::vector<int>{200}));  // no end while shorter than declared
    WriteFile(path, std::vector<uint8_t>(data.begin() + 5000, data.end()), "ab");
    // 2100 ms covers one full polling period whatever its phase. The 15000 new bytes then come as
    // 10240 and 4760, making three chunks in all.
    owner.server.AdvanceMs(2100);
    ASSERT_EQ(owner.chunks.size(), 3u);
    EXPECT_GT(owner.chunks[1].atMs - waitFrom, 10000u);
    EXPECT_EQ(owner.bytes, data);
    owner.server.AdvanceMs(100);
    EXPECT_EQ(owner.events, (std::vector<int>{200, 300}));
}

TEST_F(FileSources, AnEmptyVFileWaitsWithoutError)
{
    const std::string path = folder.File("empty.mp4");
    WriteFile(path, {});
    TmxVFileProtocol source(&owner, path.c_str(), 1000);
    ASSERT_TRUE(source.Open());
    // A plain file source answers an empty file with 100 and closes; here three polling periods
    // pass with nothing but the 200.
    owner.server.AdvanceMs(6000);
    EXPECT_EQ(owner.events, (std::vector<int>{200}));
}

TEST_F(FileSources, AnAacFileIsDeliveredOnceInABurstThenPacedFromTheStart)
{
    const std::string path = folder.File("song.aac");
    const auto data = Pattern(120000);
    WriteFile(path, data);
    TmxTwiceFileProtocol source(&owner, path.c_str());
    ASSERT_TRUE(source.Open());
    owner.server.AdvanceMs(25);
    ASSERT_EQ(owner.chunks.size(), 3u);  // 50000 + 50000 + 20000 in the same tick
    EXPECT_EQ(owner.chunks[2].position, 100000);
    EXPECT_EQ(owner.chunks[0].atMs, owner.chunks[2].atMs);
    EXPECT_EQ(owner.bytes, data);
    // The paced pass follows 1000 ms later (10240 bytes at the initial rate) from offset 0.
    owner.server.AdvanceMs(900);
    EXPECT_EQ(owner.chunks.size(), 3u);
    // The paced pass must bring all 120000 bytes again within these 5000 ms. That doubles the
    // recorded bytes to 240000, and 300 is the last event.
    owner.server.AdvanceMs(5000);
    ASSERT_GT(owner.chunks.size(), 4u);
    EXPECT_EQ(owner.chunks[3].position, 0);
    EXPECT_EQ(owner.bytes.size(), 240000u);
    EXPECT_EQ(owner.events.back(), 300);
}

TEST(ProtocolCreate, ChoosesTheSourceByScheme)
{
    TmxLogCapture log;
    Owner owner;
    // logged is the message expected in the log, or null where none is checked. The table covers a
    // scheme and an extension in capitals, a declared size that is zero or lacks its @, and URLs
    // of 9 and 1024 characters, both refused for their length.
    struct Case
    {
        std::string url;
        int kind;  // 0 null, 1 file, 2 twice, 3 vfile
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"file:///media/SONG.AAC", 2, nullptr},
        {"FILE:///media/clip.mp4", 1, nullptr},
        {"vfile://20000@/media/clip.mp4", 3, nullptr},
        {"vfile://0@/media/clip.mp4", 0, nullptr},
        {"vfile://20000/media/clip.mp4", 0, nullptr},
        {"file://ab", 0, "Protocol Url length error"},  // 9 characters
        {"file://" + std::string(1017, 'a'), 0, "Protocol Url length error"},
        {"/media/clip.mp4", 0, "No // in url!"},
        {"ftp://host/clip.mp4", 0, "Protocol Url head error"},
        {"rtsp://host/stream?token=secret", 0, "Protocol not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        std::unique_ptr<TmxProtocol> source(TmxProtocolCreate(c.url.c_str(), &owner));
        switch (c.kind) {
            case 0:
                EXPECT_EQ(source, nullptr);
                break;
            case 1:
                EXPECT_NE(dynamic_cast<TmxFileProtocol*>(source.get()), nullptr);
                EXPECT_EQ(dynamic_cast<TmxTwiceFileProtocol*>(source.get()), nullptr);
                EXPECT_STREQ(source->Url(), "/media/clip.mp4");
                break;
            case 2:
                EXPECT_NE(dynamic_cast<TmxTwiceFileProtocol*>(source.get()), nullptr);
                break;
            case 3: {
                auto* v = dynamic_cast<TmxVFileProtocol*>(source.get());
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->DeclaredSize(), 20000);
                EXPECT_STREQ(v->Url(), "/media/clip.mp4");
                break;
            }
        }
        if (c.logged)
            EXPECT_TRUE(log.Has(c.logged));
    }
    EXPECT_FALSE(log.Has("secret"));  // URLs are logged without their query
}
