// The playlist source against nginx serving ffmpeg-made presentations, on a manual clock: the
// variant choice, the segment feed, live playlists (start, waiting, new segments), the start at a
// date-time, seeks and the failures of playlists and segments.
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"
#include "tests/media/vidora/Protocol/Http/TmxHttpMedia.h"
#include "tests/media/vidora/Protocol/Http/TmxSourceOwner.h"
#include "tests/media/vidora/TmxLogCapture.h"
#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/NginxPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <string>
#include <vector>

using tmxsource::Owner;

namespace {

// The presentation is made once for the suite, while each test gets its own nginx over the same
// folder, since gtest builds a new fixture object per test. Files a test writes stay in the folder
// for the tests after it, so each test uses playlist names of its own. The tests read what the
// source did mostly from the access log, through Segments().
class Hls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // ffmpeg is slow, so its output is shared: 10 s in segments of 2 s gives five per variant.
        // A failure is only printed here and kept in `made`, which SetUp then checks for every
        // test.
        folder = new mireltest::TempFolder;
        std::string error;
        made = tmxhttpmedia::MakeHls(folder->Path(), 10, &error);
        if (!made)
            std::fprintf(stderr, "ffmpeg: %s\n", error.c_str());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs on a folder
        // without its media.
        ASSERT_TRUE(made);
        ASSERT_TRUE(nginx.Start(folder->Path())) << "nginx is missing (scripts/bootstrap installs it)";
    }
    // The segment files nginx was asked for, in order.
    std::vector<std::string> Segments()
    {
        std::vector<std::string> out;
        for (const QString& line : nginx.AccessLog().split('\n')) {
            const QString request = line.section('|', 0, 0);
            // The blank after ".ts" matches the end of the path before the HTTP version, so
            // playlists are passed over. In "GET /v1_000.ts HTTP/1.1", ts is 11 and the last '/'
            // before it is at 4, so mid(5, 9) gives "v1_000.ts". A segment asked for twice is
            // listed twice.
            const int ts = request.indexOf(".ts ");
            if (ts > 0)
                out.push_back(
                    request.mid(request.lastIndexOf('/', ts) + 1, ts + 3 - request.lastIndexOf('/', ts) - 1)
                        .toStdString());
        }
        return out;
    }
    std::string Url(const QString& path) { return nginx.Url(path).toStdString(); }
    QString File(const QString& name) { return folder->Path() + "/" + name; }

    // Static because the suite's set-up runs before any fixture object exists; the fixture's nginx
    // is gone again when TearDownTestSuite deletes the folder.
    static mireltest::TempFolder* folder;
    static bool made;
    mirelpeers::NginxPeer nginx;
};

mireltest::TempFolder* Hls::folder = nullptr;
bool Hls::made = false;

// One playlist entry. The date tag has to come before the URI, because it dates the segment that
// follows it. `file` goes in as it stands, so a test can also put a missing name or a whole URI
// there.
QByteArray Segment(const QString& file, int seconds, const char* date = nullptr)
{
    QByteArray out;
    if (date)
        out += QByteArray("#EXT-X-PROGRAM-DATE-TIME:") + date + "\n";
    out += QString("#EXTINF:%1.000000,\n%2\n").arg(seconds).arg(file).toUtf8();
    return out;
}

}  // namespace

