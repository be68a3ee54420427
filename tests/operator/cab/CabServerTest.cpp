// The address-book server: the large friend lists (made-up friends and the friends spread over
// many contact lists, as the friend list answer gives them), the search and the own profile.
#include "operator/cab/CabServer.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace {

// Sends the friend list request as the given user through Handle, without a network, and gives
// back the parsed body. A status other than 200 is reported but does not stop the caller. The held
// text is put straight before "WithBLK=1", so it must be empty or end in "&": "T=5&LV=1&" makes
// "?T=5&LV=1&WithBLK=1".
QJsonObject FriendList(mirelpeers::CabServer& cab, const QString& sysId,
                       const QByteArray& held = QByteArray())
{
    mirelpeers::HttpPeerRequest request;
    request.method = "GET";
    request.target = "/v1/profiles/all/friends/v2?" + held + "WithBLK=1";
    // The pair is joined before it is encoded: user 81 sends the Base64 form of "81:token". The
    // token half is what the callback given to the server's constructor judges.
    request.headers.insert("authorization", "Basic " + (sysId + ":token").toUtf8().toBase64());
    const mirelpeers::HttpPeerAnswer answer = cab.Handle(request);
    EXPECT_EQ(answer.status, 200);
    return QJsonDocument::fromJson(answer.body).object();
}

TEST(CabServerManyFriends, GeneratedFriendsAreSpreadOverTheSectionsInTurn)
{
    mirelpeers::CabServer cab([](const QString&, const QString& token) { return token == "token"; });
    const QJsonObject config = QJsonDocument::fromJson(R"({"accounts": [
        {"account": "alice", "generatedFriends": 250, "friendSections": 10},
        {"account": "bob"}]})")
                                   .object();
    // The count takes in the made-up friends: alice, bob and 250 more are 252. The lambda answers
    // "82" for every name but alice, so the 251 distinct members checked below also show that
    // made-up friends do not get their ids from it.
    ASSERT_EQ(cab.LoadUsers(config, [](const QString& a) { return a == "alice" ? "81" : "82"; }), 252);

    const QJsonObject alice = FriendList(cab, "81");
    const QJsonArray lists = alice.value("LMs").toArray();
    ASSERT_EQ(lists.size(), 10);
    QSet<QString> members;
    for (int i = 0; i < lists.size(); ++i) {
        const QJsonObject list = lists[i].toObject();
        // List ids are strings counted from 0, and list 0 is the default one, with a name of its
        // own instead of a number.
        EXPECT_EQ(list.value("ContactListID").toString(), QString::number(i));
        EXPECT_EQ(list.value("ContactList").toObject().value("Name").toString(),
                  i == 0 ? QStringLiteral("我的好友") : QStringLiteral("分组 %1").arg(i));
        // Bob and the 250 made-up friends, one list after the other: 26 in the first, 25 in the rest.
        EXPECT_EQ(list.value("FriendIDs").toArray().size(), i == 0 ? 26 : 25) << i;
        for (const QJsonValue& id : list.value("FriendIDs").toArray())
            members.insert(id.toString());
    }
    // The sizes add up to 26 + 9 * 25 = 251. A set of the same size therefore proves that no
    // friend sits in two lists.
    EXPECT_EQ(members.size(), 251);
    EXPECT_TRUE(members.contains("82"));

    // One profile per friend, every made-up one with an account and a name of its own.
    const QJsonArray profiles = alice.value("FPs").toArray();
    ASSERT_EQ(profiles.size(), 251);
    QSet<QString> accounts, names;
    for (const QJsonValue& p : profiles) {
        accounts.insert(p.toObject().value("A").toString());
        names.insert(p.toObject().value("DN").toString());
    }
    // Sets drop duplicates, so 251 entries from 251 profiles mean that no account or name is used
    // twice. The made-up accounts are numbered from 1 and padded to four digits.
    EXPECT_EQ(accounts.size(), 251);
    EXPECT_EQ(names.size(), 251);
    EXPECT_TRUE(accounts.contains("alice-friend0001") && accounts.contains("alice-friend0250"));

    // Bob's list is untouched.
    const QJsonArray bobs = FriendList(cab, "82").value("LMs").toArray();
    // Bob has neither made-up friends nor sections in the configuration, so he has one list with
    // alice alone in it: her 250 friends are not his, and her ten sections do not split his list.
    ASSERT_EQ(bobs.size(), 1);
    EXPECT_EQ(bobs[0].toObject().value("FriendIDs").toArray(), QJsonArray{"81"});
}

