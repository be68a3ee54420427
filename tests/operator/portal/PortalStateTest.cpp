// What the portal server keeps in the operator's database: a group notice taken before a restart is
// there after it, and a request that changes nothing writes nothing; the names the tree gives its
// member accounts.
#include "operator/common/OperatorStore.h"
#include "operator/portal/PortalServer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

namespace {

const char kConfig[] = R"({"accounts": [{"account": "alice", "password": "a"}],
  "treeGroups": [{"groupid": "100", "grouprelationid": "r100", "groupname": "Top", "ownerid": "alice",
                  "members": [{"id": "alice", "affiliation": "OWNER", "nick": "A"}]}]})";

mirelpeers::HttpPeerAnswer Post(mirelpeers::PortalServer& portal, const QByteArray& servlet,
                                const QByteArray& body)
{
    mirelpeers::HttpPeerRequest request;
    request.method = "POST";
    request.path = "/Portal/servlet/" + servlet;
    request.target = request.path;
    request.headers.insert("authorization", "Basic " + QByteArray("alice:token").toBase64());
    request.body = body;
    return portal.Handle(request);
}

}  // namespace

TEST(PortalState, AGroupNoticeOutlivesARestartAndAReadWritesNothing)
{
    mireltest::TempFolder tmp;
    const auto check = [](const QString& user, const QString& token) {
        return user == "alice" && token == "token";
    };
    {
        mirelpeers::OperatorStore store;
        QString error;
        ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
        mirelpeers::PortalServer portal(check);
        portal.SetStore(&store);
        portal.Load(QJsonDocument::fromJson(kConfig).object());
        EXPECT_EQ(Post(portal, "getGroupTreeServlet", "<root><account>alice</account></root>").status, 200);
        EXPECT_TRUE(store.Names("portal").isEmpty()) << "a read keeps nothing";
        const mirelpeers::HttpPeerAnswer answer =
            Post(portal, "noticeToGroupsServlet",
                 "<root><account>alice</account><groupids><groupidinfo><groupid>100</groupid>"
                 "<grouprelationid>r100</grouprelationid></groupidinfo></groupids><nickname>A</nickname>"
                 "<notice>明天开会</notice><ifsms>0</ifsms></root>");
        ASSERT_EQ(answer.status, 200) << answer.body.constData();
        ASSERT_EQ(portal.Notices().size(), 1);
    }
    mirelpeers::OperatorStore store;
    QString error;
    ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
    mirelpeers::PortalServer portal(check);
    portal.SetStore(&store);
    portal.Load(QJsonDocument::fromJson(kConfig).object());
    ASSERT_EQ(portal.Notices().size(), 1);
    EXPECT_EQ(portal.Notices()[0].notice, QString::fromUtf8("明天开会"));
    EXPECT_EQ(portal.Notices()[0].groupids, QStringList{"100"});
    EXPECT_EQ(portal.MemberIds("100"), QStringList{"alice"});
}

