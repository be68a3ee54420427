// The operator's microblog gateway on its own: who may bind and post, what it keeps across a
// restart, and the authorisation page probe.
#include "operator/microblog/MicroblogGateway.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::MicroblogGateway;

namespace {

bool Valid(const QString& user, const QString& token)
{
    return (user == "alice" && token == "a-tok") || (user == "bob" && token == "b-tok");
}

HttpPeerRequest Post(const char* path, const QByteArray& basicUser, const QByteArray& basicToken,
                     const QByteArray& children)
{
    HttpPeerRequest r;
    r.method = "POST";
    r.path = path;
    r.target = path;
    if (!basicUser.isEmpty())
        r.headers.insert("authorization", "Basic " + (basicUser + ":" + basicToken).toBase64());
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mb>" + children + "</mb>";
    return r;
}

QByteArray Creds(const QByteArray& account, const QByteArray& token)
{
    return "<kovaccount>" + account + "</kovaccount><kovtoken>" + token + "</kovtoken>";
}

QString Retn(const HttpPeerAnswer& answer)
{
    QXmlStreamReader reader(answer.body);
    while (reader.readNextStartElement())
        if (reader.name() == QLatin1String("retn"))
            return reader.readElementText();
    return QStringLiteral("none");
}

}  // namespace

TEST(MicroblogGateway, ChecksCredentialsAndKeepsBindingsAndPosts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bind = "<weiboid>SINA_WEIBO</weiboid>" + Creds("alice", "a-tok") +
                            "<terminalid>PC_TERMINAL</terminalid><mbaccount>al</mbaccount>"
                            "<mbpassword>pw</mbpassword><mbindstat>1</mbindstat>";
    {
        MicroblogGateway gateway(&Valid);
        ASSERT_TRUE(gateway.Open(dir.path()));
        gateway.Load(QJsonObject{{"microblog", QJsonObject{{"users", QJsonObject{{"al", "pw"}}}}}});
        struct Case
        {
            HttpPeerRequest request;
            const char* retn;
        };
        const Case cases[] = {
            // No header, a wrong token, another account's token, a body naming someone else.
            {Post("/servlet/BindMBlogAccount", "", "", bind), "0401"},
            {Post("/servlet/BindMBlogAccount", "alice", "wrong", bind), "0401"},
            {Post("/servlet/BindMBlogAccount", "bob", "b-tok", bind), "0401"},
            {Post("/servlet/ReleaseServlet", "alice", "a-tok", Creds("alice", "") + "<status>x</status>"),
             "0401"},
            // Not yet bound, a wrong microblog password, a document that is no "mb".
            {Post("/servlet/ReleaseServlet", "alice", "a-tok",
                  Creds("alice", "a-tok") + "<status>x</status>"),
             "0203"},
            {Post("/servlet/BindMBlogAccount", "alice", "a-tok",
                  QByteArray(bind).replace("<mbpassword>pw", "<mbpassword>no")),
             "0402"},
            {Post("/servlet/BindMBlogAccount", "alice", "a-tok", "<oops"), "0400"},
            // Bound, then posted.
            {Post("/servlet/BindMBlogAccount", "alice", "a-tok", bind), "0"},
            {Post("/servlet/ReleaseServlet", "alice", "a-tok",
                  Creds("alice", "a-tok") + "<status>早</status>"),
             "0"},
            // bob's posts are bob's: he has no binding.
            {Post("/servlet/ReleaseServlet", "bob", "b-tok", Creds("bob", "b-tok") + "<status>x</status>"),
             "0203"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Retn(gateway.Handle(c.request)), QString::fromLatin1(c.retn))
                << c.request.body.constData();
        // An empty multipart body is refused before any credential is read.
        HttpPeerRequest picture = Post("/servlet/ReleasePicServlet", "", "", "");
        picture.body.clear();
        picture.headers.insert("content-type", "multipart/form-data; boundary=b");
        EXPECT_EQ(Retn(gateway.Handle(picture)), "0400");
    }
    // A new start reads what the last one kept.
    MicroblogGateway again(&Valid);
    ASSERT_TRUE(again.Open(dir.path()));
    const MicroblogGateway::Binding kept = again.BindingOf(QStringLiteral("alice"));
    EXPECT_TRUE(kept.bound);
    EXPECT_EQ(kept.mbaccount, "al");
    ASSERT_EQ(kept.posts.size(), 1);
    EXPECT_EQ(kept.posts[0].text, QStringLiteral("早"));
    const HttpPeerAnswer list = again.Handle(
        Post("/servlet/SearchThirdWeiboServlet", "alice", "a-tok", "<weiboid/>" + Creds("alice", "a-tok")));
    EXPECT_TRUE(list.body.contains("<bindinged>true</bindinged>")) << list.body.constData();
    EXPECT_TRUE(list.body.contains("<mbaccount>al</mbaccount>"));
    // The platform's display name is the gateway's own plain word; its identifier stays.
    EXPECT_TRUE(
        list.body.contains("<weiboid>SINA_WEIBO</weiboid><weiboname>" + QByteArray("微博") + "</weiboname>"))
        << list.body.constData();
}

TEST(MicroblogGateway, AuthorisationPageProbe)
{
    for (const bool offered : {true, false}) {
        MicroblogGateway gateway(&Valid);
        gateway.Load(QJsonObject{{"microblog", QJsonObject{{"oauth", offered}}}});
        HttpPeerRequest probe;
        probe.method = "GET";
        probe.path = "/servlet/getOauth2urlServlet";
        EXPECT_EQ(gateway.Handle(probe).status, offered ? 200 : 404);
    }
}

TEST(MicroblogGateway, AuthorisationPageBindsOnConsentWithAValidToken)
{
    MicroblogGateway gateway(&Valid);
    const auto get = [&](const QByteArray& query) {
        HttpPeerRequest r;
        r.method = "GET";
        r.path = "/servlet/getOauth2urlServlet";
        r.target = r.path + "?" + query;
        return gateway.Handle(r);
    };
    // The form carries the query back escaped, with the consent; the page alone binds nothing.
    const HttpPeerAnswer page = get("kovaccount=alice&kovtoken=a-tok%22%3E%3Cb&weiboid=SINA_WEIBO");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("value=\"a-tok&quot;&gt;&lt;b\"")) << page.body.constData();
    EXPECT_TRUE(page.body.contains("name=\"consent\" value=\"1\""));
    EXPECT_FALSE(gateway.BindingOf("alice").bound);

    // A token the authentication server refuses, another platform, no account.
    for (const char* query : {"kovaccount=alice&kovtoken=b-tok&weiboid=SINA_WEIBO&consent=1",
                              "kovaccount=alice&kovtoken=a-tok&weiboid=OTHER&consent=1",
                              "kovtoken=a-tok&weiboid=SINA_WEIBO&consent=1"})
        EXPECT_EQ(get(query).status, 403) << query;
    EXPECT_FALSE(gateway.BindingOf("alice").bound);

    EXPECT_EQ(
        get("kovaccount=alice&kovtoken=a-tok&weiboid=SINA_WEIBO&terminalid=PC_TERMINAL&consent=1").status,
        200);
    EXPECT_TRUE(gateway.BindingOf("alice").bound);
    EXPECT_EQ(gateway.BindingOf("alice").mbaccount, "alice@weibo");
    EXPECT_FALSE(gateway.BindingOf("bob").bound);
}

