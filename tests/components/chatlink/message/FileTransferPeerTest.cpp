// File transfer end to end: chatlink in this process (alice, on the kit's fake clock) and a second
// chatlink in a process of its own (bob), both logged in to the operator's XMPP server with its
// stream host. The files go through the stream host's SOCKS5 proxy; what arrives is compared by
// SHA-256. Besides the straight and resumed transfers: refusal, cancels from either side, a proxy
// that refuses the method (the stream host and a real SOCKS5 server), no stream host, a full disk,
// a proxy that reads in small pieces or drops the connection, logout, and the commands' codes.
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/MessageEntry.h"
#include "operator/xmpp/StreamHostModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "tests/peers/SocksPeer.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>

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

// Bare addresses. Both sides log in with the resource pc, which a test adds where the full address
// matters.
const char kAlice[] = "alice@mirel.test";
const char kBob[] = "bob@mirel.test";
// Tells the message service's notifications from those of other services. The numbers overlap:
// 4096 is an offer here, but the login result when it comes from the registration service.
const char kMsg[] = "{869708E6-2222-f6b7-0CB1-18E284867B6A}";

// A file of `size` bytes that differ from position to position.
void MakeFile(const std::string& path, size_t size, unsigned seed = 7)
{
    // A fixed seed gives the same bytes on every run, and another seed gives another file. As the
    // content does not repeat in a regular pattern, a lost, doubled or swapped block changes the
    // SHA-256 at the other end.
    std::mt19937 random(seed);
    std::string block(1 << 16, '\0');
    QFile file(QString::fromStdString(path));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    size_t left = size;
    while (left > 0) {
        for (char& c : block)
            c = static_cast<char>(random());
        // The last block is cut to what is left: 100,000 bytes are written as 65,536 and 34,464.
        // With size 0 the loop is skipped and an empty file remains.
        const size_t n = std::min(left, block.size());
        ASSERT_EQ(file.write(block.data(), static_cast<qint64>(n)), static_cast<qint64>(n));
        left -= n;
    }
}

