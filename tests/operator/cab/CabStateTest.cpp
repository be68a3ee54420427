// What the address-book server keeps in the operator's database and hands out again after a
// restart (profile, privacy choices, memos, friendships made by requests), the compact profile's
// "N" as the signature, and the friend list that a friend's profile change makes changed for
// everybody who lists him; a change the database refuses is answered as failed and undone; the head
// picture a user takes.
#include "operator/cab/CabServer.h"
#include "operator/common/OperatorStore.h"

#include "tests/common/HugePicture.h"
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
    explicit Cab(const QString& dir, const char* config = kConfig)
    {
        QString error;
        EXPECT_TRUE(store.Open(dir + "/operator.db", &error)) << error.toStdString();
        server.SetStore(&store);
        EXPECT_GE(server.LoadUsers(QJsonDocument::fromJson(config).object(), &SysIdOf), 3);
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

// Credentials name an account by its account name or its system id: a friendship is found by
// either, on either side, and an unknown name finds none.
TEST(CabServerState, AFriendIsFoundByEitherFormOfEachAccount)
{
    mireltest::TempFolder tmp;
    Cab cab(tmp.Path());
    for (const auto& pair : {std::make_pair("alice", "bob"), std::make_pair("81", "bob"),
                             std::make_pair("alice", "82"), std::make_pair("81", "82")})
        EXPECT_TRUE(cab.server.HasFriend(pair.first, pair.second)) << pair.first << " " << pair.second;
    EXPECT_FALSE(cab.server.HasFriend("81", "83"));
    EXPECT_FALSE(cab.server.HasFriend("83", "alice"));
    EXPECT_FALSE(cab.server.HasFriend("81", "99"));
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

// A picture small on disk that names a huge size (16000 x 16000, some 40 KB as a PNG) is refused by
// its header; one kept before that bound, in the database, is dropped at the start by its header
// alone and her picture is the operator's own.
TEST(CabServerState, AHeadPicturePastTheSizeBoundIsRefusedAndNotKeptAcrossAStart)
{
    const QByteArray huge = mireltest::HugeMonoPng(16000);
    ASSERT_FALSE(huge.isEmpty());
    ASSERT_LT(huge.size(), mirelpeers::CabServer::kMaxPhotoBytes);
    const QString upload = QStringLiteral("https://127.0.0.1:1/download?fileid=8.png&key=k");
    mireltest::TempFolder tmp;
    {
        Cab cab(tmp.Path());
        cab.server.SetPhotoSource([&](const QString&, const QString&, const QString& address) {
            return address == upload ? huge : QByteArray();
        });
        const QJsonObject refused =
            cab.Ask("81", "PUT", "/v1/profiles/me",
                    QJsonObject{{"PrivateProfile", QJsonObject{{"PhotoURL", upload}}}}, 400);
        EXPECT_EQ(refused.value("Result").toObject().value("resultDesc").toString(), "no such picture");
        EXPECT_FALSE(cab.store.Get("cab/photo/alice").contains("data"));
        // As an earlier version kept it.
        ASSERT_TRUE(
            cab.store.Put("cab/photo/alice", QJsonObject{{"data", QString::fromLatin1(huge.toBase64())}}));
        QJsonObject state = cab.store.Get("cab/user/alice");
        state.insert("photo", "upload");
        ASSERT_TRUE(cab.store.Put("cab/user/alice", state));
    }
    Cab cab(tmp.Path());
    EXPECT_EQ(cab.Ask("81", "GET", "/v1/profiles/me")
                  .value("PrivateProfile")
                  .toObject()
                  .value("PhotoURL")
                  .toString(),
              "/v1/photos/profiles?PhotoID=81");
    mirelpeers::HttpPeerRequest request;
    request.method = "GET";
    request.target = "/v1/photos/profiles?PhotoID=81";
    request.headers.insert("authorization", "Basic " + QByteArray("82:token").toBase64());
    EXPECT_EQ(cab.server.Handle(request).body, mirelpeers::CabServer::PhotoBytes());
}

namespace {

// Alice with 300 friends made up by the configuration besides bob.
const char kManyFriends[] = R"({"accounts": [
    {"account": "alice", "displayName": "Alice", "friends": ["bob"], "generatedFriends": 300},
    {"account": "bob", "displayName": "Bob", "friends": ["alice"]},
    {"account": "carol", "displayName": "Carol", "friends": []}]})";

