// File transfer without a server: the stream's destination text, the progress cadence, the offered
// name as one file name, the date text, and the payloads that the offer, the bytestream request and
// the stream-host query build and read.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/FileTransSession.h"
#include "components/chatlink/message/FileTransSocks5.h"
#include "components/chatlink/message/FileTransTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using MESSAGE::CFileTransSocks5;

// The element built by ForStr belongs to the returned pointer. A call such as
// Parser(Parse(text).get()) is fine because the temporary lives until the end of the full
// statement.
std::unique_ptr<buzz::XmlElement> Parse(const std::string& text)
{
    return std::unique_ptr<buzz::XmlElement>(buzz::XmlElement::ForStr(text));
}

TEST(FileTransUnitTest, DestinationIsTheSha1OfTheThreeTextsJoined)
{
    // SHA-1("abc") of FIPS 180-1.
    EXPECT_EQ(CFileTransSocks5::DestAddr("a", "b", "c"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A SHA-1 digest has 20 bytes, hence 40 hexadecimal characters. Swapping the two addresses
    // changes it, so both ends of a transfer must join stream id, sender and receiver in the same
    // order to name the same stream.
    const std::string one = CFileTransSocks5::DestAddr("sid1", "alice@mirel.test", "bob@mirel.test");
    EXPECT_EQ(one.size(), 40u);
    EXPECT_NE(one, CFileTransSocks5::DestAddr("sid1", "bob@mirel.test", "alice@mirel.test"));
}

TEST(FileTransUnitTest, ProgressOfSmallFilesAlwaysDueOfLargeOnesOneInAHundred)
{
    // Thinning starts at a total of 1,000 blocks of 1,400 bytes: 1,399,999 is one byte below that,
    // 1,400,000 is the first total affected.
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(CFileTransSocks5::ProgressDue(1400, 1399999));
    int due = 0;
    for (int i = 0; i < 1000; ++i)
        due += CFileTransSocks5::ProgressDue(1400, 1400000) ? 1 : 0;
    // Exactly ten in 1,000 calls means the reports are evenly counted out. Ten also holds wherever
    // a running count with a period of 100 happens to stand at the start.
    EXPECT_EQ(due, 10);
    // The block that reaches the total always reports.
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(CFileTransSocks5::ProgressDue(5000000, 5000000));
}

TEST(FileTransUnitTest, OfferedNameBecomesOneFileName)
{
    // Both kinds of slash separate folders and only the last part is kept. A part that is empty or
    // consists of one or two dots turns into "file", control characters are dropped, and the
    // length ends at 255 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"..", "file"},
        {".", "file"},
        {"", "file"},
        {"dir/", "file"},
        {"a\tb\x7f.txt", "ab.txt"},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MESSAGE::SafeFileName(c.first), c.second) << c.first;
    // A cut never splits a character: 200 two-byte characters keep 127 of them.
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xc3\xa9";
    // The limit of 255 bytes would fall inside the 128th character, so 127 characters of two bytes
    // remain, which makes 254.
    EXPECT_EQ(MESSAGE::SafeFileName(wide).size(), 254u);
}

TEST(FileTransUnitTest, DateTextIsUtc)
{
    // The expected texts are the same in every time zone, so a conversion to local time would fail
    // here.
    EXPECT_EQ(MESSAGE::FileTimeToText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(MESSAGE::FileTimeToText(1714550950), "2024-05-01T08:09:10Z");
}

TEST(FileTransUnitTest, StreamHostQueryAnswerAndBytestreamRequest)
{
    // The parser fills the caller's list through the pointer, and the request further down is
    // built from that same list.
    MESSAGE::StreamHostList hosts;
    MESSAGE::CQueryStreamHostXmlImpl query(&hosts);
    int emitted = 0;
    struct Counter : sigslot::has_slots
    {
        int* count;
        void On(MESSAGE::StreamHostList*) { ++*count; }
    } counter;
    counter.count = &emitted;
    query.SignalStreamHosts.connect(&counter, &Counter::On);

    // Without "query" nothing is emitted.
    query.Parser(Parse("<iq xmlns=\"jabber:client:simplified\" type=\"result\"/>").get());
    EXPECT_EQ(emitted, 0);
    query.Parser(Parse("<iq xmlns=\"jabber:client:simplified\" type=\"result\"><query "
                       "xmlns=\"http://jabber.org/protocol/bytestreams\"><streamhost jid=\"s1.mirel.test\" "
                       "host=\"10.0.0.1\" port=\"7777\"/><streamhost jid=\"s2.mirel.test\" host=\"10.0.0.2\" "
                       "port=\"99999\" hostdomain=\"d2\"/></query></iq>")
                     .get());
    // One signal stands for the whole answer, not one for each stream host.
    EXPECT_EQ(emitted, 1);
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0]->jid, "s1.mirel.test");
    // An entry whose port is out of range stays in the list with port 0 instead of being dropped.
    EXPECT_EQ(hosts[0]->port, 7777);
    EXPECT_EQ(hosts[1]->hostdomain, "d2");
    EXPECT_EQ(hosts[1]->port, 0);  // out of range

    MESSAGE::CSocks5RequestXmlImpl request("sid9", &hosts);
    std::unique_ptr<buzz::XmlElement> payload(request.MakePayload());
    const std::string text = payload->Str();
    // The hosts must keep the order in which they were received. If the first were missing, find
    // would give npos, the largest value, and the comparison would fail.
    EXPECT_LT(text.find("s1.mirel.test"), text.find("s2.mirel.test")) << text;
    EXPECT_NE(text.find("hostdomain=\"d2\""), std::string::npos) << text;
    EXPECT_NE(text.find("sid=\"sid9\""), std::string::npos) << text;
}

TEST(FileTransUnitTest, AcceptIsReadFromTheFirstChildOfFile)
{
    MESSAGE::CFileTransFileInfo info;
    MESSAGE::CFileRequestXmlImpl offer("sid", &info);
    struct Catcher : sigslot::has_slots
    {
        int calls = 0;
        uint32_t offset = 0;
        void On(uint32_t o, int) { ++calls, offset = o; }
    } catcher;
    offer.SignalFileResponse.connect(&catcher, &Catcher::On);
    // An accept without a child of "file" is not taken.
    offer.Parser(
        Parse("<iq xmlns=\"jabber:client:simplified\"><si xmlns=\"http://jabber.org/protocol/si\"><file "
              "xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\"/></si></iq>")
            .get());
    EXPECT_EQ(catcher.calls, 0);
    // The name of the child does not matter, only that it is the first: "other" with offset 4096
    // is taken. The offset goes out with the signal and is also stored as the range of the file
    // info.
    offer.Parser(
        Parse("<iq xmlns=\"jabber:client:simplified\"><si xmlns=\"http://jabber.org/protocol/si\"><file "
              "xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\"><other offset=\"4096\"/></file>"
              "</si></iq>")
            .get());
    EXPECT_EQ(catcher.calls, 1);
    EXPECT_EQ(catcher.offset, 4096u);
    EXPECT_EQ(info.GetRange(), 4096u);
}

}  // namespace