std::string Sha256Of(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // This text can be no hexadecimal digest, so a target that was not written does not match a
    // readable source.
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
    // A missing file element gives a text of its own, so that it is not mistaken for an empty
    // attribute. The checks that hash is empty depend on that difference.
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
        // The child's text starts with its opening tag, so the name runs from position 1 to the
        // first space, slash or closing bracket. For <id>7</id> the end is 3, and the two
        // characters from position 1 give "id".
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

// Members with Local act for alice, those with Remote for bob, using the same commands: 301 offers
// a file, 302 accepts, 303 refuses, 304 cancels and 305 clears refused sessions. The answers come
// as notifications: 4096 for an offer, 4097 for its acceptance, 4098 for progress, 4099 for the
// end of a session and 4100 for offers declined as busy. Each side numbers its sessions itself, so
// an id is valid only on the side that gave it.
class FileTransferPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock goes in before the server and alice's chatlink start, so that nothing
        // begins on the real clock.
        talk_base::SetClockForTesting(&clock);
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
        // The server shares the module with the test, which keeps this pointer to change the
        // stream host's behaviour and to read what it saw.
        host = std::make_shared<mirelpeers::StreamHostModule>();
        ASSERT_TRUE(host->Running());
        server.AddModule(host);
        ASSERT_TRUE(local.Start());
    }
    void TearDown() override
    {
        // Both clients stop before the server. The clock is a member of this object, so the global
        // pointer to it is cleared before the object goes away, and only after everything that
        // reads it has stopped.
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
        // The command's 0 means only that the login has started; its result is the error-code of
        // this notification.
        LocalNote note;
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        // The probe names a file that does not exist, so polling with it leaves no session behind
        // however often it runs.
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
        // File transfer is on once the stream-host answer is in.
        ASSERT_TRUE(mireltest::WaitFor([&] { return LocalProbe() != 1209; }, 20000)) << Dump();
    }
    void LogoutLocal()
    {
        ASSERT_EQ(local.Command(CHATLINK::kRegisterId, 102, std::string()), 0);
        // Waiting for the logout's notification lets a test look at the state after it without
        // racing against it.
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4097, nullptr));
    }
    // The limit caps the size of the files that bob's process can write. The full-disk test passes
    // 1 MiB, the other tests keep the default.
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
        // The sender is compared as well as the id, because the registration service also sends
        // 4096 and 4097.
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
        // The id in the answer is alice's number for the session. Bob's number for the same
        // transfer has to be read from his 4096 document.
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
        // The pairs the tests expect are 0 with "complate", 1205 with "canceled", 1206 with
        // "reject", and 1204 or 1216 with an empty text. The words are compared letter by letter
        // as they are sent.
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
    void Inject(const std::string& stanza)
    {
        // The stanza is put on alice's own connection, so its sender need not be logged in or even
        // have an account: carol exists only in such stanzas.
        ASSERT_TRUE(server.Inject(kAlice, QByteArray::fromStdString(stanza)));
    }
    // An offer from `from` to alice, as a peer's client sends it.
    void InjectOffer(const std::string& from, const std::string& sid, const std::string& fileAttrs,
                     const std::string& iqId = "offer-1")
    {
        // Two ids are involved: sid names the stream and goes with the session, iqId belongs to
        // the stanza and comes back in alice's reply. The attributes are inserted as they are, so
        // they must already be well-formed XML.
        Inject("<iq type=\"set\" from=\"" + from + "\" to=\"alice@mirel.test\" id=\"" + iqId +
               "\"><si xmlns=\"http://jabber.org/protocol/si\" id=\"" + sid +
               "\" profile=\"http://jabber.org/protocol/si/profile/file-transfer\"><file "
               "xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\" " +
               fileAttrs + "/></si></iq>");
    }
    // Everything alice's XMPP thread has before a chat message injected now is handled once its
    // notification is in.
    void SettleLocal()
    {
        // The counter is static, so each call in the process gets a new marker and a message from
        // an earlier call is not taken for this one.
        static int marker = 0;
        const std::string id = "settle-" + std::to_string(++marker);
        Inject("<message type=\"chat\" from=\"bob@mirel.test\" to=\"alice@mirel.test\" id=\"" + id +
               "\"><body>x</body></message>");
        ASSERT_TRUE(local.Next(
            [&](const LocalNote& n) { return n.id == 4106 && n.document.find(id) != std::string::npos; },
            nullptr));
    }
    bool LocalPending(int id)
    {
        // There is no time limit to wait out here, so tests ask this after an event by which the
        // notification would have come, such as the session table becoming empty.
        return local.Pending([id](const LocalNote& n) { return n.sender == kMsg && n.id == id; });
    }
    // A transfer from alice to bob that bob accepts into `target` at `offset`; the 4097 offset.
    std::string StartLocalToRemote(const std::string& source, const std::string& target, uint32_t offset,
                                   int* localId = nullptr, int* remoteId = nullptr)
    {
        // The steps run in a fixed order: alice's 301, bob's 4096, bob's 302, alice's 4097. The
        // offer and the acceptance are taken out of the queues here, so the caller goes on with
        // progress or the end. The returned offset is the one alice was told, which can be smaller
        // than the one passed in.
        const int id = LocalSend(source);
        if (localId)
            *localId = id;
        RemoteNote offer;
        EXPECT_TRUE(RemoteFileNote(4096, &offer));
        std::string answer;
        if (remoteId)
            *remoteId = std::stoi(ChildText(offer.document, "id"));
        EXPECT_EQ(remote.Command("msg", 302,
                                 Accept(std::stoi(ChildText(offer.document, "id")), target, offset), &answer),
                  0)
            << answer;
        LocalNote accepted;
        EXPECT_TRUE(LocalFileNote(4097, &accepted));
        return ChildText(accepted.document, "offset");
    }
    // The end of the next session that ends on either side.
    std::pair<int, std::string> LocalEnd(int id = 0)
    {
        LocalNote note;
        const std::string wanted = std::to_string(id);
        EXPECT_TRUE(local.Next(
            [&](const LocalNote& n) {
                // With id 0 the end of any session will do. A test with several sessions open
                // passes the id so as not to take the wrong one.
                return n.sender == kMsg && n.id == 4099 && (id == 0 || ChildText(n.document, "id") == wanted);
            },
            &note, 60000));
        // An empty document means that no end came in time. The code -1 then stands for it,
        // because std::stoi in Ended would throw on an empty text.
        return note.document.empty() ? std::make_pair(-1, std::string()) : Ended(note.document);
    }
    std::pair<int, std::string> RemoteEnd()
    {
        RemoteNote note;
        EXPECT_TRUE(RemoteFileNote(4099, &note, 60000));
        return note.document.empty() ? std::make_pair(-1, std::string()) : Ended(note.document);
    }
    size_t LocalSessions()
    {
        // The empty call returns once alice's XMPP thread has run it, so work queued there earlier
        // is finished before the sessions are counted.
        local.Client()->Thread()->Invoke([] {});
        return Manager()->SessionCount();
    }

    // Members are destroyed in the reverse order of their declaration, so the clock outlives the
    // server and both clients.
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
    // The whole answer is compared, so the order ret, id, size is fixed too.
    EXPECT_EQ(answer, "<im><ret>0</ret><id>" + id + "</id><size>" + std::to_string(size) + "</size></im>");

    RemoteNote offer;
    ASSERT_TRUE(RemoteFileNote(4096, &offer));
    EXPECT_EQ(ChildText(offer.document, "from"), kAlice);
    EXPECT_EQ(FileAttr(offer.document, "name"), "source.bin");
    EXPECT_EQ(FileAttr(offer.document, "size"), std::to_string(size));
    EXPECT_EQ(FileAttr(offer.document, "hash"), "");
    // Twenty characters is the length of a text such as 2024-05-01T08:09:10Z.
    EXPECT_EQ(FileAttr(offer.document, "date").size(), 20u) << offer.document;
    const int remoteId = std::stoi(ChildText(offer.document, "id"));
    ASSERT_EQ(remote.Command("msg", 302, Accept(remoteId, target, 0), &answer), 0) << answer;

    LocalNote accepted;
    ASSERT_TRUE(LocalFileNote(4097, &accepted));
    EXPECT_EQ(mireltest::Flat(accepted.document), "<im><id>" + id + "</id><offset>0</offset></im>");

    // The sender reports a fraction of its 1,400-byte blocks, in order, ending at the size.
    LocalNote note;
    std::vector<unsigned long long> progress;
    // The loop normally ends at the report that reaches the size. If the reports stop earlier, the
    // wait runs out and the check of the last value below fails.
    while (LocalFileNote(4098, &note, 60000)) {
        EXPECT_EQ(ChildText(note.document, "id"), id);
        progress.push_back(std::stoull(ChildText(note.document, "bytes")));
        if (progress.back() >= size)
            break;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), size);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // 52,428,800 bytes are about 37,449 blocks of 1,400, so the limit is 748 reports. One report
    // in a hundred blocks gives about 375, which leaves room for the last one.
    EXPECT_LT(progress.size(), size / 1400 / 50);
    LocalNote closed;
    ASSERT_TRUE(LocalFileNote(4099, &closed));
    EXPECT_EQ(ChildNames(closed.document),
              (std::vector<std::string>{"id", "error-code", "error-reason", "status-code", "reason"}));
    EXPECT_EQ(ChildText(closed.document, "id"), id);
    EXPECT_EQ(Ended(closed.document), std::make_pair(0, std::string("complate")));

    // The target is hashed only after bob's own end, because alice can be done while bob is still
    // writing.
    RemoteNote end;
    ASSERT_TRUE(RemoteFileNote(4099, &end, 60000));
    EXPECT_EQ(Ended(end.document), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(target), Sha256Of(source));
    // A completed session leaves the table without 305.
    EXPECT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
    // Both ends named the stream by the same 40 hexadecimal characters.
    const std::vector<std::string> destinations = host->Proxy().Destinations();
    // Each end opens one connection to the proxy and names the stream as its destination. The
    // proxy joins two connections with the same name, so different names would leave both ends
    // unconnected.
    ASSERT_EQ(destinations.size(), 2u);
    EXPECT_EQ(destinations[0], destinations[1]);
    EXPECT_EQ(destinations[0].find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(destinations[0].size(), 40u);
}