TEST_F(Hls, AMasterStartsOnItsLowestVariantAndStepsUpOneLevelAtATime)
{
    Owner owner;
    owner.buffered = 6000;
    TmxHLSProtocol source(&owner, Url("/master.m3u8").c_str());
    ASSERT_TRUE(source.Open());
    // The end event alone is not enough: nginx logs a request when it has finished with it, so the
    // line of the last segment can show up after its bytes were delivered.
    ASSERT_TRUE(owner.RunUntil(
        [&] { return owner.Has(kTmxProtoEnd) && owner.Bytes().size() > 0 && Segments().size() >= 5; }));
    // The chunks are read directly here, so the owner's lock is taken, and only inside the lambda,
    // which leaves it free between two checks.
    ASSERT_TRUE(owner.RunUntil([&] {
        std::lock_guard<std::mutex> guard(owner.lock);
        return !owner.chunks.empty();
    }));
    // A condition that never holds makes this run to its limit, so that a sixth request would turn
    // up and break the exact count below.
    owner.RunUntil([] { return false; }, 300);
    const std::vector<std::string> segments = Segments();
    ASSERT_EQ(segments.size(), 5u);
    // Bandwidths 400k (v0), 100k (v1), 200k (v2): lowest first, then one level per segment.
    EXPECT_EQ(segments[0], "v1_000.ts");
    // The segment number runs on across a switch: after v1_000 comes v2_001, so no stretch of time
    // is played twice or left out.
    EXPECT_EQ(segments[1], "v2_001.ts");
    EXPECT_EQ(segments[2], "v0_002.ts");
    EXPECT_EQ(segments[3], "v0_003.ts");
    EXPECT_EQ(segments[4], "v0_004.ts");
    EXPECT_EQ(source.TotalMs(), 10000);
    // The feed is the segments' bytes one after another, in pieces of at most 40960 bytes at
    // least 50 ms apart (the steps that wait for an answer go on as soon as it is there, but the
    // feed keeps its pace). The pieces have no place in a sized source (their total is the
    // duration); one empty block at position = total ends the input.
    QByteArray expected;
    // The files are joined in the order the log shows, so the comparison covers the order of the
    // feed as well as its completeness across variants.
    for (const std::string& s : segments) {
        QFile f(File(QString::fromStdString(s)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        expected += f.readAll();
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary stream.
    EXPECT_TRUE(owner.Bytes() == expected.toStdString());
    std::lock_guard<std::mutex> guard(owner.lock);
    ASSERT_GE(owner.chunks.size(), 2u);
    EXPECT_EQ(owner.chunks.back().length, 0);
    EXPECT_EQ(owner.chunks.back().position, 10000);
    for (size_t i = 0; i < owner.chunks.size(); ++i) {
        const Owner::Chunk& c = owner.chunks[i];
        EXPECT_LE(c.length, TmxHLSProtocol::kPieceBytes);
        EXPECT_EQ(c.total, 10000);
        // The last chunk is left out here: it is the end block, with length 0 and position 10000,
        // and would fail both checks.
        if (i + 1 < owner.chunks.size()) {
            EXPECT_GT(c.length, 0) << "piece " << i;
            EXPECT_EQ(c.position, -1) << "piece " << i;
        }
        if (i > 0)
            EXPECT_GE(c.atMs - owner.chunks[i - 1].atMs, TmxHLSProtocol::kPeriodMs) << "piece " << i;
    }
    // At least one for v1 to v2 and one for v2 to v0.
    EXPECT_GE(owner.notifies, 2);  // the variant switches
    EXPECT_EQ(owner.events.front(), kTmxProtoOpened);
}

TEST_F(Hls, AMaximumBandwidthBelowEveryVariantStopsTheSource)
{
    Owner owner;
    TmxLogCapture log;
    TmxHLSProtocol source(&owner, Url("/master.m3u8").c_str());
    // Set before Open so that it holds for the first choice. The lowest variant has 100k, so a
    // limit of 50000 leaves none to choose.
    ASSERT_TRUE(source.SetMaxBandwidth(50000));
    ASSERT_TRUE(source.Open());
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(304); }));
    EXPECT_TRUE(log.Has("bandwidth is wrong"));
    // Only ".ts" requests are counted, so the master itself may have been fetched; what must not
    // happen is a fall back to a variant above the limit.
    EXPECT_TRUE(Segments().empty());
}

TEST_F(Hls, ASeekStartsAtTheSegmentOfItsTime)
{
    Owner owner;
    // A variant's own playlist is opened here, so no switch can change the segment names.
    TmxHLSProtocol source(&owner, Url("/v1.m3u8").c_str());
    ASSERT_TRUE(source.Open());
    // Once a segment has been asked for, the playlist is known to be parsed, and the seek has
    // durations to work with.
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 1; }));
    // Segments of 2000 ms start at 0, 2000, 4000 and so on, so 4000 belongs to v1_002, the third,
    // and not to v1_001, which ends there.
    ASSERT_TRUE(source.Seek(4000));  // exactly the end of segment 2: segment 3 starts
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoSeekDone); }));
    ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoEnd); }));
    ASSERT_TRUE(source.Seek(60000));  // beyond the end: the last segment
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().back() == "v1_004.ts"; }));
    const std::vector<std::string> segments = Segments();
    // Searched for by name, because how many segments were asked for before the seek depends on
    // timing.
    const auto third = std::find(segments.begin(), segments.end(), "v1_002.ts");
    ASSERT_NE(third, segments.end());
    // Checked before the iterator is dereferenced below.
    ASSERT_NE(third + 1, segments.end());
    EXPECT_EQ(*(third + 1), "v1_003.ts");
}