TEST(CabServerManyFriends, CountsOutsideTheBoundsAreHeldToThem)
{
    mirelpeers::CabServer cab([](const QString&, const QString&) { return true; });
    const QJsonObject config = QJsonDocument::fromJson(R"({"accounts": [
        {"account": "alice", "generatedFriends": -5, "friendSections": 0}]})")
                                   .object();
    // A count of -5 is taken as no made-up friends, so alice is the only user loaded. Zero
    // sections still leave one list, which is empty because there is nobody to put in it.
    ASSERT_EQ(cab.LoadUsers(config, [](const QString&) { return QStringLiteral("81"); }), 1);
    const QJsonArray lists = FriendList(cab, "81").value("LMs").toArray();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].toObject().value("FriendIDs").toArray().isEmpty());
}

// The lists come back empty only to a client that holds this very list: its time stamp and its
// version. A client holding version 1 of another run (another time stamp) gets the lists.
TEST(CabServerManyFriends, OnlyTheHeldStampAndVersionMakeTheListUnchanged)
{
    mirelpeers::CabServer cab([](const QString&, const QString&) { return true; });
    const QJsonObject config =
        QJsonDocument::fromJson(R"({"accounts": [{"account": "alice", "generatedFriends": 3}]})").object();
    // Alice and three made-up friends are 4 users. The lambda has an empty id for every name but
    // alice, and the made-up ones are counted all the same.
    ASSERT_EQ(cab.LoadUsers(config, [](const QString& a) { return a == "alice" ? "81" : QString(); }), 4);
    const QJsonObject first = FriendList(cab, "81");
    ASSERT_EQ(first.value("LMs").toArray().size(), 1);
    const QByteArray t = first.value("T").toString().toUtf8();
    const QByteArray lv = first.value("LV").toString().toUtf8();
    // With an empty stamp the next request would send "T=&LV=..." and prove nothing about a client
    // that holds the list.
    ASSERT_FALSE(t.isEmpty());

    const QJsonObject held = FriendList(cab, "81", "T=" + t + "&LV=" + lv + "&");
    // The keys must be absent, not merely hold empty arrays, which is why contains is asked:
    // value().toArray() would look the same in both cases. The version is still sent along.
    EXPECT_FALSE(held.contains("LMs"));
    EXPECT_FALSE(held.contains("FPs"));
    EXPECT_EQ(held.value("LV").toString().toUtf8(), lv);

    // Only the stamp differs from the request before; the version is the same. That alone has to
    // bring back the whole list and all three profiles.
    const QJsonObject earlierRun = FriendList(cab, "81", "T=1&LV=" + lv + "&");
    ASSERT_EQ(earlierRun.value("LMs").toArray().size(), 1);
    EXPECT_EQ(earlierRun.value("LMs").toArray()[0].toObject().value("FriendIDs").toArray().size(), 3);
    EXPECT_EQ(earlierRun.value("FPs").toArray().size(), 3);
}

}  // namespace