// A post is bounded at the door, an account keeps its newest posts only, each post is a line
// appended to its own file, and the posts inside a binding file of an earlier version move out.
TEST(MicroblogGateway, PostsAreBoundedAndKeptAsLinesOfTheirOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile old(dir.path() + "/alice.json");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(R"({"bound": true, "mbaccount": "al", "weibouserid": "wb1",
                      "posts": [{"text": "old one"}, {"text": "old two", "pictureFile": "alice-1.bin"}]})");
    }
    MicroblogGateway gateway(&Valid);
    ASSERT_TRUE(gateway.Open(dir.path()));
    EXPECT_EQ(gateway.BindingOf("alice").posts.size(), 2);
    QFile moved(dir.path() + "/alice.json");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(moved.readAll().contains("old one"));
    const auto post = [&](const QString& text) {
        return Retn(gateway.Handle(Post("/servlet/ReleaseServlet", "alice", "a-tok",
                                        Creds("alice", "a-tok") + "<status>" + text.toUtf8() + "</status>")));
    };
    EXPECT_EQ(post(QString(MicroblogGateway::kMaxStatusChars, 'x')), "0");
    EXPECT_EQ(post(QString(MicroblogGateway::kMaxStatusChars + 1, 'x')), "0400");
    for (int i = 0; i < 2 * MicroblogGateway::kMaxPosts + 10; ++i)
        ASSERT_EQ(post(QString::number(i)), "0") << i;
    const QList<MicroblogGateway::Post> kept = gateway.BindingOf("alice").posts;
    EXPECT_GE(kept.size(), MicroblogGateway::kMaxPosts);
    EXPECT_LT(kept.size(), 2 * MicroblogGateway::kMaxPosts);
    EXPECT_EQ(kept.last().text, QString::number(2 * MicroblogGateway::kMaxPosts + 9));
    EXPECT_NE(kept.first().text, "old one");
    // A new start sees the same posts.
    MicroblogGateway again(&Valid);
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.BindingOf("alice").posts.size(), kept.size());
    EXPECT_TRUE(again.BindingOf("alice").bound);
}

// Credentials may name the account by its system id: the binding and posts are still its own.
TEST(MicroblogGateway, EitherFormOfTheCredentialsActsForTheOneBinding)
{
    const auto valid = [](const QString& user, const QString& token) {
        return (user == "alice" || user == "1001") && token == "a-tok";
    };
    MicroblogGateway gateway(valid);
    gateway.SetAccountOf(
        [](const QString& id) { return id == "1001" || id == "alice" ? "alice" : QString(); });
    const QByteArray bind = "<weiboid>SINA_WEIBO</weiboid>" + Creds("1001", "a-tok") +
                            "<mbaccount>al</mbaccount><mbpassword>pw</mbpassword><mbindstat>1</mbindstat>";
    EXPECT_EQ(Retn(gateway.Handle(Post("/servlet/BindMBlogAccount", "1001", "a-tok", bind))), "0");
    EXPECT_EQ(Retn(gateway.Handle(Post("/servlet/ReleaseServlet", "alice", "a-tok",
                                       Creds("alice", "a-tok") + "<status>one</status>"))),
              "0");
    EXPECT_EQ(Retn(gateway.Handle(Post("/servlet/ReleaseServlet", "1001", "a-tok",
                                       Creds("1001", "a-tok") + "<status>two</status>"))),
              "0");
    const MicroblogGateway::Binding binding = gateway.BindingOf("alice");
    EXPECT_TRUE(binding.bound);
    ASSERT_EQ(binding.posts.size(), 2);
    EXPECT_FALSE(gateway.BindingOf("1001").bound);
    // The named account must still be the Basic one.
    EXPECT_EQ(Retn(gateway.Handle(Post("/servlet/ReleaseServlet", "1001", "a-tok",
                                       Creds("alice", "a-tok") + "<status>x</status>"))),
              "0401");
}
