// What the portal lets an account do with the enterprise groups: a notice only from a group's owner
// or an administrator, of bounded size, kept as bounded rows of its own; a join as the group's
// policy says, an application where the group takes members by application only.
#include "operator/common/OperatorStore.h"
#include "operator/portal/PortalServer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using mirelpeers::PortalServer;

namespace portalrights {

// alice owns both groups, dave administers "dev", bob is a plain member, carol in none; "test"
// takes members by application only.
const char kConfig[] = R"({"accounts": [{"account": "alice", "password": "a"}, {"account": "bob",
  "password": "b"}, {"account": "carol", "password": "c"}, {"account": "dave", "password": "d"}],
  "treeGroups": [
   {"groupid": "dev", "grouprelationid": "r1", "groupname": "Development", "ownerid": "alice",
    "members": [{"id": "alice", "affiliation": "OWNER"}, {"id": "bob", "affiliation": "MEMBER"},
                {"id": "dave", "affiliation": "ADMIN"}]},
   {"groupid": "test", "grouprelationid": "r2", "groupname": "Test", "ownerid": "alice",
    "ifmsisdnset": "0000", "members": [{"id": "alice", "affiliation": "OWNER"}]}]})";

struct Portal
{
    explicit Portal(mirelpeers::OperatorStore* store = nullptr)
        : server([](const QString& user, const QString& token) { return token == "t-" + user; })
    {
        server.SetStore(store);
        server.Load(QJsonDocument::fromJson(kConfig).object());
        server.SetNoticeObserver([this](const QString& group, const QString& account, const QString&) {
            delivered << group + ":" + account;
        });
        server.SetJoinObserver([this](const QString& group, const QString& account, const QString&) {
            joined << group + ":" + account;
        });
        server.SetApplyObserver([this](const QString& group, const PortalServer::Application& a) {
            applied << group + ":" + a.account + ":" + a.reason;
        });
    }
    // The answer's return code (the HTTP status when it is no 200).
    QByteArray Post(const QByteArray& user, const QByteArray& servlet, const QByteArray& body)
    {
        mirelpeers::HttpPeerRequest request;
        request.method = "POST";
        request.path = "/Portal/servlet/" + servlet;
        request.target = request.path;
        request.headers.insert("authorization", "Basic " + QByteArray(user + ":t-" + user).toBase64());
        request.body = body;
        const mirelpeers::HttpPeerAnswer answer = server.Handle(request);
        if (answer.status != 200)
            return QByteArray::number(answer.status);
        const int from = answer.body.indexOf("<retcode>") + 9;
        return answer.body.mid(from, answer.body.indexOf("</retcode>") - from);
    }
    QByteArray Notice(const QByteArray& user, const QList<QByteArray>& groups,
                      const QByteArray& text = "hello", const QByteArray& nick = "N")
    {
        QByteArray ids;
        for (const QByteArray& g : groups)
            ids += "<groupidinfo><groupid>" + g + "</groupid><grouprelationid>" + (g == "dev" ? "r1" : "r2") +
                   "</grouprelationid></groupidinfo>";
        return Post(user, "noticeToGroupsServlet",
                    "<root><account>" + user + "</account><groupids>" + ids + "</groupids><nickname>" + nick +
                        "</nickname><notice>" + text + "</notice><ifsms>0</ifsms></root>");
    }
    QByteArray Join(const QByteArray& user, const QByteArray& group)
    {
        return Post(user, "joinToGroupServlet",
                    "<root><account>" + user + "</account><groupinfo><groupid>" + group +
                        "</groupid><grouprelationid>" + (group == "dev" ? "r1" : "r2") +
                        "</grouprelationid></groupinfo><firstnickname>" + user +
                        "</firstnickname><joinreason>let me in</joinreason></root>");
    }

    PortalServer server;
    QStringList delivered;
    QStringList joined;
    QStringList applied;
};

}  // namespace portalrights

using portalrights::Portal;

TEST(PortalGroupRights, ANoticeIsTakenOnlyFromTheOwnerOrAnAdministratorOfEachGroup)
{
    Portal p;
    struct Case
    {
        QByteArray user;
        QList<QByteArray> groups;
        const char* code;
    };
    const Case cases[] = {
        {"alice", {"dev", "test"}, "0"},                             // the owner of both
        {"dave", {"dev"}, "0"},                                      // an administrator
        {"bob", {"dev"}, PortalServer::kNoticeNotAllowed},           // a plain member
        {"carol", {"dev"}, PortalServer::kNoticeNotAllowed},         // no member
        {"dave", {"dev", "test"}, PortalServer::kNoticeNotAllowed},  // one group he does not run
        {"alice", {}, PortalServer::kNoticeNoGroup},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.Notice(c.user, c.groups), c.code) << c.user.constData() << " " << c.groups.size();
    EXPECT_EQ(p.delivered, (QStringList{"dev:alice", "test:alice", "dev:dave"}));
    EXPECT_EQ(p.server.Notices().size(), 2);
}

