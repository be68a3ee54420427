// What the address-book server keeps in the operator's database and hands out again after a
// restart (profile, privacy choices, memos, friendships made by requests), the compact profile's
// "N" as the signature, and the friend list that a friend's profile change makes changed for
// everybody who lists him; a change the database refuses is answered as failed and undone; the head
// picture a user takes.
#include "operator/cab/CabServer.h"
#include "operator/common/OperatorStore.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>

namespace {

const char kConfig[] = R"({"accounts": [
    {"account": "alice", "displayName": "Alice", "friends": ["bob"]},
    {"account": "bob", "displayName": "Bob", "friends": ["alice"]},
    {"account": "carol", "displayName": "Carol", "friends": []}]})";

QString SysIdOf(const QString& account)
{
    return account == "alice" ? "81" : account == "bob" ? "82" : account == "carol" ? "83" : QString();
}

// An address-book server over the database in the folder, loaded with kConfig.
struct Cab
{
    explicit Cab(const QString& dir)
    {
        QString error;
        EXPECT_TRUE(store.Open(dir + "/operator.db", &error)) << error.toStdString();
        server.SetStore(&store);
        EXPECT_EQ(server.LoadUsers(QJsonDocument::fromJson(kConfig).object(), &SysIdOf), 3);
    }

    QJsonObject Ask(const QString& sysId, const QByteArray& method, const QByteArray& target,
                    const QJsonObject& body = QJsonObject(), int status = 200)
    {
        mirelpeers::HttpPeerRequest request;
        request.method = method;
        request.target = target;
        request.headers.insert("authorization", "Basic " + (sysId + ":token").toUtf8().toBase64());
        if (!body.isEmpty())
            request.body = QJsonDocument(body).toJson();
        const mirelpeers::HttpPeerAnswer answer = server.Handle(request);
        EXPECT_EQ(answer.status, status) << target.constData() << " " << answer.body.constData();
        return QJsonDocument::fromJson(answer.body).object();
    }
    QJsonObject FriendList(const QString& sysId, const QByteArray& held = QByteArray())
    {
        return Ask(sysId, "GET", "/v1/profiles/all/friends/v2?" + held + "WithBLK=1");
    }
    // The compact profile of the friend in the user's friend list.
    QJsonObject FriendProfile(const QString& sysId, const QString& friendSysId)
    {
        for (const QJsonValue& v : FriendList(sysId).value("FPs").toArray())
            if (v.toObject().value("ID").toString() == friendSysId)
                return v.toObject();
        return QJsonObject();
    }

    mirelpeers::OperatorStore store;
    mirelpeers::CabServer server{[](const QString&, const QString& token) { return token == "token"; }};
};

QByteArray HeldStamps(const QJsonObject& list)
{
    return "T=" + list.value("T").toString().toUtf8() + "&LV=" + list.value("LV").toString().toUtf8() + "&";
}

}  // namespace

TEST(CabServerState, WhatUsersChangedComesBackAfterARestart)
{
    mireltest::TempFolder tmp;
    {
        Cab cab(tmp.Path());
        cab.Ask("81", "PUT", "/v1/profiles/me",
                QJsonObject{{"PrivateProfile", QJsonObject{{"DisplayName", "Alice Z"}, {"Notes", "晴天"}}},
                            {"FriendPrivacy", 2},
                            {"AutoConfirmFriend", 1}});
        cab.Ask("81", "PUT", "/v1/friendmemos",
                QJsonObject{{"Friendmemos",
                             QJsonArray{QJsonObject{{"UserID", "82"}, {"DisplayName", "Bobby鲍勃"}}}}});
        // A request and its acceptance, as the XMPP server reports them.
        cab.server.RecordSubscription("alice", "carol", "subscribe");
        cab.server.RecordSubscription("carol", "alice", "subscribed");
        // A change that is refused keeps nothing.
        cab.Ask("81", "PUT", "/v1/friendmemos",
                QJsonObject{{"Friendmemos", QJsonArray{QJsonObject{{"UserID", "99"}, {"DisplayName", "x"}}}}},
                404);
    }
    Cab cab(tmp.Path());
    const QJsonObject own = cab.Ask("81", "GET", "/v1/profiles/me");
    EXPECT_EQ(own.value("PrivateProfile").toObject().value("DisplayName").toString(), "Alice Z");
    EXPECT_EQ(own.value("PrivateProfile").toObject().value("Notes").toString(), "晴天");
    EXPECT_EQ(own.value("FriendPrivacy").toInt(), 2);
    EXPECT_EQ(own.value("AutoConfirmFriend").toInt(), 1);
    EXPECT_EQ(cab.server.MemoName("81", "82"), "Bobby鲍勃");
    EXPECT_TRUE(cab.server.HasFriend("alice", "carol"));
    EXPECT_TRUE(cab.server.HasFriend("carol", "alice"));
    EXPECT_TRUE(cab.server.HasFriend("alice", "bob"));
    // Others see the choices and the signature in the profiles they get.
    const QJsonObject seen = cab.FriendProfile("82", "81");
    EXPECT_EQ(seen.value("DN").toString(), "Alice Z");
    EXPECT_EQ(seen.value("N").toString(), "晴天");
    EXPECT_EQ(seen.value("FP").toInt(), 2);
    EXPECT_EQ(seen.value("ACF").toInt(), 1);
    const QJsonObject full = cab.Ask("82", "GET", "/v1/profiles/alice").value("PublicProfile").toObject();
    EXPECT_EQ(full.value("FriendPrivacy").toInt(), 2);
    EXPECT_EQ(full.value("AutoConfirmFriend").toInt(), 1);
    EXPECT_EQ(cab.FriendProfile("81", "82").value("M").toObject().value("DN").toString(), "Bobby鲍勃");
}