TEST_F(Hls, ALiveListStartsThreeFromItsEndWaitsAndTakesNewSegments)
{
    // Without #EXT-X-ENDLIST the list counts as live. Its five entries have the numbers 20 to 24,
    // and the third from the end is number 22, v1_002.ts. The entries reuse the suite's segment
    // files, so only the list is written.
    QByteArray live = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:20\n";
    for (int k = 0; k < 5; ++k)
        live += Segment(QString("v1_%1.ts").arg(k, 3, 10, QChar('0')), 2);
    ASSERT_TRUE(tmxhttpmedia::Write(File("live.m3u8"), live));
    Owner owner;
    owner.buffered = 6000;
    TmxHLSProtocol source(&owner, Url("/live.m3u8").c_str());
    ASSERT_TRUE(source.Open());
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 3; }));
    // Nothing newer comes: the list is asked for again shortly before each target duration.
    const uint32_t waitFrom = owner.clock.NowMs();
    // 5000 ms on the manual clock is two and a half target durations of 2000 ms. The unsigned
    // subtraction stays right even if the clock wraps.
    owner.RunUntil([&] { return owner.clock.NowMs() - waitFrom > 5000; });
    EXPECT_EQ(Segments().size(), 3u);
    int refreshes = 0;
    // Each matching line adds one, the first load included.
    for (const QString& line : nginx.AccessLog().split('\n'))
        refreshes += line.startsWith("GET /live.m3u8 ");
    // The first load and one refresh in each of the two full target durations make three. The
    // upper bound catches a source that asks again without waiting.
    EXPECT_GE(refreshes, 3);
    EXPECT_LE(refreshes, 8);
    // A new segment, and one after a gap in the numbers.
    live += Segment("v2_000.ts", 2);
    // The new entry gets number 25, the one right after the last taken, so it is fetched as an
    // ordinary continuation.
    ASSERT_TRUE(tmxhttpmedia::Write(File("live.m3u8"), live));
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 4; }));
    const int notifiesBefore = owner.notifies;
    // The six entries now have the numbers 40 to 45 while the source is due to go on with 26. It
    // has to start at the first entry, not three from the end as at the open.
    live.replace("#EXT-X-MEDIA-SEQUENCE:20", "#EXT-X-MEDIA-SEQUENCE:40");
    ASSERT_TRUE(tmxhttpmedia::Write(File("live.m3u8"), live));
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 5; }));
    const std::vector<std::string> segments = Segments();
    EXPECT_EQ(segments[0], "v1_002.ts");
    EXPECT_EQ(segments[1], "v1_003.ts");
    EXPECT_EQ(segments[2], "v1_004.ts");
    EXPECT_EQ(segments[3], "v2_000.ts");
    EXPECT_EQ(segments[4], "v1_000.ts");  // the restart with higher numbers takes the first
    EXPECT_GT(owner.notifies, notifiesBefore);
    EXPECT_EQ(source.TotalMs(), 0);
}

TEST_F(Hls, AStreamFfmpegWritesLiveIsFollowedFromThreeSegmentsBeforeItsEnd)
{
    // ffmpeg writes a live list of 1 s segments in real time, five at a time, deleting older ones.
    QProcess ffmpeg;
    // "-re" holds ffmpeg to real time, so the list grows while the source reads it. A key frame
    // every 15 pictures at 15 per second lets each segment be cut at exactly 1 s. With
    // "delete_segments" a source that falls too far behind would ask for files that are gone. If
    // ffmpeg is not installed, the path is empty and waitForStarted fails.
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"), {"-v",
                                                            "error",
                                                            "-y",
                                                            "-re",
                                                            "-f",
                                                            "lavfi",
                                                            "-i",
                                                            "testsrc2=size=160x120:rate=15:duration=10",
                                                            "-c:v",
                                                            "libx264",
                                                            "-profile:v",
                                                            "baseline",
                                                            "-pix_fmt",
                                                            "yuv420p",
                                                            "-g",
                                                            "15",
                                                            "-sc_threshold",
                                                            "0",
                                                            "-threads",
                                                            "1",
                                                            "-f",
                                                            "hls",
                                                            "-hls_time",
                                                            "1",
                                                            "-hls_list_size",
                                                            "5",
                                                            "-hls_flags",
                                                            "delete_segments",
                                                            "-hls_segment_filename",
                                                            File("rl_%03d.ts"),
                                                            File("rl.m3u8")});
    ASSERT_TRUE(ffmpeg.waitForStarted());
    // A list that is not there yet counts as no segments, so the wait goes on instead of failing.
    const auto listed = [&] {
        QFile list(File("rl.m3u8"));
        return list.open(QIODevice::ReadOnly) ? list.readAll().count("#EXTINF") : 0;
    };
    ASSERT_TRUE(mireltest::WaitFor([&] { return listed() >= 5; }, 30000));
    Owner owner;
    owner.buffered = 6000;
    TmxHLSProtocol source(&owner, Url("/rl.m3u8").c_str());
    ASSERT_TRUE(source.Open());
    // This also stops when ffmpeg has ended, so a dead ffmpeg does not use up the whole limit; the
    // next wait then gives the source time for the segments still listed.
    ASSERT_TRUE(owner.RunUntil(
        [&] { return Segments().size() >= 5 || ffmpeg.state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 5; }, 20000));
    ffmpeg.waitForFinished(20000);
    std::vector<int> numbers;
    for (const std::string& name : Segments())
        numbers.push_back(std::stoi(name.substr(3, 3)));
    // The list held five or more segments: the first taken is at least the third.
    EXPECT_GE(numbers.front(), 2);
    // Steps of exactly one mean that no segment was skipped or asked for twice across the
    // refreshes.
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_EQ(source.TotalMs(), 0);
}