// The program addresses a friend's resource; the receiver names the stream by the same full
// address as the sender and the stream host, so the stream is activated and the file arrives.
TEST_F(FileTransferPeerTest, OfferToTheFriendsResourceArrives)
{
    LoginBoth();
    const std::string source = folder.File("source.bin");
    const std::string target = folder.File("received.bin");
    MakeFile(source, 1 << 20);
    LocalSend(source, "bob@mirel.test/pc");
    RemoteNote offer;
    ASSERT_TRUE(RemoteFileNote(4096, &offer));
    std::string answer;
    ASSERT_EQ(
        remote.Command("msg", 302, Accept(std::stoi(ChildText(offer.document, "id")), target, 0), &answer), 0)
        << answer;
    EXPECT_EQ(LocalEnd(), std::make_pair(0, std::string("complate"))) << Dump();
    EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(target), Sha256Of(source));
}

TEST_F(FileTransferPeerTest, ResumedTransfersGiveTheIdenticalFile)
{
    LoginBoth();
    const size_t size = 1500000;
    const std::string source = folder.File("resume-source.bin");
    MakeFile(source, size, 11);
    QFile whole(QString::fromStdString(source));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // In the second case 1,000 bytes are on disk and 5,000 are asked for; starting there would
    // leave 4,000 bytes unwritten, so the accept says 1000. Without a file it says 0. In the last
    // case the whole file is already there and nothing is left to send, yet both sides must still
    // finish.
    struct Case
    {
        long long onDisk;  // bytes of the file already at the target (-1: no file)
        uint32_t asked;
        uint32_t resumed;  // the offset the accept carries
    };
    // An offset beyond what is on disk is cut back to it, so no hole is left.
    const Case cases[] = {
        {300000, 300000, 300000},
        {1000, 5000, 1000},
        {-1, 4096, 0},
        {static_cast<long long>(size), static_cast<uint32_t>(size), static_cast<uint32_t>(size)}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("on disk " + std::to_string(c.onDisk) + ", asked " + std::to_string(c.asked));
        const std::string target = folder.File("resumed-" + std::to_string(++n) + ".bin");
        if (c.onDisk >= 0) {
            // The inner block matters: the file is closed, and its bytes written out, before the
            // transfer opens the same path.
            QFile part(QString::fromStdString(target));
            ASSERT_TRUE(part.open(QIODevice::WriteOnly));
            part.write(bytes.left(static_cast<int>(c.onDisk)));
        }
        EXPECT_EQ(StartLocalToRemote(source, target, c.asked), std::to_string(c.resumed));
        LocalNote first;
        ASSERT_TRUE(LocalFileNote(4098, &first));
        // Progress counts from the start of the file, not from the point of resumption, so even
        // the first report is at least the resumed offset.
        EXPECT_GE(std::stoull(ChildText(first.document, "bytes")), c.resumed);
        EXPECT_EQ(LocalEnd(), std::make_pair(0, std::string("complate")));
        EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
        EXPECT_EQ(Sha256Of(target), Sha256Of(source));
        // Progress reports still waiting from this case would otherwise be taken as the first one
        // of the next.
        local.Clear();
        remote.Clear();
    }
}

// The roles are reversed here: bob offers and alice refuses. Bob's session ends with a
// notification, while alice, who made the decision, gets none and keeps her session until 305.
// After that the same id is unknown and gives 1201.
TEST_F(FileTransferPeerTest, RefusalReportsRejectAndTheRefusedSessionStaysUntilCleared)
{
    LoginBoth();
    const std::string source = folder.File("refused.bin");
    MakeFile(source, 5000);
    RemoteSend(source);
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    const std::string id = ChildText(offer.document, "id");
    std::string answer;
    EXPECT_EQ(LocalCmd(303, Im("<id>" + id + "</id>"), &answer), 0);
    EXPECT_EQ(answer, "<im><ret>0</ret></im>");
    EXPECT_EQ(RemoteEnd(), std::make_pair(1206, std::string("reject")));
    EXPECT_EQ(LocalSessions(), 1u);
    EXPECT_FALSE(LocalPending(4099));
    EXPECT_EQ(LocalCmd(305, std::string(), &answer), 0);
    EXPECT_EQ(answer, "<im><ret>0</ret></im>");
    EXPECT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
    EXPECT_EQ(LocalCmd(303, Im("<id>" + id + "</id>"), &answer), 1201);
    EXPECT_EQ(answer, "<im><ret>1201</ret></im>");
}

