// libchatlink.so loaded through the project's host: the nine services loaded in order and unloaded
// in the other order, the logged-in gate of the services, the log commands (the path rules of
// command 1, the log switch, the level commands), and a login whose stanza log notifications never
// carry the credential.
#include "operator/xmpp/XmppServer.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/TestSupport.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char kChatlink[] = "{0FF88D42-62E0-3db8-F0A9-5D1DA76E6479}";
const char kRegister[] = "{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}";
const char kPresence[] = "{B83C043D-7E80-0C90-19C1-535D6C8BE0FC}";
const char kMessage[] = "{869708E6-2222-f6b7-0CB1-18E284867B6A}";
const char kGroup[] = "{A55DF4CE-A99F-431c-32A0-10A44AD8FC68}";
const char kVoip[] = "{283B6F46-DCEE-3f99-E496-8102924B8ADB}";
const char kImcFriend[] = "{55CE5A07-D0A4-1628-AD1C-D9CE28F23F15}";
const char kImcService[] = "{9D187587-7118-4A24-00EB-8B4D48FBBB6B}";
const char kImcAvatar[] = "{B111E59B-40B5-4de5-EFEC-602C5579E4B6}";
const char kImcProfile[] = "{E4CAEA74-945F-C19D-6EA6-D2DB9713B175}";

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// ---- a host that records the in-process loads and the unloads, then forwards them ----

std::mutex g_hostLock;
std::vector<std::string> g_staticLoads;
std::vector<std::string> g_unloads;

int RecordLoadStatic(XSCFillEntriesProc filler, int a, int b)
{
    XSCEntryPoint table[XS_ENTRY_TABLE_SIZE] = {};
    if (filler && filler(table) == 0 && table[3]) {
        XSCInformationRecord record{};
        reinterpret_cast<XSCInformationProc>(table[3])(&record);
        std::lock_guard<std::mutex> guard(g_hostLock);
        g_staticLoads.emplace_back(record.identifier);
    }
    return XSRealHostOps()->loadStatic(filler, a, b);
}

int RecordUnload(const char* identifier, int reserved)
{
    {
        std::lock_guard<std::mutex> guard(g_hostLock);
        g_unloads.emplace_back(identifier ? identifier : "");
    }
    return XSRealHostOps()->unload(identifier, reserved);
}

// ---- notifications ----

struct Note
{
    std::string sender;
    int id;
    std::string document;
};
std::mutex g_noteLock;
std::condition_variable g_noteChanged;
std::vector<Note> g_notes;

int CollectNote(const char* sender, int id, CXML* document)
{
    std::lock_guard<std::mutex> guard(g_noteLock);
    g_notes.push_back({sender, id, document ? document->GetDoc() : std::string()});
    g_noteChanged.notify_all();
    return 0;
}

class ChatlinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ops = *XSRealHostOps();
        m_ops.loadStatic = &RecordLoadStatic;
        m_ops.unload = &RecordUnload;
        XSSetHostOps(&m_ops);
        {
            std::lock_guard<std::mutex> guard(g_hostLock);
            g_staticLoads.clear();
            g_unloads.clear();
        }
        {
            std::lock_guard<std::mutex> guard(g_noteLock);
            g_notes.clear();
        }
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("chatlink.dll", 0, identifier), 0);
        ASSERT_STREQ(identifier, kChatlink);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        XSCMUnload(kChatlink, 1);
        XSUninitializeFrame();
        XSSetHostOps(nullptr);
    }

    // Runs a command; the answer without line breaks.
    int Command(const char* service, int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = XSExecuteCommand(service, id, document.empty() ? nullptr : &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }
    // Writes one error-level line through the component log (a log switch without document).
    void WriteErrorLine()
    {
        std::string answer;
        EXPECT_EQ(Command(kChatlink, 65540, std::string(), &answer), 0);
        EXPECT_EQ(answer, "<log><ret>1001</ret></log>");
    }
    QString Path(const QString& relative) const { return m_dir.path() + "/" + relative; }
    static int Lines(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return f.readAll().count("input param is null");
    }

    XSHostOps m_ops{};
    QTemporaryDir m_dir;
};

TEST_F(ChatlinkTest, NineServicesInOrderBehindTheirGate)
{
    {
        std::lock_guard<std::mutex> guard(g_hostLock);
        EXPECT_EQ(g_staticLoads, (std::vector<std::string>{kPresence, kMessage, kGroup, kVoip, kImcAvatar,
                                                           kImcProfile, kImcFriend, kImcService, kRegister}));
    }
    const struct
    {
        const char* service;
        const char* root;
    } gated[] = {{kPresence, "ps"},         {kMessage, "im"},           {kGroup, "group"},
                 {kVoip, "voip"},           {kImcFriend, "imcfriend"},  {kImcService, "imcservice"},
                 {kImcAvatar, "imcavatar"}, {kImcProfile, "imcprofile"}};
    for (const auto& g : gated) {
        std::string answer;
        EXPECT_EQ(Command(g.service, 902, "<x/>", &answer), 0) << g.root;
        EXPECT_EQ(answer, std::string("<") + g.root + "><ret>1104</ret></" + g.root + ">") << g.root;
    }
    // The register service takes its commands before any login; the main one only its own.
    std::string answer;
    EXPECT_EQ(Command(kRegister, 101, std::string(), &answer), 0);
    EXPECT_EQ(answer, "<reg><ret>1001</ret></reg>");
    EXPECT_EQ(Command(kChatlink, 2, "<xmpp/>"), -1);

    ASSERT_EQ(XSCMUnload(kChatlink, 1), 0);
    {
        std::lock_guard<std::mutex> guard(g_hostLock);
        EXPECT_EQ(g_unloads,
                  (std::vector<std::string>{kChatlink, kGroup, kMessage, kPresence, kVoip, kRegister,
                                            kImcAvatar, kImcProfile, kImcFriend, kImcService}));
    }
    EXPECT_EQ(Command(kRegister, 101, std::string()), XS_E_NOT_FOUND);
    EXPECT_EQ(Command(kVoip, 902, "<voip/>"), XS_E_NOT_FOUND);
}

