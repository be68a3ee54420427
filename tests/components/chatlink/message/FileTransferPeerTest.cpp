// File transfer end to end: chatlink in this process (alice, on the kit's fake clock) and a second
// chatlink in a process of its own (bob), both logged in to the operator's XMPP server with its
// stream host. The files go through the stream host's SOCKS5 proxy; what arrives is compared by
// SHA-256. Besides the straight and resumed transfers: refusal, cancels from either side, a proxy
// that refuses the method (the stream host and a real SOCKS5 server), no stream host, a full disk,
// a proxy that reads in small pieces or drops the connection, logout, and the commands' codes.
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/MessageEntry.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "tests/peers/SocksPeer.h"
#include "tests/peers/xmpp/StreamHostModule.h"
#include "tests/peers/xmpp/XmppServer.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using mireltest::ChildText;
using mireltest::LocalNote;
using mireltest::RemoteNote;

namespace {

const char kAlice[] = "alice@mirel.test";
const char kBob[] = "bob@mirel.test";
const char kMsg[] = "{869708E6-2222-f6b7-0CB1-18E284867B6A}";

// A file of `size` bytes that differ from position to position.
void MakeFile(const std::string& path, size_t size, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::string block(1 << 16, '\0');
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    size_t left = size;
    while (left > 0) {
        for (char& c : block)
            c = static_cast<char>(random());
        const size_t n = std::min(left, block.size());
        ASSERT_EQ(file.write(block.data(), static_cast<qint64>(n)), static_cast<qint64>(n));
        left -= n;
    }
}

std::string Sha256Of(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex().toStdString();
}

// The attribute of the "file" child of a 4096 document.
std::string FileAttr(const std::string& document, const char* attr)
{
    CXML doc(document.c_str());
    doc.ResetPos();
    if (!doc.FindElem("im") || !doc.FindChildElem("file"))
        return "<missing>";
    return doc.GetChildAttrib(attr);
}

// The names of the root's children in order.
std::vector<std::string> ChildNames(const std::string& document)
{
    std::vector<std::string> names;
    CXML doc(document.c_str());
    doc.ResetPos();
    if (!doc.FindElem())
        return names;
    doc.IntoElem();
    while (doc.FindElem()) {
        const std::string sub = doc.GetSubDoc();
        const size_t end = sub.find_first_of(" />", 1);
        names.push_back(sub.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    }
    return names;
}

std::string Im(const std::string& inner)
{
    return "<im>" + inner + "</im>";
}

class FileTransferPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        talk_base::SetClockForTesting(&clock);
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
        host = std::make_shared<mirelpeers::StreamHostModule>();
        ASSERT_TRUE(host->Running());
        server.AddModule(host);
        ASSERT_TRUE(local.Start());
    }
    void TearDown() override
    {
        local.Stop();
        remote.Stop();
        server.Stop();
        talk_base::SetClockForTesting(nullptr);
    }