TEST_F(FileTransferPeerTest, CancelEndsThePeersSessionAndReleasesOursQuietly)
{
    LoginBoth();
    const std::string source = folder.File("cancelled.bin");
    MakeFile(source, 3 << 20);

    // bob withdraws his offer: alice's session ends as cancelled.
    const int remoteId = RemoteSend(source);
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    ASSERT_EQ(remote.Command("msg", 304, Im("<id>" + std::to_string(remoteId) + "</id>")), 0);
    LocalNote end;
    ASSERT_TRUE(LocalFileNote(4099, &end));
    EXPECT_EQ(ChildText(end.document, "id"), ChildText(offer.document, "id"));
    EXPECT_EQ(Ended(end.document), std::make_pair(1205, std::string("canceled")));

    // alice withdraws hers: bob's ends as cancelled, alice's goes without a notification.
    const int localId = LocalSend(source);
    RemoteNote remoteOffer;
    ASSERT_TRUE(RemoteFileNote(4096, &remoteOffer));
    ASSERT_EQ(LocalCmd(304, Im("<id>" + std::to_string(localId) + "</id>")), 0);
    EXPECT_EQ(RemoteEnd(), std::make_pair(1205, std::string("canceled")));
    ASSERT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
    EXPECT_FALSE(LocalPending(4099));

    // During the transfer (the stream host holds the activation): bob, receiving, cancels.
    host->SetHoldActivation(true);
    int receiving = 0;
    StartLocalToRemote(source, folder.File("never.bin"), 0, nullptr, &receiving);
    ASSERT_TRUE(mireltest::WaitFor([&] { return host->Activations() == 1; }, 20000));
    ASSERT_EQ(remote.Command("msg", 304, Im("<id>" + std::to_string(receiving) + "</id>")), 0);
    EXPECT_EQ(LocalEnd(), std::make_pair(1205, std::string("canceled")));

    // And alice, sending, cancels while her connection waits for the activation.
    int sending = 0;
    StartLocalToRemote(source, folder.File("never-2.bin"), 0, &sending);
    // Activations adds up over the whole test, so the second transfer is waited for with 2.
    ASSERT_TRUE(mireltest::WaitFor([&] { return host->Activations() == 2; }, 20000));
    ASSERT_EQ(LocalCmd(304, Im("<id>" + std::to_string(sending) + "</id>")), 0);
    EXPECT_EQ(RemoteEnd(), std::make_pair(1205, std::string("canceled")));
    ASSERT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
    EXPECT_FALSE(LocalPending(4099));
}

TEST_F(FileTransferPeerTest, StreamHostRefusingTheMethodEndsWithConnectionFailure)
{
    // The proxy turns the client away while the SOCKS5 method is being agreed, before any
    // destination is named. Bob, as receiver, connects first and so is the side that reports 1216.
    host->Proxy().SetRefuseMethod(true);
    LoginBoth();
    const std::string source = folder.File("refused-method.bin");
    MakeFile(source, 10000);
    StartLocalToRemote(source, folder.File("refused-method-in.bin"), 0);
    EXPECT_EQ(RemoteEnd(), std::make_pair(1216, std::string()));
    // bob tells alice, whose session ends as cancelled.
    EXPECT_EQ(LocalEnd(), std::make_pair(1205, std::string("canceled")));
}

TEST_F(FileTransferPeerTest, RealSocksServerRefusingTheMethodEndsWithConnectionFailure)
{
    // This server asks for a user name and password, which the transfer does not supply.
    mirelpeers::SocksPeer socks;
    ASSERT_TRUE(socks.Start(QStringLiteral("user"), QStringLiteral("secret")))
        << "microsocks (scripts/packages)";
    // The port must be changed before the login, since that is when alice asks for the stream host
    // and is told its address.
    host->SetAdvertisedPort(socks.Port());
    LoginBoth();
    const std::string source = folder.File("socks.bin");
    MakeFile(source, 10000);
    StartLocalToRemote(source, folder.File("socks-in.bin"), 0);
    EXPECT_EQ(RemoteEnd(), std::make_pair(1216, std::string()));
    EXPECT_EQ(LocalEnd(), std::make_pair(1205, std::string("canceled")));
}

TEST_F(FileTransferPeerTest, WithoutStreamHostFileTransferStaysOff)
{
    using Answer = mirelpeers::StreamHostModule::QueryAnswer;
    const std::string source = folder.File("nohost.bin");
    MakeFile(source, 100);
    for (Answer answer :
         {mirelpeers::StreamHostModule::ANSWER_NO_HOST, mirelpeers::StreamHostModule::ANSWER_NO_QUERY,
          mirelpeers::StreamHostModule::ANSWER_ERROR}) {
        SCOPED_TRACE(static_cast<int>(answer));
        host->SetQueryAnswer(answer);
        // LoginLocal cannot be used, because it waits for file transfer to come on, and here it
        // must stay off.
        ASSERT_EQ(
            local.Command(CHATLINK::kRegisterId, 101,
                          mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", server.Port())),
            0);
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, nullptr));
        ASSERT_TRUE(server.Expect(
            [](const mirelpeers::XmppReceived& r) {
                return r.account == kAlice &&
                       r.Attr(QStringLiteral("to")) == QLatin1String("streamer.mirel.test");
            },
            20000));
        // The wait above shows only that the question reached the server. The marker message comes
        // after the answer on alice's connection, so once it is handled the answer is too. Without
        // this step, 1209 could simply mean that the answer was not in yet.
        SettleLocal();
        std::string reply;
        EXPECT_EQ(LocalCmd(301, Im("<to>bob@mirel.test</to><file>" + source + "</file>"), &reply), 1209);
        EXPECT_EQ(reply, "<im><ret>1209</ret></im>");
        EXPECT_EQ(LocalSessions(), 0u);
        // Otherwise the next round's wait would be satisfied at once by the question from this
        // one.
        server.ClearReceived();
        LogoutLocal();
        local.Clear();
    }
}