// The user search: each field the friend manager filters by finds the users it names, and every
// filter of a request must match.
TEST(CabServerSearch, EveryFieldFindsItsUsersAndFiltersCombine)
{
    mirelpeers::CabServer cab([](const QString&, const QString&) { return true; });
    // The birthdays are worked out from the current year and fall on 1 January, so carol is 30 and
    // dave 40 on whatever day the test runs. The first arg call fills %1 in carol's entry, the
    // second %2 in dave's.
    const int year = QDate::currentDate().year();
    const QJsonObject config = QJsonDocument::fromJson(QStringLiteral(R"({"accounts": [
        {"account": "alice", "displayName": "Alice"},
        {"account": "carol", "displayName": "Carol Chen", "nickName": "cc", "mobile": "+8613800000003",
         "birthday": "%1-01-01", "company": "Mirel Works", "school": "North School", "hobby": "chess"},
        {"account": "dave", "displayName": "Dave", "mobile": "+8613800000004",
         "birthday": "%2-01-01", "company": "Other Works", "hobby": "go"}]})")
                                                           .arg(year - 30)
                                                           .arg(year - 40)
                                                           .toUtf8())
                                   .object();
    ASSERT_EQ(cab.LoadUsers(
                  config, [](const QString& a) { return a == "alice"   ? "81"
                                                        : a == "carol" ? "83"
                                                                       : "84"; }),
              3);
    struct Case
    {
        // Shown by SCOPED_TRACE when a check fails, since all cases share the same lines.
        const char* what;
        QList<QPair<int, QString>> filters;  // field, value
        QStringList found;
    };
    // Account and mobile match only as a whole, the mobile with or without "+86". Name, company
    // and school match on a part and regardless of case: "chen" finds "Carol Chen". An age range
    // includes both ends, so "40-40" finds dave, who is 40.
    const Case cases[] = {
        {"account, whole", {{11, "carol"}}, {"carol"}},
        {"account, not a part", {{11, "car"}}, {}},
        {"mobile without the country code", {{15, "13800000003"}}, {"carol"}},
        {"mobile with it", {{15, "+8613800000004"}}, {"dave"}},
        {"mobile, not a part", {{15, "1380000000"}}, {}},
        {"name, a part", {{0, "chen"}}, {"carol"}},
        {"nickname", {{10, "cc"}}, {"carol"}},
        {"company", {{5, "works"}}, {"carol", "dave"}},
        {"school", {{4, "north"}}, {"carol"}},
        {"hobby", {{14, "go"}}, {"dave"}},
        {"age range", {{13, "29-31"}}, {"carol"}},
        {"one age", {{13, "40-40"}}, {"dave"}},
        {"company and hobby together", {{5, "works"}, {14, "chess"}}, {"carol"}},
        {"nothing matches both", {{0, "dave"}, {14, "chess"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonArray filters;
        for (const auto& f : c.filters)
            filters.append(QJsonObject{{"Field", f.first}, {"Value", f.second}, {"Mode", 0}});
        mirelpeers::HttpPeerRequest request;
        request.method = "POST";
        // Twenty is more than the three accounts, so a limit on the answer cannot hide a match.
        request.target = "/v1/profiles/all?Count=20";
        request.headers.insert("authorization", "Basic " + QByteArray("81:token").toBase64());
        request.body = QJsonDocument(QJsonObject{{"Filters", filters}}).toJson();
        const mirelpeers::HttpPeerAnswer answer = cab.Handle(request);
        ASSERT_EQ(answer.status, 200);
        QStringList found;
        for (const QJsonValue& p :
             QJsonDocument::fromJson(answer.body).object().value("ProfileList").toArray())
            found << p.toObject().value("A").toString();
        // The order counts too: "works" must give carol before dave. Where nobody is expected, an
        // empty ProfileList is right.
        EXPECT_EQ(found, c.found);
    }
}

// The own profile names the network of the bound number, which decides whether the client offers
// the short-message do-not-disturb period; without a number there is none.
TEST(CabServerOwnProfile, HomeLocationFollowsTheBoundNumber)
{
    mirelpeers::CabServer cab([](const QString&, const QString& token) { return token == "token"; });
    const QJsonObject config = QJsonDocument::fromJson(R"({"accounts": [
        {"account": "alice", "mobile": "+8613800000001"},
        {"account": "bob", "mobile": "+8613900000002", "homeLocation": 2},
        {"account": "carol"}]})")
                                   .object();
    const QMap<QString, QString> ids = {{"alice", "81"}, {"bob", "82"}, {"carol", "83"}};
    ASSERT_EQ(cab.LoadUsers(config, [&](const QString& a) { return ids.value(a); }), 3);
    // Alice has a number but no "homeLocation" and gets "1"; bob's configured 2 is given as it is;
    // carol has no number and gets "0". The configuration holds a number, the answer a string.
    const QPair<QString, QString> cases[] = {{"81", "1"}, {"82", "2"}, {"83", "0"}};
    for (const auto& c : cases) {
        mirelpeers::HttpPeerRequest request;
        request.method = "GET";
        request.target = "/v1/profiles/me";
        request.headers.insert("authorization", "Basic " + (c.first + ":token").toUtf8().toBase64());
        const mirelpeers::HttpPeerAnswer answer = cab.Handle(request);
        ASSERT_EQ(answer.status, 200);
        const QJsonObject profile =
            QJsonDocument::fromJson(answer.body).object().value("PrivateProfile").toObject();
        EXPECT_EQ(profile.value("HomeLocation").toString(), c.second) << c.first.toStdString();
    }
}