QJsonObject NewList(const QString& name, const QString& note = QString())
{
    return QJsonObject{
        {"ContactListWithContactIDs",
         QJsonArray{QJsonObject{{"ContactList", QJsonObject{{"Name", name}, {"Note", note}}}}}}};
}

QJsonObject OneMemo(const QString& sysId, const QString& name, const QJsonArray& phones = QJsonArray())
{
    return QJsonObject{
        {"Friendmemos",
         QJsonArray{QJsonObject{{"UserID", sysId}, {"DisplayName", name}, {"PhoneNums", phones}}}}};
}

}  // namespace

// What one user keeps is bounded: his contact lists, the length of their names and notes, the
// texts and numbers of a memo, the applications he adds; a refused change leaves nothing.
TEST(CabServerBounds, WhatOneUserKeepsIsBounded)
{
    mireltest::TempFolder tmp;
    Cab cab(tmp.Path());
    for (int i = 1; i < mirelpeers::CabServer::kMaxContactLists; ++i)
        cab.Ask("81", "POST", "/v1/contactlists/me", NewList(QString("分组%1").arg(i)), 201);
    const QJsonObject full = cab.Ask("81", "POST", "/v1/contactlists/me", NewList("one more"), 400);
    EXPECT_EQ(full.value("Result").toObject().value("resultCode").toString(),
              mirelpeers::CabServer::kTooManyLists);
    EXPECT_EQ(cab.server.ContactListNames("81").size(), mirelpeers::CabServer::kMaxContactLists);
    // Deleting one makes room again.
    cab.Ask("81", "POST", "/v1/contactlists/me/del/multi", QJsonObject{{"ContactListIDs", QJsonArray{"5"}}});
    cab.Ask("81", "POST", "/v1/contactlists/me", NewList("one more"), 201);

    const QString longText(mirelpeers::CabServer::kMaxListText + 1, QLatin1Char('x'));
    QJsonArray numbers;
    for (int i = 0; i <= mirelpeers::CabServer::kMaxMemoNumbers; ++i)
        numbers.append(QString::number(13800000000LL + i));
    const struct
    {
        const char* name;
        const char* method;
        const char* target;
        QJsonObject body;
    } refused[] = {
        {"a long list name", "POST", "/v1/contactlists/me", NewList(longText)},
        {"a long note", "POST", "/v1/contactlists/me", NewList("n", longText)},
        {"a rename to a long name", "PUT", "/v1/contactlists/me",
         QJsonObject{{"ContactListWithBothIDs",
                      QJsonArray{QJsonObject{{"ContactListID", "0"},
                                             {"ContactList", QJsonObject{{"Name", longText}}}}}}}},
        {"a long memo name", "PUT", "/v1/friendmemos", OneMemo("82", longText)},
        {"too many memo numbers", "PUT", "/v1/friendmemos", OneMemo("82", "Bob", numbers)},
    };
    for (const auto& c : refused)
        cab.Ask("81", c.method, c.target, c.body, 400);
    EXPECT_EQ(cab.server.ContactListNames("81").first(), "我的好友");
    EXPECT_EQ(cab.server.MemoName("81", "82"), "");
    // A refusal in the middle of a request undoes what came before it in the request too.
    QJsonObject two = NewList("first of two");
    QJsonArray elements = two.value("ContactListWithContactIDs").toArray();
    elements.append(NewList(longText).value("ContactListWithContactIDs").toArray().first());
    two.insert("ContactListWithContactIDs", elements);
    cab.Ask("81", "POST", "/v1/contactlists/me", two, 400);
    EXPECT_FALSE(cab.server.ContactListNames("81").contains("first of two"));

    cab.Ask("81", "POST", "/v1/apps/me", QJsonObject{{"AppIDs", QJsonArray{"101", "no-such-app", longText}}});
    const QJsonArray apps = cab.Ask("81", "GET", "/v1/apps/me/get/all").value("AppInfos").toArray();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].toObject().value("ID").toString(), "101");
}