TEST(CabServerState, AFriendsProfileChangeMakesTheListChangedForThoseWhoListHim)
{
    mireltest::TempFolder tmp;
    Cab cab(tmp.Path());
    const QJsonObject bobFirst = cab.FriendList("82");
    const QJsonObject carolFirst = cab.FriendList("83");
    ASSERT_FALSE(cab.FriendList("82", HeldStamps(bobFirst)).contains("FPs"));

    cab.Ask("81", "PUT", "/v1/profiles/me",
            QJsonObject{{"PrivateProfile", QJsonObject{{"DisplayName", "Alice Z"}, {"Notes", "new"}}}});
    // Bob lists alice: his held stamps are out of date and the answer brings her new profile.
    const QJsonObject bob = cab.FriendList("82", HeldStamps(bobFirst));
    ASSERT_EQ(bob.value("FPs").toArray().size(), 1);
    EXPECT_EQ(bob.value("FPs").toArray()[0].toObject().value("DN").toString(), "Alice Z");
    EXPECT_EQ(bob.value("FPs").toArray()[0].toObject().value("N").toString(), "new");
    EXPECT_NE(bob.value("T").toString(), bobFirst.value("T").toString());
    // And with the new stamps it is unchanged again; carol, who does not list alice, stays unchanged.
    EXPECT_FALSE(cab.FriendList("82", HeldStamps(bob)).contains("FPs"));
    EXPECT_FALSE(cab.FriendList("83", HeldStamps(carolFirst)).contains("LMs"));
    // A remark the user sets is part of his list too.
    cab.Ask("82", "PUT", "/v1/friendmemos",
            QJsonObject{{"Friendmemos", QJsonArray{QJsonObject{{"UserID", "81"}, {"DisplayName", "A"}}}}});
    EXPECT_TRUE(cab.FriendList("82", HeldStamps(bob)).contains("FPs"));
}

// An approval makes friends only as the answer to the other's waiting request: one nobody asked
// for changes no list, nor the list's stamps.
TEST(CabServerState, AnApprovalNobodyAskedForChangesNothing)
{
    mireltest::TempFolder tmp;
    Cab cab(tmp.Path());
    const QByteArray held = HeldStamps(cab.FriendList("83"));
    cab.server.RecordSubscription("bob", "carol", "subscribed");
    EXPECT_FALSE(cab.server.HasFriend("carol", "bob"));
    EXPECT_FALSE(cab.server.HasFriend("bob", "carol"));
    EXPECT_EQ(HeldStamps(cab.FriendList("83")), held);

    cab.server.RecordSubscription("bob", "carol", "subscribe");
    EXPECT_TRUE(cab.server.HasRequest("bob", "carol"));
    EXPECT_FALSE(cab.server.HasRequest("carol", "bob"));
    // Bob approving his own request does not answer it either.
    cab.server.RecordSubscription("bob", "carol", "subscribed");
    EXPECT_FALSE(cab.server.HasFriend("carol", "bob"));
    cab.server.RecordSubscription("carol", "bob", "subscribed");
    EXPECT_TRUE(cab.server.HasFriend("carol", "bob"));
    EXPECT_TRUE(cab.server.HasFriend("bob", "carol"));
    EXPECT_FALSE(cab.server.HasRequest("bob", "carol"));
}

TEST(CabServerState, AChangeTheDatabaseRefusesIsAnsweredAsFailedAndUndoneInMemory)
{
    mireltest::TempFolder tmp;
    Cab cab(tmp.Path());
    cab.server.RecordSubscription("alice", "carol", "subscribe");
    // Another connection holds the database's write lock: every change of the server is refused.
    mirelpeers::OperatorStore locker;
    QString error;
    ASSERT_TRUE(locker.Open(tmp.Path() + "/operator.db", &error)) << error.toStdString();
    ASSERT_TRUE(locker.BeginBatch());
    ASSERT_TRUE(locker.Put("lock", QJsonObject{{"held", true}}));

    cab.Ask("81", "PUT", "/v1/friendmemos",
            QJsonObject{{"Friendmemos", QJsonArray{QJsonObject{{"UserID", "82"}, {"DisplayName", "Bobby"}}}}},
            500);
    EXPECT_EQ(cab.server.MemoName("81", "82"), "");
    // Carol's yes to alice's request: not kept, and the request still waits for it.
    cab.server.RecordSubscription("carol", "alice", "subscribed");
    EXPECT_FALSE(cab.server.HasFriend("alice", "carol"));
    EXPECT_FALSE(cab.server.HasFriend("carol", "alice"));
    ASSERT_TRUE(locker.CommitBatch());

    cab.server.RecordSubscription("carol", "alice", "subscribed");
    EXPECT_TRUE(cab.server.HasFriend("alice", "carol"));
}