// A profile field of absurd length is refused whole and changes nothing; a long picture is no
// text and still goes through.
TEST(CabServerOwnProfile, AnAbsurdFieldIsRefused)
{
    mirelpeers::CabServer cab([](const QString&, const QString& token) { return token == "token"; });
    const QJsonObject config = QJsonDocument::fromJson(R"({"accounts": [{"account": "bob"}]})").object();
    ASSERT_EQ(cab.LoadUsers(config, [](const QString&) { return QStringLiteral("82"); }), 1);
    // Gives back the whole answer, so that one helper serves both the checks of the status and the
    // reading of the profile.
    const auto ask = [&cab](const QByteArray& method, const QJsonObject& body) {
        mirelpeers::HttpPeerRequest request;
        request.method = method;
        request.target = "/v1/profiles/me";
        request.headers.insert("authorization", "Basic " + QByteArray("82:token").toBase64());
        request.body = QJsonDocument(body).toJson();
        return cab.Handle(request);
    };
    const QString huge(1024 * 1024, QLatin1Char('n'));
    // Each entry puts the long text in another place: a plain field, a field behind a good one, an
    // object inside an array, a nested object. The 1025 characters are one more than the 1024
    // accepted at the end, which pins the bound exactly.
    const QJsonObject refused[] = {
        {{"DisplayName", huge}},
        {{"Notes", "fine"}, {"Introduction", QString(1025, QLatin1Char('i'))}},
        {{"WorkInfo", QJsonArray{QJsonObject{{"Company", huge}}}}},
        {{"Name", QJsonObject{{"FirstName", huge}}}},
    };
    for (const QJsonObject& p : refused)
        EXPECT_EQ(ask("PUT", {{"PrivateProfile", p}}).status, 400) << QJsonDocument(p).toJson().toStdString();
    // Read once after all four refusals, so a trace left by any of them in these two fields would
    // show.
    const QJsonObject own =
        QJsonDocument::fromJson(ask("GET", {}).body).object().value("PrivateProfile").toObject();
    // "fine" was within the bound but came together with the long introduction, so it must not
    // have been kept. The display name is still the account name, which stands in when the
    // configuration gives none.
    EXPECT_EQ(own.value("Notes").toString(), QString());
    EXPECT_EQ(own.value("DisplayName").toString(), QStringLiteral("bob"));

    // A text of exactly 1024 characters passes. PhotoData is far past that and passes as well, in
    // the same request, because the text bound does not apply to it.
    EXPECT_EQ(ask("PUT", {{"PrivateProfile", QJsonObject{{"DisplayName", QString(1024, QLatin1Char('d'))},
                                                         {"PhotoData", QString(100000, QLatin1Char('A'))}}}})
                  .status,
              200);
}