// The tree names a member account as its address book does at the time of the request: in the
// member pages and as the owner's and administrators' nicks; a member the address book has no name
// for keeps the nick given with it, and a made-up member its own.
TEST(PortalNames, TheTreeNamesMemberAccountsAsTheirAddressBookDoesNow)
{
    const char config[] = R"({"accounts": [{"account": "alice", "password": "a"}, {"account": "bob",
      "password": "b"}], "treeGroups": [{"groupid": "100", "grouprelationid": "r100", "groupname": "Top",
      "ownerid": "alice", "members": [{"id": "alice", "affiliation": "OWNER", "nick": "alice"},
      {"id": "bob", "affiliation": "ADMIN", "nick": "bob"}], "madeUpMembers": 1}]})";
    mirelpeers::PortalServer portal(
        [](const QString& user, const QString& token) { return user == "alice" && token == "token"; });
    QMap<QString, QString> names{{"alice", "Alice"}};
    portal.SetNameSource([&names](const QString& account) { return names.value(account); });
    portal.Load(QJsonDocument::fromJson(config).object());
    const auto nick = [](const QByteArray& body, const QByteArray& id) {
        const int at = body.indexOf("<gpmemid>" + id + "</gpmemid>");
        const QByteArray name = "memberconfig_nick</gpmeminfoitemname><gpmeminfoitemval>";
        const int from = body.indexOf(name, at) + name.size();
        return at < 0 ? QByteArray("(none)") : body.mid(from, body.indexOf('<', from) - from);
    };
    const QByteArray page =
        "<root><account>alice</account><groupinfo><groupid>100</groupid><grouprelationid>r100</"
        "grouprelationid>"
        "</groupinfo><pageid>1</pageid><pagesize>50</pagesize></root>";
    QByteArray body = Post(portal, "getGroupMemberInfoByPageServlet", page).body;
    EXPECT_EQ(nick(body, "alice"), "Alice") << body.constData();
    EXPECT_EQ(nick(body, "bob"), "bob") << body.constData();
    EXPECT_EQ(nick(body, "member1"), "Member 1") << body.constData();

    names.insert("alice", "Alice Z");
    names.insert("bob", "Bob");
    body = Post(portal, "getGroupMemberInfoByPageServlet", page).body;
    EXPECT_EQ(nick(body, "alice"), "Alice Z") << body.constData();
    EXPECT_EQ(nick(body, "bob"), "Bob") << body.constData();
    body = Post(portal, "getGroupTreeServlet", "<root><account>alice</account></root>").body;
    EXPECT_TRUE(body.contains("<ownernick>Alice Z</ownernick>")) << body.constData();
    EXPECT_TRUE(body.contains("<adminnick>Bob</adminnick>")) << body.constData();
}

// What an account keeps of its own on the portal is bounded: each invited number once and the
// last 200, a mail address and a new password digest up to their lengths (one past is refused).
TEST(PortalState, WhatAnAccountKeepsOfItsOwnIsBounded)
{
    mirelpeers::PortalServer portal(
        [](const QString& user, const QString& token) { return user == "alice" && token == "token"; });
    portal.Load(QJsonDocument::fromJson(kConfig).object());
    const auto code = [](const mirelpeers::HttpPeerAnswer& answer) {
        const int from = answer.body.indexOf("<retCode>") + 9;
        return answer.body.mid(from, answer.body.indexOf("</retCode>") - from);
    };
    QByteArray numbers;
    for (int i = 0; i < 250; ++i)
        numbers += "139" + QByteArray::number(10000000 + i) + ",";
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(code(Post(portal, "inviteUserServlet",
                            "<root><account>alice</account><destUser>" + numbers + "</destUser></root>")),
                  "0");
    const QStringList invited = portal.Invited("alice");
    EXPECT_EQ(invited.size(), mirelpeers::PortalServer::kMaxInvited);
    EXPECT_EQ(invited.first(), "13910000050");
    EXPECT_EQ(invited.last(), "13910000249");

    const auto mail = [&](int length) {
        return code(Post(portal, "getBindEmailLinkServlet",
                         "<root><account>alice</account><displayName>A</displayName><emailAddr>" +
                             QByteArray(length - 9, 'm') + "@mail.net</emailAddr></root>"));
    };
    EXPECT_EQ(mail(mirelpeers::PortalServer::kMaxMailText), "0");
    EXPECT_EQ(mail(mirelpeers::PortalServer::kMaxMailText + 1), mirelpeers::PortalServer::kBadRequest);
    EXPECT_EQ(portal.PendingEmail("alice").size(), mirelpeers::PortalServer::kMaxMailText);

    const auto password = [&](const QString& old, int length) {
        return code(Post(portal, "modifyPasswordServlet",
                         "<root><account>alice</account><oldPasswd>" + old.toLatin1() +
                             "</oldPasswd><newPasswd>" + QByteArray(length, 'D') + "</newPasswd></root>"));
    };
    const QString digest = mirelpeers::PortalServer::Digest("a");
    EXPECT_EQ(password(digest, mirelpeers::PortalServer::kMaxDigestText + 1),
              mirelpeers::PortalServer::kBadRequest);
    EXPECT_EQ(password(digest, mirelpeers::PortalServer::kMaxDigestText), "0");
}
