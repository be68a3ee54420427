// The external-IM avatar service logged in to the operator's XMPP server with its connector:
// publishing a picture file (its type from the file name, base64 on the wire, the version echoed,
// the publication notices), the files a friends' picture answer leaves in the folder (names from
// the jids, a "path" on each saved item), and what the commands refuse.
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCAvatarEntry.h"
#include "tests/components/chatlink/externalim/ExternalImFixture.h"

#include <QtCore/QDir>

using mirelpeers::XmppReceived;
using servicetest::Child;
using servicetest::ChildNames;
using servicetest::Note;

namespace {

// Drives the avatar commands through the service's command callback and follows each one to the
// server and back. A command's return code tells only whether it was accepted; the outcome comes
// later as a note, so a test logs in, sends, looks at the request and then takes the note. For
// command 701 the avatar-path is the folder to save pictures in, for 702 the picture file to
// publish. Where the connector's usual answer won't do, a server hook replies for one resource of
// its address.
class ImcAvatarPeerTest : public servicetest::ExternalImFixture
{
protected:
    void InitializeServices() override { IMCAVATAR_XSCInitialize(nullptr); }
    void UninitializeServices() override { IMCAVATAR_XSCUninitialize(nullptr); }
    // 4096 carries the connector's publication notices, 4097 the outcome of command 701 and 4098
    // that of 702.
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        return {
            {CHATLINK::kImcAvatarId, 4096}, {CHATLINK::kImcAvatarId, 4097}, {CHATLINK::kImcAvatarId, 4098}};
    }

    // Wraps the fields in the root element the service expects and returns the command's immediate
    // code; answer, if given, receives the document holding that same code.
    int Avatar(int id, const std::string& fields, std::string* answer = nullptr)
    {
        return Command(IMCAVATAR_XSCCmdCallBack, id, "<imcavatar>" + fields + "</imcavatar>", answer);
    }
    // The file is closed when f goes out of scope, so its bytes are written out before the caller
    // passes the returned path to a command.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.Path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(ImcAvatarPeerTest, CommandsAnswerAtOnceAndRejectedOnesSendNothing)
{
    Login();
    const std::string folder = "<avatar-path>" + dir.Path().toStdString() + "</avatar-path>";
    // A missing field gives 1002 whichever one it is. With the fields present the path decides:
    // 2112 for a folder that does not exist, 1202 for a file that does not exist, 1204 for one
    // that yields no picture.
    const struct
    {
        int id;
        std::string fields;
        int rc;
    } cases[] = {
        {701, "<to>imc.mirel.test</to>" + folder, 1002},
        {701, "<to>imc.mirel.test</to><query/>", 1002},
        {701, "<to>imc.mirel.test</to><avatar-path>/nonexistent/dir</avatar-path><query/>", 2112},
        {702, "<to>imc.mirel.test</to>", 1002},
        {702, "<avatar-path>" + WriteFile("a.png", "png").toStdString() + "</avatar-path>", 1002},
        {702, "<to>imc.mirel.test</to><avatar-path>/nonexistent/me.png</avatar-path>", 1202},
        {702, "<to>imc.mirel.test</to>" + folder, 1204},  // a folder reads as no picture
    };
    for (const auto& c : cases) {
        std::string answer;
        EXPECT_EQ(Avatar(c.id, c.fields, &answer), c.rc) << c.fields;
        EXPECT_EQ(answer, "<imcavatar><ret>" + std::to_string(c.rc) + "</ret></imcavatar>") << c.fields;
    }
    // An empty document has a code of its own, apart from the 1002 for missing fields.
    EXPECT_EQ(Command(IMCAVATAR_XSCCmdCallBack, 702, ""), 1001);
    EXPECT_EQ(RequestsSoFar(), 0);
}

TEST_F(ImcAvatarPeerTest, PublishingAPictureFile)
{
    Login();
    // The connector counts up from here, so the publication below is reported as version 7 in both
    // the answer and the notice.
    connector->SetAvatarVersion(6);
    QByteArray picture(5000, '\0');
    // Multiplying by 7 and keeping the low byte runs through all 256 values, zero included (i = 37
    // gives 259, stored as 3), so the picture would not survive being handled as text.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    // The upper-case extension shows that the type is taken from the name as written: image/PNG,
    // not image/png.
    const QString file = WriteFile("me.PNG", picture);
    ASSERT_EQ(Avatar(702, "<to>imc.mirel.test</to><app-extend>pub</app-extend><avatar-path>" +
                              file.toStdString() + "</avatar-path>"),
              0);
    const XmppReceived r = NextRequest();
    EXPECT_EQ(r.Attr("type"), "set");
    EXPECT_TRUE(
        r.xml.contains("<query xmlns=\"rcs:avatar:update\"><data type=\"image/PNG\" "
                       "xmlns=\"urn:xmpp:avatar:data\">" +
                       picture.toBase64() + "</data></query>"))
        << r.xml.constData();
    // The answer (with the version) and the connector's notice, in either order.
    Note first, second;
    ASSERT_TRUE(NextNote(&first));
    ASSERT_TRUE(NextNote(&second));
    // Sorted by id, because the two may arrive either way round.
    const Note& answer = first.id == 4098 ? first : second;
    const Note& notice = first.id == 4098 ? second : first;
    EXPECT_EQ(answer.id, 4098);
    EXPECT_EQ(ChildNames(answer.document),
              (std::vector<std::string>{"from", "error-code", "app-extend", "query"}));
    EXPECT_EQ(Child(answer.document, "imcavatar", "error-code"), "0");
    EXPECT_NE(servicetest::Flat(answer.document)
                  .find("<query><avatar-version>7</avatar-version></query></imcavatar>"),
              std::string::npos)
        << answer.document;
    EXPECT_EQ(notice.id, 4096);
    // The notice names the domain as its sender, not the connector the command was addressed to.
    EXPECT_EQ(Child(notice.document, "imcavatar", "from"), "mirel.test");
    EXPECT_NE(servicetest::Flat(notice.document)
                  .find("<query xmlns=\"rcs:avatar:noti:success\"><avatar-version>7</avatar-version>"),
              std::string::npos)
        << notice.document;

    // A file without extension, answered without a version.
    server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
        // Returning false leaves other stanzas to the server's normal handling; true marks this
        // one as dealt with.
        if (e.name != "iq" || e.Attr("to") != "imc.mirel.test/plain")
            return false;
        // The id is copied from the request because an iq result is matched to its request by id.
        link->Send("<iq type=\"result\" id=\"" + e.Attr("id").toUtf8() +
                   "\" from=\"imc.mirel.test/plain\"/>");
        return true;
    });
    ASSERT_EQ(Avatar(702, "<to>imc.mirel.test/plain</to><avatar-path>" +
                              WriteFile("portrait", "raw").toStdString() + "</avatar-path>"),
              0);
    const XmppReceived bare = NextRequest();
    // No extension leaves the type at "image/" with nothing after the slash; cmF3 is "raw" in
    // base64.
    EXPECT_TRUE(bare.xml.contains("<data type=\"image/\" xmlns=\"urn:xmpp:avatar:data\">cmF3</data>"))
        << bare.xml.constData();
    Note plain;
    ASSERT_TRUE(NextNote(&plain));
    EXPECT_EQ(plain.id, 4098);
    // The version element is present but empty when the answer brought none.
    EXPECT_NE(servicetest::Flat(plain.document).find("<query><avatar-version/></query>"), std::string::npos)
        << plain.document;
}