TEST_F(FileTransferPeerTest, FullDiskEndsWithWriteFailure)
{
    LoginLocal();
    // The limit of 1 MiB on bob's files plays the full disk: writing fails partway through the 32
    // MiB.
    LoginRemote(1 << 20);
    // Far more than the socket and proxy buffers hold, so the sender is still sending.
    const std::string source = folder.File("big.bin");
    MakeFile(source, 32 << 20);
    StartLocalToRemote(source, folder.File("full.bin"), 0);
    EXPECT_EQ(RemoteEnd(), std::make_pair(1204, std::string()));
    // alice hears of it by bob's cancel or by the closed connection, whichever comes first.
    const int code = LocalEnd().first;
    EXPECT_TRUE(code == 1205 || code == 1216) << code;
}

TEST_F(FileTransferPeerTest, SmallProxyWindowLosesNothing)
{
    // With a window of 16 KiB the 4 MiB fill it 256 times over, so alice's socket can take less
    // than a whole block at a time. The rest must be kept and sent next, in order, or the digests
    // differ.
    host->Proxy().SetReceiveWindow(16384);
    LoginBoth();
    const std::string source = folder.File("window.bin");
    const std::string target = folder.File("window-in.bin");
    MakeFile(source, 4 << 20, 3);
    StartLocalToRemote(source, target, 0);
    EXPECT_EQ(LocalEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(target), Sha256Of(source));
}

TEST_F(FileTransferPeerTest, DroppedConnectionEndsBothSides)
{
    // The connection breaks after 1 MiB of 32, far from the end on either side.
    host->Proxy().SetDropAfter(1 << 20);
    LoginBoth();
    const std::string source = folder.File("dropped.bin");
    MakeFile(source, 32 << 20);
    StartLocalToRemote(source, folder.File("dropped-in.bin"), 0);
    // Each side hears of it by the closed connection or by the other's cancel, whichever is first.
    const int remoteCode = RemoteEnd().first;
    const int localCode = LocalEnd().first;
    EXPECT_TRUE(remoteCode == 1216 || remoteCode == 1205) << remoteCode;
    EXPECT_TRUE(localCode == 1216 || localCode == 1205) << localCode;
    // Both codes cannot be 1205, since the first to cancel must have noticed the closed connection
    // itself.
    EXPECT_TRUE(remoteCode == 1216 || localCode == 1216);
}