TEST(PortalGroupRights, AJoinFollowsTheGroupsPolicyAndAnApplicationWaits)
{
    mireltest::TempFolder tmp;
    QString error;
    {
        mirelpeers::OperatorStore store;
        ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
        Portal p(&store);
        EXPECT_EQ(p.Join("carol", "dev"), "0");
        EXPECT_EQ(p.Join("carol", "test"), "0");
        EXPECT_EQ(p.Join("carol", "test"), "0");  // asking again leaves one application
        EXPECT_EQ(p.joined, QStringList{"dev:carol"});
        EXPECT_EQ(p.applied, (QStringList{"test:carol:let me in", "test:carol:let me in"}));
        EXPECT_TRUE(p.server.MemberIds("dev").contains("carol"));
        EXPECT_FALSE(p.server.MemberIds("test").contains("carol"));
        // Not being a member, carol learns nothing of the group by a notice of hers.
        EXPECT_EQ(p.Notice("carol", {"test"}), PortalServer::kNoticeNotAllowed);
    }
    mirelpeers::OperatorStore store;
    ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
    Portal p(&store);
    const QList<PortalServer::Application> waiting = p.server.Applications("test");
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].account, "carol");
    EXPECT_EQ(waiting[0].reason, "let me in");
    EXPECT_FALSE(p.server.MemberIds("test").contains("carol"));
    EXPECT_TRUE(p.server.MemberIds("dev").contains("carol"));
    // Accepted at the group server, the application makes a member of the tree, kept at once.
    EXPECT_TRUE(p.server.AddTreeMember("test", "carol", "C"));
    EXPECT_FALSE(p.server.AddTreeMember("test", "carol", "C"));
    EXPECT_TRUE(p.server.Applications("test").isEmpty());
    Portal after(&store);
    EXPECT_TRUE(after.server.MemberIds("test").contains("carol"));
    EXPECT_TRUE(after.server.Applications("test").isEmpty());
}

TEST(PortalGroupRights, NoticesAreBoundedAndKeptAsTheirOwnTrimmedRows)
{
    mireltest::TempFolder tmp;
    QString error;
    {
        // An earlier data folder kept its notices in the one "portal" document.
        mirelpeers::OperatorStore store;
        ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
        ASSERT_TRUE(store.Put("portal", QJsonDocument::fromJson(R"({"notices": [
            {"account": "alice", "groupids": ["dev"], "nickname": "A", "notice": "old one", "ifsms": "0"}]})")
                                            .object()));
    }
    mirelpeers::OperatorStore store;
    ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
    {
        Portal p(&store);
        ASSERT_EQ(p.server.Notices().size(), 1);
        EXPECT_EQ(p.server.Notices()[0].notice, "old one");
        EXPECT_FALSE(store.Get("portal").contains("notices"));
        EXPECT_EQ(store.Names("portal/notice/").size(), 1);

        // At the bounds a notice is taken; one past any of them refuses it.
        EXPECT_EQ(p.Notice("alice", {"dev"}, QByteArray(PortalServer::kMaxNoticeText, 'x'),
                           QByteArray(PortalServer::kMaxNoticeName, 'n')),
                  "0");
        EXPECT_EQ(p.Notice("alice", {"dev"}, QByteArray(PortalServer::kMaxNoticeText + 1, 'x')),
                  PortalServer::kNoticeFailed);
        EXPECT_EQ(p.Notice("alice", {"dev"}, "x", QByteArray(PortalServer::kMaxNoticeName + 1, 'n')),
                  PortalServer::kNoticeFailed);
        QList<QByteArray> many;
        for (int i = 0; i <= PortalServer::kMaxNoticeGroups; ++i)
            many << "dev";
        EXPECT_EQ(p.Notice("alice", many), PortalServer::kNoticeFailed);
        EXPECT_EQ(p.delivered.size(), 1);

        // Past so many the oldest go, row and all; the document holds none of them.
        for (int i = 0; i < PortalServer::kMaxNotices; ++i)
            ASSERT_EQ(p.Notice("alice", {"dev"}, "n" + QByteArray::number(i)), "0");
        EXPECT_EQ(p.server.Notices().size(), PortalServer::kMaxNotices);
        EXPECT_EQ(store.Names("portal/notice/").size(), PortalServer::kMaxNotices);
        EXPECT_EQ(p.server.Notices().first().notice, "n0");
        EXPECT_LT(QJsonDocument(store.Get("portal")).toJson().size(), 4096);
    }
    Portal again(&store);
    ASSERT_EQ(again.server.Notices().size(), PortalServer::kMaxNotices);
    EXPECT_EQ(again.server.Notices().first().notice, "n0");
    EXPECT_EQ(again.server.Notices().last().notice, "n" + QString::number(PortalServer::kMaxNotices - 1));
    EXPECT_EQ(again.Notice("alice", {"dev"}, "next"), "0");
    EXPECT_EQ(again.server.Notices().last().notice, "next");
    EXPECT_EQ(store.Names("portal/notice/").size(), PortalServer::kMaxNotices);
}