TEST_F(ImcAvatarPeerTest, FriendsPicturesBecomeFilesInTheFolder)
{
    Login();
    // The length 9 covers two raw bytes and the seven characters of "jpeg-li".
    connector->SetFriendAvatars(
        {{"li\\40qq.com@qq.imc.mirel.test", "image/jpeg", QByteArray("\xff\xd8jpeg-li", 9)},
         {"chen@qq.imc.mirel.test", "image/png", QByteArray("png-chen")}});
    // Three pictures are asked for but the connector has two: wang's item has to come back without
    // a path and without a file.
    ASSERT_EQ(
        Avatar(701,
               "<to>imc.mirel.test</to><avatar-path>" + dir.Path().toStdString() +
                   "</avatar-path><query><item jid=\"li\\40qq.com@qq.imc.mirel.test\"/>"
                   "<item jid=\"wang@msn.imc.mirel.test\"/><item jid=\"chen@qq.imc.mirel.test\"/></query>"),
        0);
    EXPECT_TRUE(NextRequest().xml.contains("<query xmlns=\"rcs:avatar:get\"><item "));
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(Child(note.document, "imcavatar", "error-code"), "0");
    // The name is the part of the jid before the @, with \40 turned back into @, and the extension
    // follows the type: image/jpeg gives .jpg.
    const QString li = dir.Path() + "/li@qq.com.jpg";
    const QString chen = dir.Path() + "/chen.png";
    EXPECT_EQ(ReadFile(li), QByteArray("\xff\xd8jpeg-li", 9));
    EXPECT_EQ(ReadFile(chen), QByteArray("png-chen"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 2);
    // The jid stays escaped in the note; only the file name is unescaped.
    EXPECT_NE(servicetest::Flat(note.document)
                  .find("<item jid=\"li\\40qq.com@qq.imc.mirel.test\" path=\"" + li.toStdString() + "\"/>"),
              std::string::npos)
        << note.document;
    EXPECT_NE(servicetest::Flat(note.document).find("<item jid=\"wang@msn.imc.mirel.test\"/>"),
              std::string::npos)
        << note.document;
    EXPECT_NE(servicetest::Flat(note.document).find("path=\"" + chen.toStdString() + "\"/>"),
              std::string::npos)
        << note.document;
    // Once saved, the picture data is taken out of the note and the path stands in its place.
    EXPECT_EQ(servicetest::Flat(note.document).find("urn:xmpp:avatar:data"), std::string::npos)
        << note.document;
}

TEST_F(ImcAvatarPeerTest, FriendsPicturesThatCannotBeSaved)
{
    Login();
    // The connector's resource "raw" answers with whatever the test puts in the query.
    QByteArray items;
    // The hook holds items by reference and reads it when a request arrives, so the value assigned
    // before a command is what that command gets back.
    server.SetHook([&items](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
        if (e.name != "iq" || e.Attr("to") != "imc.mirel.test/raw")
            return false;
        link->Send("<iq type=\"result\" id=\"" + e.Attr("id").toUtf8() +
                   "\" from=\"imc.mirel.test/raw\"><query xmlns=\"rcs:avatar:get\">" + items +
                   "</query></iq>");
        return true;
    });
    // cG5n is valid base64 for "png", so in the last two cases only the jid or the type spoils the
    // name. The jid part "." followed by the dot before an empty extension makes "..", which must
    // not be used as a file.
    const struct
    {
        QByteArray items;
        const char* why;
    } cases[] = {
        {"<item jid=\"li@qq\"><data xmlns=\"urn:xmpp:avatar:data\" type=\"image/png\">!!!!</data></item>",
         "a picture that decodes to nothing"},
        {"", "no item"},
        {"<item><data xmlns=\"urn:xmpp:avatar:data\" type=\"image/png\">cG5n</data></item>",
         "an item without jid"},
        {"<item jid=\".@qq\"><data xmlns=\"urn:xmpp:avatar:data\" type=\"xxxxxx\">cG5n</data></item>",
         "a name that is the parent folder"},
    };
    for (const auto& c : cases) {
        items = c.items;
        server.SetHook([&items](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
            if (e.name != "iq" || e.Attr("to") != "imc.mirel.test/raw")
                return false;
            link->Send("<iq type=\"result\" id=\"" + e.Attr("id").toUtf8() +
                       "\" from=\"imc.mirel.test/raw\"><query xmlns=\"rcs:avatar:get\">" + items +
                       "</query></iq>");
            return true;
        });
        // The command itself is accepted; that nothing could be saved is known only from the
        // answer.
        ASSERT_EQ(Avatar(701, "<to>imc.mirel.test/raw</to><avatar-path>" + dir.Path().toStdString() +
                                  "</avatar-path><query><item jid=\"li@qq\"/></query>"),
                  0);
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.why;
        EXPECT_EQ(Child(note.document, "imcavatar", "error-code"), "2113") << c.why;
        // An item that was not saved keeps its picture data, unlike the saved ones, which lose it.
        // The empty case has no item to look at.
        if (!c.items.isEmpty()) {
            EXPECT_NE(servicetest::Flat(note.document).find("urn:xmpp:avatar:data"), std::string::npos)
                << note.document;
        }
    }
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ImcAvatarPeerTest, PublicationNotices)
{
    Login();
    // An error notice becomes code 2102 with the text as its reason, if it has one. A success
    // notice carries no error code, only its query.
    const struct
    {
        const char* query;
        std::vector<std::string> children;
        const char* reason;
    } cases[] = {
        {"<query xmlns=\"rcs:avatar:noti:error\"><text>too large</text></query>",
         {"from", "error-code", "error-reason"},
         "too large"},
        {"<query xmlns=\"rcs:avatar:noti:error\"/>", {"from", "error-code"}, nullptr},
        {"<query xmlns=\"rcs:avatar:noti:success\"><avatar-version>9</avatar-version></query>",
         {"from", "query"},
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each push needs an id of its own, because AnswerTo finds the reply by id alone.
        const QString id = QStringLiteral("av-%1").arg(++n);
        ASSERT_TRUE(Push(c.query, id));
        EXPECT_EQ(AnswerTo(id).Attr("type"), "result");
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.query;
        EXPECT_EQ(note.id, 4096);
        EXPECT_EQ(ChildNames(note.document), c.children) << note.document;
        if (c.children[1] == "error-code") {
            EXPECT_EQ(Child(note.document, "imcavatar", "error-code"), "2102");
        }
        if (c.reason) {
            EXPECT_EQ(Child(note.document, "imcavatar", "error-reason"), c.reason);
        }
    }
    // SetUp trusts only the connector's address, so the same notice from another sender is
    // answered with an error and raises no note. The answer is awaited first, so that the push has
    // been handled before the notes are counted.
    ASSERT_TRUE(Push("<query xmlns=\"rcs:avatar:noti:success\"/>", "av-x", "mallory@mirel.test"));
    EXPECT_EQ(AnswerTo("av-x").Attr("type"), "error");
    EXPECT_EQ(Untaken(), 0u);
}

}  // namespace
