// What the address-book server keeps and refuses where a slip would keep the wrong thing: a picture
// within the bound on one side and past it on the other is refused; a request refused part-way keeps
// nothing of what it did before, in memory or later in the database; a deleted contact list leaves
// no document behind; only the applications offered are kept.
#include "operator/cab/CabServer.h"
#include "operator/common/OperatorStore.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>

namespace {

const char kKeepsConfig[] = R"({"accounts": [
    {"account": "alice", "displayName": "Alice", "friends": ["bob"]},
    {"account": "bob", "displayName": "Bob", "friends": ["alice"]},
    {"account": "carol", "displayName": "Carol", "friends": []}]})";

QString KeepsSysIdOf(const QString& account)
{
    return account == "alice" ? "81" : account == "bob" ? "82" : account == "carol" ? "83" : QString();
}

struct KeepsCab
{
    explicit KeepsCab(const QString& dir)
    {
        QString error;
        EXPECT_TRUE(store.Open(dir + "/operator.db", &error)) << error.toStdString();
        server.SetStore(&store);
        EXPECT_GE(server.LoadUsers(QJsonDocument::fromJson(kKeepsConfig).object(), &KeepsSysIdOf), 3);
    }
    QJsonObject Ask(const QByteArray& method, const QByteArray& target, const QJsonObject& body,
                    int status = 200)
    {
        mirelpeers::HttpPeerRequest request;
        request.method = method;
        request.target = target;
        request.headers.insert("authorization", "Basic " + QByteArray("81:token").toBase64());
        request.body = QJsonDocument(body).toJson();
        const mirelpeers::HttpPeerAnswer answer = server.Handle(request);
        EXPECT_EQ(answer.status, status) << target.constData() << " " << answer.body.constData();
        return QJsonDocument::fromJson(answer.body).object();
    }

    mirelpeers::OperatorStore store;
    mirelpeers::CabServer server{[](const QString&, const QString& token) { return token == "token"; }};
};

QByteArray KeepsMonoPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(CabServerKeeps, APictureIsBoundOnEachSide)
{
    const int side = mirelpeers::CabServer::kMaxPhotoSide;
    const struct
    {
        int width, height, status;
    } cases[] = {
        {16, side, 200}, {side, 16, 200}, {16, side + 1, 400}, {side + 1, 16, 400}, {16, 20000, 400},
    };
    for (const auto& c : cases) {
        mireltest::TempFolder tmp;
        KeepsCab cab(tmp.Path());
        const QByteArray picture = KeepsMonoPng(c.width, c.height);
        const QString upload = QStringLiteral("https://127.0.0.1:1/download?fileid=8.png&key=k");
        cab.server.SetPhotoSource([&](const QString&, const QString&, const QString& address) {
            return address == upload ? picture : QByteArray();
        });
        cab.Ask("PUT", "/v1/profiles/me", QJsonObject{{"PrivateProfile", QJsonObject{{"PhotoURL", upload}}}},
                c.status);
        EXPECT_EQ(cab.store.Get("cab/photo/alice").contains("data"), c.status == 200)
            << c.width << "x" << c.height;
    }
}

TEST(CabServerKeeps, ARequestRefusedPartWayKeepsNothingOfIt)
{
    mireltest::TempFolder tmp;
    {
        KeepsCab cab(tmp.Path());
        // The memo for bob is fine, the one for carol (no friend) refuses the request.
        const QJsonObject memos{
            {"Friendmemos", QJsonArray{QJsonObject{{"UserID", "82"}, {"DisplayName", "Bobby"}},
                                       QJsonObject{{"UserID", "83"}, {"DisplayName", "Carrie"}}}}};
        cab.Ask("PUT", "/v1/friendmemos", memos, 404);
        EXPECT_EQ(cab.server.MemoName("81", "82"), "");
        // A rename of the default list, then one of a list she does not have.
        const QJsonObject renames{
            {"ContactListWithBothIDs",
             QJsonArray{
                 QJsonObject{{"ContactListID", "0"}, {"ContactList", QJsonObject{{"Name", "Renamed"}}}},
                 QJsonObject{{"ContactListID", "77"}, {"ContactList", QJsonObject{{"Name", "X"}}}}}}};
        cab.Ask("PUT", "/v1/contactlists/me", renames, 404);
        EXPECT_FALSE(cab.server.ContactListNames("81").contains("Renamed"));
        // A change that is kept afterwards writes none of it either.
        cab.Ask("POST", "/v1/apps/me", QJsonObject{{"AppIDs", QJsonArray{"101"}}});
    }
    KeepsCab cab(tmp.Path());
    EXPECT_EQ(cab.server.MemoName("81", "82"), "");
    EXPECT_FALSE(cab.server.ContactListNames("81").contains("Renamed"));
}

TEST(CabServerKeeps, ADeletedListLeavesNoDocumentAndOnlyOfferedApplicationsAreKept)
{
    mireltest::TempFolder tmp;
    {
        KeepsCab cab(tmp.Path());
        const QJsonObject made = cab.Ask(
            "POST", "/v1/contactlists/me",
            QJsonObject{{"ContactListWithContactIDs",
                         QJsonArray{QJsonObject{{"ContactList", QJsonObject{{"Name", "Gone soon"}}}}}}},
            201);
        const QString id = made.value("ContactListIDs").toArray().first().toString();
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(cab.store.Names("cab/list/alice/").contains("cab/list/alice/" + id));
        cab.Ask("POST", "/v1/contactlists/me/del/multi", QJsonObject{{"ContactListIDs", QJsonArray{id}}});
        EXPECT_FALSE(cab.store.Names("cab/list/alice/").contains("cab/list/alice/" + id));

        cab.Ask("POST", "/v1/apps/me", QJsonObject{{"AppIDs", QJsonArray{"101", "no-such-app"}}});
        EXPECT_EQ(cab.store.Get("cab/user/alice").value("apps").toArray(), QJsonArray{"101"});
    }
    KeepsCab cab(tmp.Path());
    EXPECT_FALSE(cab.server.ContactListNames("81").contains("Gone soon"));
}