// A change writes what it changes: the user's own small document and the list or memo it touched,
// not every list and memo he has (another list, altered in the database behind the server's back,
// stays as it was altered). What an earlier version kept inside the user's one document is taken,
// and kept apart from the first change on, across restarts.
TEST(CabServerBounds, AChangeWritesWhatItChangesAndKeepsTheRestAcrossRestarts)
{
    mireltest::TempFolder tmp;
    {
        // As an earlier version kept it: the lists and memos inside the user's document.
        Cab cab(tmp.Path(), kManyFriends);
        QJsonArray lists = cab.FriendList("81").value("LMs").toArray();
        ASSERT_EQ(lists.size(), 1);
        QJsonObject state{{"displayName", "Alice Old"},
                          {"nextListId", 3},
                          {"listsVersion", 5},
                          {"memos", QJsonObject{{"82", QJsonObject{{"displayName", "Bobby"}}}}}};
        QJsonArray kept;
        for (const char* id : {"0", "2"}) {
            QJsonArray members;
            for (const QJsonValue& m : lists[0].toObject().value("FriendIDs").toArray())
                if (QByteArray(id) == "0" || m.toString() == "82")
                    members.append(m);
            kept.append(QJsonObject{{"id", id},
                                    {"name", QByteArray(id) == "0" ? "我的好友" : "old list"},
                                    {"note", ""},
                                    {"members", members}});
        }
        state.insert("lists", kept);
        ASSERT_TRUE(cab.store.Put("cab/user/alice", state));
    }
    {
        Cab cab(tmp.Path(), kManyFriends);
        EXPECT_EQ(cab.server.ContactListNames("81"), (QStringList{"我的好友", "old list"}));
        EXPECT_EQ(cab.server.MemoName("81", "82"), "Bobby");
        // Many lists and memos.
        for (int i = 0; i < 40; ++i)
            cab.Ask("81", "POST", "/v1/contactlists/me", NewList(QString("L%1").arg(i)), 201);
        for (int i = 1; i <= 200; ++i)
            cab.Ask("81", "PUT", "/v1/friendmemos",
                    OneMemo(QString("7%1").arg(i, 9, 10, QLatin1Char('0')), "m"));
        // The user's own document holds neither.
        const QByteArray own = QJsonDocument(cab.store.Get("cab/user/alice")).toJson(QJsonDocument::Compact);
        EXPECT_LT(own.size(), 2000) << own.constData();
        // Behind the server's back: list "3" and the memo of the first made-up friend.
        ASSERT_TRUE(cab.store.Put(
            "cab/list/alice/3",
            QJsonObject{{"id", "3"}, {"name", "altered"}, {"note", ""}, {"members", QJsonArray()}}));
        ASSERT_TRUE(cab.store.Put("cab/memo/alice/7000000001", QJsonObject{{"displayName", "altered"}}));
        // A rename of list "2" and a memo of bob's.
        cab.Ask("81", "PUT", "/v1/contactlists/me",
                QJsonObject{{"ContactListWithBothIDs",
                             QJsonArray{QJsonObject{{"ContactListID", "2"},
                                                    {"ContactList", QJsonObject{{"Name", "renamed"}}}}}}});
        cab.Ask("81", "PUT", "/v1/friendmemos", OneMemo("82", "Bob B"));
    }
    Cab cab(tmp.Path(), kManyFriends);
    const QStringList names = cab.server.ContactListNames("81");
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"我的好友", "renamed", "altered", "L1"}));
    EXPECT_EQ(names.last(), "L39");
    EXPECT_EQ(cab.server.ContactListMembers("81", "2"), QStringList{"82"});
    EXPECT_EQ(cab.server.ContactListMembers("81", "0").size(), 301);
    EXPECT_EQ(cab.server.MemoName("81", "82"), "Bob B");
    EXPECT_EQ(cab.server.MemoName("81", "7000000001"), "altered");
    EXPECT_EQ(cab.server.MemoName("81", "7000000200"), "m");
    EXPECT_EQ(cab.Ask("81", "GET", "/v1/profiles/me")
                  .value("PrivateProfile")
                  .toObject()
                  .value("DisplayName")
                  .toString(),
              "Alice Old");
}