namespace {

QByteArray PictureBytes(const QColor& colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// A head picture alice takes in her profile (a built-in portrait, or a picture she uploaded) is
// what her own profile, her friends' lists and profiles and the photo address give, after a
// restart too; her friends' lists count it as a change; a picture that is not her own upload is
// refused and changes nothing.
TEST(CabServerState, AHeadPictureTakenInTheProfileIsWhatEveryoneGetsAfterARestartToo)
{
    mireltest::TempFolder tmp;
    const QByteArray green = PictureBytes(Qt::green);
    const QString upload = QStringLiteral("https://127.0.0.1:1/download?fileid=7.png&key=k");
    QStringList told;
    const auto install = [&](Cab& cab) {
        cab.server.SetPhotoSource([&](const QString& account, const QString& sysId, const QString& address) {
            // Only alice uploaded anything: her green picture, and a file that is no picture.
            if (account != "alice" || sysId != "81")
                return QByteArray();
            return address == upload          ? green
                   : address.endsWith("text") ? QByteArray("not a picture")
                                              : QByteArray();
        });
        cab.server.SetPhotoObserver([&](const QString& account) { told << account; });
    };
    const auto own = [](Cab& cab) {
        return cab.Ask("81", "GET", "/v1/profiles/me")
            .value("PrivateProfile")
            .toObject()
            .value("PhotoURL")
            .toString();
    };
    const auto change = [](Cab& cab, const QString& url, int status = 200) {
        return cab.Ask("81", "PUT", "/v1/profiles/me",
                       QJsonObject{{"PrivateProfile", QJsonObject{{"PhotoURL", url}}}}, status);
    };
    QString uploadedPath;
    {
        Cab cab(tmp.Path());
        install(cab);
        const QString first = own(cab);
        const QJsonObject heldList = cab.FriendList("82");
        EXPECT_EQ(change(cab, "PortraitID_3").value("PhotoURL").toString(), "PortraitID_3");
        EXPECT_EQ(told, QStringList{"alice"});
        EXPECT_EQ(own(cab), "PortraitID_3");
        const QJsonObject list = cab.FriendList("82", HeldStamps(heldList));
        ASSERT_EQ(list.value("FPs").toArray().size(), 1);
        EXPECT_EQ(list.value("FPs").toArray()[0].toObject().value("PU").toString(), "PortraitID_3");

        // Her upload: a photo address of her own, which serves the picture.
        uploadedPath = change(cab, upload).value("PhotoURL").toString();
        EXPECT_TRUE(uploadedPath.startsWith("/v1/photos/profiles?PhotoID=81")) << uploadedPath.toStdString();
        EXPECT_NE(uploadedPath, first);
        EXPECT_EQ(told, (QStringList{"alice", "alice"}));
        // Refused: an address that is no upload of hers, a file that is no picture, a portrait name
        // that is not one; her picture stays.
        for (const QString& refused : {QStringLiteral("http://elsewhere/x.png"), upload + "text",
                                       QStringLiteral("PortraitID_../../x")})
            change(cab, refused, 400);
        EXPECT_EQ(told.size(), 2);
        EXPECT_EQ(own(cab), uploadedPath);
    }
    Cab cab(tmp.Path());
    EXPECT_EQ(own(cab), uploadedPath);
    EXPECT_EQ(cab.FriendProfile("82", "81").value("PU").toString(), uploadedPath);
    EXPECT_EQ(cab.Ask("82", "GET", "/v1/profiles/alice")
                  .value("PublicProfile")
                  .toObject()
                  .value("PhotoURL")
                  .toString(),
              uploadedPath);
    mirelpeers::HttpPeerRequest request;
    request.method = "GET";
    request.target = uploadedPath.toUtf8();
    request.headers.insert("authorization", "Basic " + QByteArray("82:token").toBase64());
    const mirelpeers::HttpPeerAnswer photo = cab.server.Handle(request);
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(photo.body, green);
    EXPECT_EQ(photo.contentType, "image/png");
    // Bob, who chose none, still has the operator's picture.
    request.target = "/v1/photos/profiles?PhotoID=82";
    EXPECT_EQ(cab.server.Handle(request).body, mirelpeers::CabServer::PhotoBytes());
    QString name, picture, signature;
    ASSERT_TRUE(cab.server.PersonOf("alice", &name, &picture, &signature));
    EXPECT_EQ(name, "Alice");
    EXPECT_EQ(picture, uploadedPath);
    EXPECT_FALSE(cab.server.PersonOf("nobody", &name, &picture, &signature));
}