TEST_F(FileTransferPeerTest, CommandCodesAndOffers)
{
    // Before login every file command is refused.
    std::string answer;
    // The same document goes to all five commands, although it does not suit each of them: the
    // login is checked before the content is.
    for (int id : {301, 302, 303, 304, 305}) {
        LocalCmd(id, Im("<id>1</id>"), &answer);
        EXPECT_EQ(answer, "<im><ret>1104</ret></im>") << id;
    }
    LoginLocal();
    // An empty document is 1001; a document whose to is missing or empty is 1002.
    EXPECT_EQ(LocalCmd(301, std::string(), &answer), 1001);
    EXPECT_EQ(answer, "<im><ret>1001</ret></im>");
    EXPECT_EQ(LocalCmd(301, Im("<file>/x</file>")), 1002);
    EXPECT_EQ(LocalCmd(301, Im("<to></to><file>/x</file>")), 1002);
    // Without "im" the command goes on with nothing to send.
    EXPECT_EQ(LocalCmd(301, "<x/>"), 1202);

    const std::string empty = folder.File("empty.bin");
    MakeFile(empty, 0);
    const std::string huge = folder.File("huge.bin");
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // This sets the length without writing data. 4 GiB is 4,294,967,296 bytes, one more than a
        // 32-bit size can hold, and it is refused with the same code as the empty file.
        ASSERT_EQ(ftruncate(fd, 0x100000000LL), 0);  // 4 GiB, sparse
        ::close(fd);
    }
    struct SendCase
    {
        std::string file;
        int code;
    };
    for (const SendCase& c :
         {SendCase{empty, 1208}, SendCase{folder.File("missing.bin"), 1202}, SendCase{huge, 1208}}) {
        EXPECT_EQ(LocalCmd(301, Im("<to>bob@mirel.test</to><file>" + c.file + "</file>"), &answer), c.code)
            << c.file;
        EXPECT_EQ(answer, "<im><ret>" + std::to_string(c.code) + "</ret></im>");
        // A refused offer must not leave a session behind.
        EXPECT_EQ(LocalSessions(), 0u);
    }

    // An offer: its name reaches the program as one file name, its hash never.
    InjectOffer(kBob, "s1",
                "name=\"../../etc/passwd\" size=\"1000\" date=\"2024-01-02T03:04:05Z\" hash=\"abc\"");
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    EXPECT_EQ(ChildText(offer.document, "from"), kBob);
    EXPECT_EQ(FileAttr(offer.document, "name"), "passwd");
    EXPECT_EQ(FileAttr(offer.document, "size"), "1000");
    EXPECT_EQ(FileAttr(offer.document, "date"), "2024-01-02T03:04:05Z");
    EXPECT_EQ(FileAttr(offer.document, "hash"), "");
    const std::string id = ChildText(offer.document, "id");
    const std::string path = folder.File("accepted.bin");
    struct AcceptCase
    {
        std::string document;
        int code;
    };
    // The rows show the order of the checks: without a file the result is 1207 even if the id is
    // missing too, then a missing id or offset gives 1002, an unknown id 1201 and an offset beyond
    // the size 1208. With size 1000, offset 1001 is refused and 1000 accepted. The accepted row
    // stands last, because the rows before it need the offer still open.
    const AcceptCase accepts[] = {
        {"<offset>0</offset>", 1207},  // no file, and no id either
        {"<id>" + id + "</id><file></file><offset>0</offset>", 1207},
        {"<file>" + path + "</file><offset>0</offset>", 1002},
        {"<id>" + id + "</id><file>" + path + "</file>", 1002},
        {"<id>999</id><file>" + path + "</file><offset>0</offset>", 1201},
        {"<id>" + id + "</id><file>" + path + "</file><offset>1001</offset>", 1208},
        {"<id>" + id + "</id><file>" + path + "</file><offset>1000</offset>", 0},
    };
    for (const AcceptCase& c : accepts) {
        EXPECT_EQ(LocalCmd(302, Im(c.document), &answer), c.code) << c.document;
        EXPECT_EQ(answer, "<im><ret>" + std::to_string(c.code) + "</ret></im>");
    }
    EXPECT_EQ(LocalCmd(302, std::string()), 1001);
    EXPECT_EQ(LocalCmd(303, Im("<id>999</id>")), 1201);
    EXPECT_EQ(LocalCmd(304, Im("<id>999</id>")), 1201);
    // An empty id counts as a missing field and gives 1002, whereas a number without a session
    // gives 1201.
    EXPECT_EQ(LocalCmd(304, Im("<id></id>")), 1002);

    // Offers of 4 GiB and more cannot be taken; an offer without size announces 0.
    InjectOffer(kBob, "s2", "name=\"big\" size=\"5000000000\"", "offer-2");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    // The offer is still announced to the program; it is the accept that fails, as 5,000,000,000
    // does not fit into 32 bits.
    EXPECT_EQ(LocalCmd(302, Accept(std::stoi(ChildText(offer.document, "id")), path + "2", 0)), 1208);
    InjectOffer(kBob, "s3", "name=\"nosize\"", "offer-3");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    EXPECT_EQ(FileAttr(offer.document, "size"), "0");

    // Names that are no file name of their own.
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"..\\..\\boot.ini", "boot.ini"}, {"..", "file"}, {"dir/", "file"}, {"", "file"}}) {
        // Three of the names become "file", so bob sends the stream id n-file three times, and
        // each offer is announced all the same. Anyone adding offers from bob here has to keep his
        // open ones within the bound per peer.
        InjectOffer(kBob, "n-" + c.second, "name=\"" + c.first + "\" size=\"1\"", "offer-n");
        ASSERT_TRUE(LocalFileNote(4096, &offer));
        EXPECT_EQ(FileAttr(offer.document, "name"), c.second) << c.first;
    }

    // The same stream id from two senders gives two sessions; a cancel finds only its sender's.
    InjectOffer(kBob, "same", "name=\"a\" size=\"5\"", "offer-b");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    const std::string bobs = ChildText(offer.document, "id");
    InjectOffer("carol@mirel.test", "same", "name=\"a\" size=\"5\"", "offer-c");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    EXPECT_NE(ChildText(offer.document, "id"), bobs);
    // The cancel carries the stream id that both sessions share, so only its from decides which
    // one ends.
    Inject(
        "<iq type=\"set\" from=\"carol@mirel.test\" to=\"alice@mirel.test\" id=\"cancel-c\"><si "
        "xmlns=\"http://jabber.org/protocol/si\" id=\"same\"><cancel "
        "xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\"/></si></iq>");
    LocalNote end;
    ASSERT_TRUE(LocalFileNote(4099, &end));
    EXPECT_EQ(ChildText(end.document, "id"), ChildText(offer.document, "id"));
    EXPECT_EQ(Ended(end.document), std::make_pair(1205, std::string("canceled")));
}

TEST_F(FileTransferPeerTest, LogoutEndsSessionsQuietlyAndTheCounterGoesOn)
{
    LoginLocal();
    InjectOffer(kBob, "l1", "name=\"a\" size=\"5\"", "o1");
    InjectOffer(kBob, "l2", "name=\"b\" size=\"5\"", "o2");
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    // The id of the second offer, the highest number given before the logout.
    const int last = std::stoi(ChildText(offer.document, "id"));
    ASSERT_EQ(LocalSessions(), 2u);
    LogoutLocal();
    // The logout removes open sessions without a 4099 for them, unlike a cancel by the peer.
    EXPECT_EQ(LocalSessions(), 0u);
    EXPECT_FALSE(LocalPending(4099));
    LoginLocal();
    InjectOffer(kBob, "l3", "name=\"c\" size=\"5\"", "o3");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    // The numbering does not restart with a new login, so an id that the program still holds from
    // before cannot hit a new session.
    EXPECT_GT(std::stoi(ChildText(offer.document, "id")), last);
}