TEST_F(ChatlinkTest, LogPathOfCommandOne)
{
    const struct
    {
        QString given;
        QString file;  // where the log goes
    } cases[] = {
        {Path("logs/"), Path("logs/Chatlink.log")},
        {Path("logs"), Path("Chatlink.log")},
        {Path("logs/my.txt"), Path("logs/my.txt")},
        {QDir::toNativeSeparators(Path("win/")).replace('/', '\\'), Path("win/Chatlink.log")},
        {Path(".hidden/.profile"), Path(".hidden/Chatlink.log")},
    };
    for (const auto& c : cases) {
        std::string answer;
        EXPECT_EQ(
            Command(kChatlink, 1, "<xmpp><log-path>" + c.given.toStdString() + "</log-path></xmpp>", &answer),
            0);
        EXPECT_EQ(answer, "<xmpp><ret>0</ret></xmpp>");
        WriteErrorLine();
        EXPECT_EQ(Lines(c.file), 1) << c.given.toStdString();
    }
    // An empty path answers 0 and leaves the log where it is.
    std::string answer;
    EXPECT_EQ(Command(kChatlink, 1, "<xmpp><log-path></log-path></xmpp>", &answer), 0);
    EXPECT_EQ(answer, "<xmpp><ret>0</ret></xmpp>");
    WriteErrorLine();
    EXPECT_EQ(Lines(Path(".hidden/Chatlink.log")), 2);

    EXPECT_EQ(Command(kChatlink, 1, "<log/>", &answer), 1002);
    EXPECT_EQ(answer, "<xmpp><ret>1002</ret></xmpp>");
    EXPECT_EQ(Command(kChatlink, 1, std::string(), &answer), 1001);
    EXPECT_EQ(answer, "<xmpp><ret>1001</ret></xmpp>");
}

TEST_F(ChatlinkTest, LogSwitchAndLevelCommands)
{
    std::string answer;
    const std::string on = "<log><log-switch path=\"" + Path("switched.log").toStdString() +
                           "\" max-size=\"10\" file-count=\"3\">1</log-switch></log>";
    EXPECT_EQ(Command(kChatlink, 65540, on, &answer), 0);
    EXPECT_EQ(answer, "<log><ret>0</ret></log>");
    WriteErrorLine();
    EXPECT_EQ(Lines(Path("switched.log")), 1);

    // Switched off: nothing more is written.
    EXPECT_EQ(Command(kChatlink, 65540, "<log><log-switch>0</log-switch></log>", &answer), 0);
    EXPECT_EQ(answer, "<log><ret>0</ret></log>");
    WriteErrorLine();
    EXPECT_EQ(Lines(Path("switched.log")), 1);

    // Back on at the same path; then the off command pauses it and the level commands reopen the
    // default log, not this one.
    EXPECT_EQ(Command(kChatlink, 65540, on, &answer), 0);
    WriteErrorLine();
    EXPECT_EQ(Lines(Path("switched.log")), 2);
    EXPECT_EQ(Command(kChatlink, 65549, std::string()), 0);
    WriteErrorLine();
    EXPECT_EQ(Lines(Path("switched.log")), 2);
    for (int level : {65546, 65547, 65548})
        EXPECT_EQ(Command(kChatlink, level, std::string()), 0);
    WriteErrorLine();
    EXPECT_EQ(Lines(Path("switched.log")), 2);
}

TEST_F(ChatlinkTest, LoginWithStanzaLogNotificationsWithoutTheCredential)
{
    for (int id : {4097, 4098})
        XSSubNotify(kChatlink, id, &CollectNote);
    for (int id : {4096, 4097})
        XSSubNotify(kRegister, id, &CollectNote);
    mirelpeers::XmppServer server;
    ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
    server.AddAccount({"alice@mirel.test", "", "token-alice"});
    const std::string document =
        "<reg><jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>" +
        std::to_string(server.Port()) +
        "</server-port><auth-token>token-alice</auth-token><client-type>pc</client-type>"
        "</reg>";
    ASSERT_EQ(Command(kRegister, 101, document), 0);
    const auto seen = [](const char* sender, int id) {
        std::unique_lock<std::mutex> guard(g_noteLock);
        return g_noteChanged.wait_for(guard, std::chrono::seconds(20), [&] {
            return std::any_of(g_notes.begin(), g_notes.end(),
                               [&](const Note& n) { return n.sender == sender && n.id == id; });
        });
    };
    ASSERT_TRUE(seen(kRegister, 4096));
    ASSERT_EQ(Command(kRegister, 102, std::string()), 0);
    ASSERT_TRUE(seen(kRegister, 4097));

    const std::string credential = QByteArray("pc:alice@mirel.test:token-alice").toBase64().toStdString();
    bool header = false, success = false;
    std::lock_guard<std::mutex> guard(g_noteLock);
    for (const Note& n : g_notes) {
        if (n.sender != kChatlink)
            continue;
        EXPECT_EQ(n.document.find(credential), std::string::npos);
        EXPECT_EQ(n.document.find("token-alice"), std::string::npos);
        if (n.id == 4097 && n.document.find("stream:stream") != std::string::npos)
            header = true;
        if (n.id == 4098 && n.document.find("<success") != std::string::npos)
            success = true;
    }
    EXPECT_TRUE(header);
    EXPECT_TRUE(success);
}

}  // namespace