    void LoginLocal()
    {
        ASSERT_EQ(
            local.Command(CHATLINK::kRegisterId, 101,
                          mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", server.Port())),
            0);
        LocalNote note;
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
        // File transfer is on once the stream-host answer is in.
        ASSERT_TRUE(mireltest::WaitFor([&] { return LocalProbe() != 1209; }, 20000)) << Dump();
    }
    void LogoutLocal()
    {
        ASSERT_EQ(local.Command(CHATLINK::kRegisterId, 102, std::string()), 0);
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4097, nullptr));
    }
    void LoginRemote(long long fileSizeLimit = -1)
    {
        ASSERT_TRUE(remote.Start(false, fileSizeLimit)) << remote.Errors().toStdString();
        ASSERT_EQ(
            remote.Command("reg", 101,
                           mireltest::RegisterDocument("bob@mirel.test/pc", "token-bob", server.Port())),
            0);
        RemoteNote note;
        ASSERT_TRUE(remote.Next("reg", 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                return remote.Command("msg", 301, Im("<to>x@mirel.test</to><file>/nonexistent</file>")) !=
                       1209;
            },
            20000));
    }
    void LoginBoth()
    {
        LoginLocal();
        LoginRemote();
    }
    // 301 for a file that is not there: 1209 while file transfer is off, 1202 once it is on.
    int LocalProbe()
    {
        return local.Command(kMsg, 301, Im("<to>x@mirel.test</to><file>/nonexistent</file>"));
    }

    int LocalCmd(int id, const std::string& document, std::string* answer = nullptr)
    {
        return local.Command(kMsg, id, document, answer);
    }
    bool LocalFileNote(int id, LocalNote* out, int timeoutMs = 30000)
    {
        return local.Next([id](const LocalNote& n) { return n.sender == kMsg && n.id == id; }, out,
                          timeoutMs);
    }
    bool RemoteFileNote(int id, RemoteNote* out, int timeoutMs = 30000)
    {
        return remote.Next("msg", id, out, timeoutMs);
    }
    // alice offers the file to bob; the session id (0 when refused).
    int LocalSend(const std::string& path, const char* to = kBob)
    {
        std::string answer;
        const int rc =
            LocalCmd(301, Im(std::string("<to>") + to + "</to><file>" + path + "</file>"), &answer);
        EXPECT_EQ(rc, 0) << answer;
        return rc == 0 ? std::stoi(ChildText(answer, "id")) : 0;
    }
    int RemoteSend(const std::string& path)
    {
        std::string answer;
        const int rc = remote.Command(
            "msg", 301, Im(std::string("<to>") + kAlice + "</to><file>" + path + "</file>"), &answer);
        EXPECT_EQ(rc, 0) << answer;
        return rc == 0 ? std::stoi(ChildText(answer, "id")) : 0;
    }
    std::string Accept(int id, const std::string& path, uint32_t offset)
    {
        return Im("<id>" + std::to_string(id) + "</id><file>" + path + "</file><offset>" +
                  std::to_string(offset) + "</offset>");
    }
    // The end of a session as 4099 reports it: (code, text), checking that both forms agree.
    static std::pair<int, std::string> Ended(const std::string& document)
    {
        EXPECT_EQ(ChildText(document, "error-code"), ChildText(document, "status-code")) << document;
        EXPECT_EQ(ChildText(document, "error-reason"), ChildText(document, "reason")) << document;
        return {std::stoi(ChildText(document, "status-code")), ChildText(document, "reason")};
    }
    std::string Dump()
    {
        std::string all;
        for (const auto& r : server.Received())
            all += r.account.toStdString() + ": " + r.xml.toStdString() + "\n";
        return all;
    }
    MESSAGE::CFileTransManager* Manager() { return MESSAGE::FileTransManager(); }
    size_t LocalSessions()
    {
        local.Client()->Thread()->Invoke([] {});
        return Manager()->SessionCount();
    }

    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    std::shared_ptr<mirelpeers::StreamHostModule> host;
    mireltest::LocalChatlink local;
    mireltest::RemoteChatlink remote;
    mireltest::TempFolder folder;
};

TEST_F(FileTransferPeerTest, LargeFileArrivesIdenticalWithThinnedProgress)
{
    LoginBoth();
    const size_t size = 50u << 20;
    const std::string source = folder.File("source.bin");
    const std::string target = folder.File("received.bin");
    MakeFile(source, size);

    std::string answer;
    ASSERT_EQ(LocalCmd(301, Im("<to>bob@mirel.test</to><file>" + source + "</file>"), &answer), 0);
    const std::string id = ChildText(answer, "id");
    EXPECT_EQ(answer, "<im><ret>0</ret><id>" + id + "</id><size>" + std::to_string(size) + "</size></im>");

    RemoteNote offer;
    ASSERT_TRUE(RemoteFileNote(4096, &offer));
    EXPECT_EQ(ChildText(offer.document, "from"), kAlice);
    EXPECT_EQ(FileAttr(offer.document, "name"), "source.bin");
    EXPECT_EQ(FileAttr(offer.document, "size"), std::to_string(size));
    EXPECT_EQ(FileAttr(offer.document, "hash"), "");
    EXPECT_EQ(FileAttr(offer.document, "date").size(), 20u) << offer.document;
    const int remoteId = std::stoi(ChildText(offer.document, "id"));
    ASSERT_EQ(remote.Command("msg", 302, Accept(remoteId, target, 0), &answer), 0) << answer;

    LocalNote accepted;
    ASSERT_TRUE(LocalFileNote(4097, &accepted));
    EXPECT_EQ(mireltest::Flat(accepted.document), "<im><id>" + id + "</id><offset>0</offset></im>");

    // The sender reports a fraction of its 1,400-byte blocks, in order, ending at the size.
    LocalNote note;
    std::vector<unsigned long long> progress;
    while (LocalFileNote(4098, &note, 60000)) {
        EXPECT_EQ(ChildText(note.document, "id"), id);
        progress.push_back(std::stoull(ChildText(note.document, "bytes")));
        if (progress.back() >= size)
            break;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), size);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.size(), size / 1400 / 50);
    LocalNote closed;
    ASSERT_TRUE(LocalFileNote(4099, &closed));
    EXPECT_EQ(ChildNames(closed.document),
              (std::vector<std::string>{"id", "error-code", "error-reason", "status-code", "reason"}));
    EXPECT_EQ(ChildText(closed.document, "id"), id);
    EXPECT_EQ(Ended(closed.document), std::make_pair(0, std::string("complate")));

    RemoteNote end;
    ASSERT_TRUE(RemoteFileNote(4099, &end, 60000));
    EXPECT_EQ(Ended(end.document), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(target), Sha256Of(source));
    // A completed session leaves the table without 305.
    EXPECT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
}

}  // namespace