TEST_F(FileTransferPeerTest, StreamHostNamedByAPeerServesThatSessionOnly)
{
    LoginBoth();
    InjectOffer(kBob, "peer-sid", "name=\"a\" size=\"100\"");
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    ASSERT_EQ(LocalCmd(302, Accept(std::stoi(ChildText(offer.document, "id")), folder.File("peer.bin"), 0)),
              0);
    // The port is that of the running proxy under another jid, so alice's connection can succeed
    // although this name was not given by the operator's server.
    Inject(
        "<iq type=\"set\" from=\"bob@mirel.test\" to=\"alice@mirel.test\" id=\"bs-1\"><query "
        "xmlns=\"http://jabber.org/protocol/bytestreams\" sid=\"peer-sid\"><streamhost jid=\"peer.example\" "
        "host=\"127.0.0.1\" port=\"" +
        std::to_string(host->Proxy().Port()) + "\"/></query></iq>");
    mirelpeers::XmppReceived used;
    ASSERT_TRUE(server.Expect(
        [](const mirelpeers::XmppReceived& r) {
            return r.account == kAlice && r.Attr(QStringLiteral("id")) == QLatin1String("bs-1");
        },
        20000, &used));
    EXPECT_NE(used.xml.indexOf("<streamhost-used"), -1) << used.xml.toStdString();
    // The reply names the jid of the host that was used, which tells the sender where to connect.
    EXPECT_NE(used.xml.indexOf("jid=\"peer.example\""), -1) << used.xml.toStdString();
    // The shared list still holds just the operator's host; the peer's stays with its own session.
    EXPECT_EQ(Manager()->StreamHostCount(), 1u);

    // alice's own request to bob names only the operator's stream host.
    const std::string source = folder.File("after.bin");
    const std::string target = folder.File("after-in.bin");
    MakeFile(source, 20000);
    int id = 0;
    StartLocalToRemote(source, target, 0, &id);
    mirelpeers::XmppReceived request;
    ASSERT_TRUE(server.Expect(
        [](const mirelpeers::XmppReceived& r) {
            // The login's question to the stream host uses the same namespace but asks with a get,
            // so the type set singles out the request sent to bob.
            return r.account == kAlice &&
                   r.xml.contains("<query xmlns=\"http://jabber.org/protocol/bytestreams\"") &&
                   r.Attr(QStringLiteral("type")) == QLatin1String("set");
        },
        20000, &request));
    // The blank after the name matters: it keeps an element called streamhost-used from being
    // counted.
    EXPECT_EQ(request.xml.count("<streamhost "), 1) << request.xml.toStdString();
    EXPECT_EQ(request.xml.indexOf("peer.example"), -1);
    // The session with the peer's stream host may still be open, so the end is looked up by id.
    EXPECT_EQ(LocalEnd(id), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(target), Sha256Of(source));
}

}  // namespace

namespace {

// The received stanzas of `account` whose text holds `part`.
int CountReceived(const mirelpeers::XmppServer& server, const char* account, const QByteArray& part)
{
    // Received lists what reached the server. For alice these are the stanzas she sent, not those
    // injected for her.
    int count = 0;
    for (const auto& r : server.Received())
        if (r.account == account && r.xml.contains(part))
            ++count;
    return count;
}

}  // namespace

// 30 offers of one peer at once: ten are taken, each further one is answered busy without a
// session, with one notification for them all; once the user refuses one, the peer's next offer
// is taken again.
TEST_F(FileTransferPeerTest, OffersOfOnePeerBeyondTheBoundAreDeclinedAsBusy)
{
    LoginBoth();
    const int offers = 30;
    const int bound = MESSAGE::CFileTransManager::kMaxOpenOffersPerPeer;
    // The offers alternate between two resources, 15 from each. If the bound of ten applied to
    // each resource, only five of each would be declined, ten in all; the 20 expected below show
    // that both count as one peer.
    for (int i = 1; i <= offers; ++i)
        InjectOffer(i % 2 ? "bob@mirel.test/pc" : "bob@mirel.test/other", "many-" + std::to_string(i),
                    "name=\"f\" size=\"5\"", "many-offer-" + std::to_string(i));
    ASSERT_TRUE(mireltest::WaitFor(
        [&] { return CountReceived(server, kAlice, "resource-constraint") == offers - bound; }, 20000))
        << Dump();
    std::vector<std::string> ids;
    LocalNote offer;
    // The number of offers is not assumed: the loop ends when a second passes without another one.
    while (LocalFileNote(4096, &offer, 1000))
        ids.push_back(ChildText(offer.document, "id"));
    EXPECT_EQ(ids.size(), static_cast<size_t>(bound));
    EXPECT_EQ(LocalSessions(), static_cast<size_t>(bound));
    // The program is told once for the run, whichever resource the offers came from.
    LocalNote declined;
    ASSERT_TRUE(LocalFileNote(4100, &declined));
    // The sender is given without a resource, because the notification speaks for the peer as a
    // whole.
    EXPECT_EQ(mireltest::Flat(declined.document), "<im><from>bob@mirel.test</from></im>");
    EXPECT_FALSE(LocalPending(4100));
    // The refusals answer the declined offers' own ids.
    EXPECT_TRUE(server.Expect(
        [&](const mirelpeers::XmppReceived& r) {
            return r.account == kAlice &&
                   r.Attr(QStringLiteral("id")) == QString("many-offer-%1").arg(offers) &&
                   r.xml.contains("resource-constraint");
        },
        1000));

    ASSERT_FALSE(ids.empty());
    // Refusing one makes room for one. A refused session stays in the table until 305, so what the
    // bound counts is the offers still waiting for a decision, not the sessions.
    ASSERT_EQ(LocalCmd(303, Im("<id>" + ids.front() + "</id>")), 0);
    InjectOffer(kBob, "after-refusal", "name=\"g\" size=\"5\"", "after-refusal");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    EXPECT_EQ(FileAttr(offer.document, "name"), "g");
    // Another peer's offers are not held back by bob's.
    InjectOffer("carol@mirel.test/pc", "carol-1", "name=\"c\" size=\"5\"", "carol-1");
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    EXPECT_EQ(ChildText(offer.document, "from"), "carol@mirel.test/pc");
}