TEST_F(Hls, SeekToStartsALiveListAtTheFirstSegmentDatedThenOrLater)
{
    QByteArray live = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:3\n";
    // Against 12:00:00 the first entry is two seconds early and the second half a second late, so
    // v2_001 is the one expected. The usual start, three from the end, would be v2_002, which
    // shows that the date decided.
    const char* dates[] = {"2012-01-01T11:59:58Z", "2012-01-01T12:00:00.500Z", "2012-01-01T12:00:02Z",
                           "2012-01-01T12:00:04Z", "2012-01-01T12:00:06Z"};
    for (int k = 0; k < 5; ++k)
        live += Segment(QString("v2_%1.ts").arg(k, 3, 10, QChar('0')), 2, dates[k]);
    ASSERT_TRUE(tmxhttpmedia::Write(File("dated.m3u8"), live));
    Owner owner;
    TmxHLSProtocol source(&owner, Url("/dated.m3u8?k=1&seekto=20120101120000").c_str());
    // Only the seekto part is taken off; the rest of the query has to reach the server unchanged.
    EXPECT_EQ(source.SourceUrl(), Url("/dated.m3u8?k=1"));
    ASSERT_TRUE(source.Open());
    ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 1; }));
    EXPECT_EQ(Segments()[0], "v2_001.ts");
    EXPECT_EQ(nginx.AccessLog().indexOf("seekto"), -1);
    // Index 0 is the year, 4 the minute and 5 the second: the first segment is dated 11:59:58,
    // hence 59, and the last 12:00:06, hence 6.
    int32_t first[6] = {};
    int32_t last[6] = {};
    ASSERT_TRUE(source.GetProgramDateTime(first, last));
    EXPECT_EQ(first[0], 2012);
    EXPECT_EQ(first[4], 59);
    EXPECT_EQ(last[5], 6);

    // The dates ffmpeg writes (with a zone offset) into a list without its end.
    std::string error;
    tmxmedia::Ffmpeg({"-f",
                      "lavfi",
                      "-i",
                      "testsrc2=size=160x120:rate=15:duration=10",
                      "-c:v",
                      "libx264",
                      "-g",
                      "30",
                      "-sc_threshold",
                      "0",
                      "-f",
                      "hls",
                      "-hls_time",
                      "2",
                      "-hls_list_size",
                      "0",
                      "-hls_flags",
                      "program_date_time+omit_endlist",
                      "-hls_segment_filename",
                      File("pd_%03d.ts"),
                      File("pd.m3u8")},
                     &error);
    ASSERT_TRUE(error.empty()) << error;
    QFile made(File("pd.m3u8"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    std::vector<QByteArray> written;  // the date of each segment
    for (const QByteArray& line : made.readAll().split('\n')) {
        // The tag with its colon is 25 characters long, and the next 19 are the date and time to
        // the second, as in "2012-01-01T12:00:00". The fraction and the zone offset are cut off.
        if (line.startsWith("#EXT-X-PROGRAM-DATE-TIME:"))
            written.push_back(line.mid(25, 19));
    }
    ASSERT_GE(written.size(), 3u);
    const QByteArray second = written[1];
    ASSERT_EQ(second.size(), 19);
    // Only the digits are kept, 14 of them, the form seekto takes. Without its fraction the time
    // is at or just before the second segment's date, and the first segment is 2 s earlier, so
    // pd_001 is the first dated then or later.
    QByteArray digits;
    for (char c : second)
        if (c >= '0' && c <= '9')
            digits += c;
    Owner dated;
    // The URL has no query, so seekto follows the path directly with '&'; it has to be recognised
    // there too.
    TmxHLSProtocol fromDate(&dated, (Url("/pd.m3u8") + "&seekto=" + digits.toStdString()).c_str());
    ASSERT_TRUE(fromDate.Open());
    // The log also holds the v2 segments of the first source in this test, hence the filter on the
    // "pd_" prefix.
    ASSERT_TRUE(dated.RunUntil([&] {
        for (const std::string& s : Segments())
            if (s.rfind("pd_", 0) == 0)
                return true;
        return false;
    }));
    for (const std::string& s : Segments()) {
        if (s.rfind("pd_", 0) == 0) {
            EXPECT_EQ(s, "pd_001.ts");
            // Only the first request shows where the source started; later ones are of no
            // interest.
            break;
        }
    }

    TmxLogCapture log;
    // The first value has 13 digits instead of 14, the second a month 13. Both are still cut off
    // the URL, so a bad date never reaches the server.
    for (const char* bad : {"&seekto=2012010112000", "&seekto=20121301120000"}) {
        TmxHLSProtocol refused(&owner, (Url("/dated.m3u8") + bad).c_str());
        EXPECT_EQ(refused.SourceUrl(), Url("/dated.m3u8"));
    }
    EXPECT_TRUE(log.Has(" parse playseek failed! "));
}

TEST_F(Hls, PlaylistsAndSegmentsThatFail)
{
    TmxLogCapture log;
    {
        // A playlist without Content-Length.
        mirelpeers::CannedHttpPeer peer;
        // The list itself is well formed, so the missing length is what makes it fail.
        ASSERT_TRUE(peer.Start("HTTP/1.1 200 OK\r\n\r\n#EXTM3U\n#EXTINF:2,\na.ts\n#EXT-X-ENDLIST\n"));
        Owner owner;
        TmxHLSProtocol source(&owner, peer.Url("/list.m3u8").c_str());
        ASSERT_TRUE(source.Open());
        ASSERT_TRUE(owner.RunUntil([&] { return log.Has("HLS parse playlist failed!!!!!"); }));
    }
    {
        // A missing playlist.
        Owner owner;
        TmxHLSProtocol source(&owner, Url("/none.m3u8").c_str());
        // Open succeeds even here, because the playlist is fetched afterwards; the failure arrives
        // as an event.
        ASSERT_TRUE(source.Open());
        ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoReadError); }));
    }
    {
        // A redirect of the top playlist moves the base of its relative URIs.
        mirelpeers::CannedHttpPeer peer;
        // The canned peer only redirects and has no segments. If relative names were still
        // resolved against "/elsewhere/", nginx would never be asked for v1_000.ts.
        ASSERT_TRUE(peer.Start("HTTP/1.1 302 Found\r\nLocation: " + Url("/v1.m3u8") +
                               "\r\nContent-Length: 0\r\n\r\n"));
        Owner owner;
        TmxHLSProtocol source(&owner, peer.Url("/elsewhere/list.m3u8").c_str());
        ASSERT_TRUE(source.Open());
        ASSERT_TRUE(owner.RunUntil([&] { return Segments().size() >= 2; }));
        EXPECT_EQ(Segments()[0], "v1_000.ts");
        EXPECT_EQ(source.SourceUrl(), Url("/v1.m3u8"));
    }
    {
        // A finished list whose segment is missing fails for good; nothing of a refused URI is asked.
        QByteArray list = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
        // The first entry has a scheme other than HTTP and the second names a file that does not
        // exist. With #EXT-X-ENDLIST no later refresh can bring a replacement, so the error is
        // final.
        list += Segment("file:///etc/passwd", 2) + Segment("gone.ts", 2) + "#EXT-X-ENDLIST\n";
        ASSERT_TRUE(tmxhttpmedia::Write(File("broken.m3u8"), list));
        Owner owner;
        TmxHLSProtocol source(&owner, Url("/broken.m3u8").c_str());
        ASSERT_TRUE(source.Open());
        ASSERT_TRUE(owner.RunUntil([&] { return owner.Has(kTmxProtoReadError); }));
        EXPECT_EQ(nginx.AccessLog().indexOf("passwd"), -1);
    }
}