// A stream host named for an offer the user has not accepted is refused and never reached; the
// accept still answers the offer, and the stream host named after it is followed.
TEST_F(FileTransferPeerTest, AStreamHostIsFollowedOnlyForAnAcceptedReceive)
{
    LoginBoth();
    // A plain listener in the place of a stream host. It never answers and only shows whether
    // alice tried to connect.
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
    // The stream id is always "early", that of the offer below, so the requests differ only in
    // their stanza id, the port and the moment they are sent.
    const auto request = [&](const char* id, quint16 port) {
        Inject(std::string("<iq type=\"set\" from=\"bob@mirel.test\" to=\"alice@mirel.test\" id=\"") + id +
               "\"><query xmlns=\"http://jabber.org/protocol/bytestreams\" sid=\"early\"><streamhost "
               "jid=\"peer.example\" host=\"127.0.0.1\" port=\"" +
               std::to_string(port) + "\"/></query></iq>");
    };
    const auto answer = [&](const char* id) {
        mirelpeers::XmppReceived got;
        EXPECT_TRUE(server.Expect(
            [&](const mirelpeers::XmppReceived& r) {
                return r.account == kAlice && r.Attr(QStringLiteral("id")) == QLatin1String(id);
            },
            20000, &got))
            << id;
        return got.xml.toStdString();
    };
    InjectOffer(kBob, "early", "name=\"a\" size=\"100\"", "early-offer");
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    request("bs-early", elsewhere.serverPort());
    const std::string refused = answer("bs-early");
    EXPECT_NE(refused.find("type=\"error\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("not-acceptable"), std::string::npos) << refused;
    // The error reply alone would not prove that no connection was made, so the listener is
    // watched for half a second as well.
    EXPECT_FALSE(elsewhere.waitForNewConnection(500));

    ASSERT_EQ(LocalCmd(302, Accept(std::stoi(ChildText(offer.document, "id")), folder.File("early.bin"), 0)),
              0);
    // The accept answers the offer's stanza, which shows that the request refused before it did
    // not use up the offer.
    EXPECT_NE(answer("early-offer").find("<si "), std::string::npos);
    // This time the port is that of the working proxy, since the host is now to be reached.
    request("bs-after", host->Proxy().Port());
    EXPECT_NE(answer("bs-after").find("<streamhost-used"), std::string::npos) << Dump();
    // One stream host per accept: a second request is refused as well.
    request("bs-again", elsewhere.serverPort());
    EXPECT_NE(answer("bs-again").find("not-acceptable"), std::string::npos);
    EXPECT_FALSE(elsewhere.waitForNewConnection(500));
}

// A finished transfer writes no error line into the component's log, as sender or receiver.
TEST_F(FileTransferPeerTest, AFinishedTransferLogsNoError)
{
    const std::string path = folder.File("Chatlink.log");
    LogOne* log = CreateLog(path.c_str());
    ASSERT_NE(log, nullptr);
    // The most detailed level is set before the logins, so that the whole course of both transfers
    // is in the file.
    log->SetLevel(CHATLINK::LOG_DEBUG);
    CHATLINK::SetComponentLog(log);
    // The destructor also runs when an ASSERT leaves the test early. It thus pauses the log before
    // the fixture removes the folder that the file lies in.
    struct Pause
    {
        ~Pause() { CHATLINK::PauseComponentLog(); }
    } pause;
    LoginBoth();
    const std::string out = folder.File("out.bin");
    const std::string in = folder.File("in.bin");
    MakeFile(out, 300000);
    MakeFile(in, 300000, 11);
    int id = 0;
    StartLocalToRemote(out, folder.File("out-received.bin"), 0, &id);
    EXPECT_EQ(LocalEnd(id), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
    // The second transfer runs the other way, so that alice's log covers her as receiver too.
    RemoteSend(in);
    LocalNote offer;
    ASSERT_TRUE(LocalFileNote(4096, &offer));
    ASSERT_EQ(
        LocalCmd(302, Accept(std::stoi(ChildText(offer.document, "id")), folder.File("in-received.bin"), 0)),
        0);
    EXPECT_EQ(LocalEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(RemoteEnd(), std::make_pair(0, std::string("complate")));
    EXPECT_EQ(Sha256Of(folder.File("in-received.bin")), Sha256Of(in));
    // A connection reports nothing once its session is gone.
    ASSERT_TRUE(mireltest::WaitFor([&] { return LocalSessions() == 0; }));
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // This check shows that the log was really written; with an empty file the two checks after it
    // would pass without proving anything.
    EXPECT_TRUE(text.contains("complate")) << text.right(2000).toStdString();
    EXPECT_FALSE(text.contains("socks5 Has Error")) << text.right(4000).toStdString();
    EXPECT_FALSE(text.contains("ErrCode:")) << text.right(4000).toStdString();
}
