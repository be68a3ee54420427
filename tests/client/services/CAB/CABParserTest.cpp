// Answers of the address-book server: which keys fill which fields in which mode, the answer-level
// failures, and values of the wrong JSON type, which must never stop the worker.
#include "client/core/ELumObject.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/KovCABEvent.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(CABParser, MissingOrBrokenAnswersFailAndLeaveTheRecord)
{
    Msg_CAB2APP_GetFriendDetails d;
    EXPECT_FALSE(d.parser(nullptr));
    EXPECT_FALSE(d.parser("{not json"));
    EXPECT_TRUE(d.UserID.isNull());
    EXPECT_EQ(d.Online, 1);
    Msg_CAB2APP_GetContactLists lists;
    EXPECT_FALSE(lists.parser(""));
    EXPECT_FALSE(lists.parser("[1,2"));
    EXPECT_TRUE(lists.T.isNull());
    // Comments are accepted and any value may be the root.
    Msg_CAB2APP_SearchUsers search;
    EXPECT_TRUE(search.parser("/* c */ 5"));
    EXPECT_EQ(search.TotalResults, 0);
}

TEST(CABParser, FullProfileRules)
{
    Msg_CAB2APP_GetFriendDetails d;
    ASSERT_TRUE(d.parser(R"({"Result":{"resultCode":"0","resultDesc":"ok"},
        "PublicProfile":{"UserID":"s1","Name":{"FirstName":"A","LastName":"C"},
        "WorkInfo":[{"Company":"X","Title":"Y"},{"Company":"Z"}],"Gender":1,"Age":3.9,
        "Address":{"City":"Bj"},"Email":"e@x","FriendPrivacy":true,"Level":null}})"));
    EXPECT_EQ(d.resultCode, QStringLiteral("0"));
    EXPECT_EQ(d.resultDesc, QStringLiteral("ok"));
    EXPECT_EQ(d.UserID, QStringLiteral("s1"));
    EXPECT_EQ(d.Name, QStringLiteral("AC"));
    EXPECT_EQ(d.WorkInfo, QStringLiteral("XYZ"));
    EXPECT_EQ(d.Gender, 1);
    EXPECT_EQ(d.Age, 3);
    EXPECT_EQ(d.City, QStringLiteral("Bj"));
    EXPECT_TRUE(d.Province.isEmpty() && !d.Province.isNull());
    EXPECT_EQ(d.Email, QStringLiteral("e@x"));
    EXPECT_EQ(d.FriendPrivacy, 1);
    // An absent number stores 0 even where the default is 1.
    EXPECT_EQ(d.Online, 0);
    EXPECT_EQ(d.AutoConfirmFriend, 0);

    Msg_CAB2APP_GetFriendDetails empty;
    EXPECT_FALSE(empty.parser(R"({"Result":{"resultCode":"1"},"PublicProfile":{}})"));
    EXPECT_EQ(empty.resultCode, QStringLiteral("1"));
    EXPECT_EQ(empty.Online, 1);
}

// The texts a friend chose for his profile are cut to 256 characters wherever a profile is read:
// the friend list, a search, a suggestion and the full card. His id and picture are not texts of
// his choosing and stay whole.
TEST(CABParser, AFriendsLongProfileTextsAreCut)
{
    const std::string huge(300000, 'x');
    const QString cut(256, QLatin1Char('x'));
    const std::string compact = R"({"ID":"7","PU":"/p","DN":")" + huge + R"(","N":")" + huge + R"("})";

    Msg_CAB2APP_GetContactLists list;
    ASSERT_TRUE(list.parser((R"({"FPs":[)" + compact + "]}").c_str()));
    ASSERT_EQ(list.FPs.size(), 1);
    EXPECT_EQ(QStringList({list.FPs[0].DN, list.FPs[0].N}), QStringList({cut, cut}));
    EXPECT_EQ(list.FPs[0].ID, QStringLiteral("7"));

    Msg_CAB2APP_SearchUsers search;
    ASSERT_TRUE(search.parser((R"({"ProfileList":[)" + compact + "]}").c_str()));
    ASSERT_EQ(search.ProfileList.size(), 1);
    EXPECT_EQ(QStringList({search.ProfileList[0].DN, search.ProfileList[0].N}), QStringList({cut, cut}));

    Msg_CAB2APP_GetSuggest suggest;
    ASSERT_TRUE(suggest.parser((R"({"ProfileList":[{"U":)" + compact + "}]}").c_str()));
    ASSERT_EQ(suggest.ProfileList.size(), 1);
    EXPECT_EQ(suggest.ProfileList[0].Friend.DN, cut);
    EXPECT_EQ(suggest.ProfileList[0].Friend.N, cut);

    Msg_CAB2APP_GetFriendDetails card;
    ASSERT_TRUE(
        card.parser((R"({"PublicProfile":{"UserID":"7","PhotoURL":"/p","Name":{"FirstName":")" + huge +
                     R"("},"DisplayName":")" + huge + R"(","Notes":")" + huge + R"(","Introduction":")" +
                     huge + R"(","Hobby":")" + huge + R"(","WorkInfo":[{"Company":")" + huge +
                     R"("}],"Address":{"City":")" + huge + R"("}}})")
                        .c_str()));
    EXPECT_EQ(QStringList({card.Name, card.DisplayName, card.Notes, card.Introduction, card.Hobby,
                           card.WorkInfo, card.City}),
              QStringList(QVector<QString>(7, cut).toList()));
    EXPECT_EQ(card.UserID, QStringLiteral("7"));
    EXPECT_TRUE(card.Province.isEmpty() && !card.Province.isNull());
}

TEST(CABParser, ProfilesByIdKeepEmptyElements)
{
    struFriendDetiailInfoSet set;
    ASSERT_TRUE(set.parser(R"({"ProfileList":[{"UserID":"a","Online":1},{}]})"));
    ASSERT_EQ(set.ProfileList.size(), 2);
    EXPECT_EQ(set.ProfileList[0].UserID, QStringLiteral("a"));
    EXPECT_EQ(set.ProfileList[1].Online, 1);
    EXPECT_TRUE(set.resultCode.isNull());  // logged mode: left unchanged
    EXPECT_TRUE(set.resultDesc.isEmpty() && !set.resultDesc.isNull());
}

TEST(CABParser, SearchAnswerJoinsMemoArrays)
{
    Msg_CAB2APP_SearchUsers s;
    ASSERT_TRUE(s.parser(R"({"ProfileList":[{"ID":"1","M":{"PNs":["1","2"],"Es":"notarray"},"S":5},{}]})"));
    EXPECT_EQ(s.TotalResults, 0);
    ASSERT_EQ(s.ProfileList.size(), 2);
    EXPECT_EQ(s.ProfileList[0].M.PNs, QStringLiteral("12"));
    EXPECT_TRUE(s.ProfileList[0].M.Es.isNull());
    EXPECT_EQ(s.ProfileList[0].S, 5);
    EXPECT_TRUE(s.ProfileList[0].A.isEmpty() && !s.ProfileList[0].A.isNull());
    EXPECT_EQ(s.ProfileList[1].S, 2);
}

TEST(CABParser, SuggestionsKeepTheLastMailAndJoinPhones)
{
    Msg_CAB2APP_GetSuggest g;
    ASSERT_TRUE(g.parser(R"({"ProfileList":[{"U":{"ID":"i","M":{"DN":"d","PNs":["1","2"],"Es":["a","b"]}},
        "SRs":[{"T":3,"CFAs":["x","y"]},{}]}]})"));
    ASSERT_EQ(g.ProfileList.size(), 1);
    const SuggestItem& item = g.ProfileList[0];
    EXPECT_EQ(item.Friend.ID, QStringLiteral("i"));
    EXPECT_EQ(item.Friend.Remark.DisplayName, QStringLiteral("d"));
    EXPECT_EQ(item.Friend.Remark.PhoneNums, QStringLiteral("12"));
    EXPECT_EQ(item.Friend.Remark.Emails, QStringLiteral("b"));
    ASSERT_EQ(item.SRs.size(), 2);
    EXPECT_EQ(item.SRs[0].T, 3);
    EXPECT_EQ(item.SRs[0].CFAs, QStringList({"x", "y"}));
    EXPECT_EQ(item.SRs[1].T, 1);
    EXPECT_EQ(item.SRs[1].V, QStringLiteral("1"));
}

TEST(CABParser, FriendListAnswer)
{
    Msg_CAB2APP_GetContactLists empty;
    ASSERT_TRUE(empty.parser("{}"));
    EXPECT_TRUE(empty.LMs.isEmpty() && empty.FPs.isEmpty() && empty.Subs.isEmpty() && empty.Wats.isEmpty());
    EXPECT_TRUE(empty.T.isEmpty() && !empty.T.isNull());

    Msg_CAB2APP_GetContactLists r;
    ASSERT_TRUE(r.parser(R"({"LMs":[{"ContactList":{"Name":"friends"},"FriendIDs":["1","2"]}],
        "FPs":[{"ID":"1","A":"acc","M":{"DN":"memo","PNs":["p1","p2"],"Es":["e1"]},"FP":3}],
        "Subs":[{"LP":{"ID":"9"}}],"Wats":[{"CT":"2026"}],"T":"t1","LV":"v1"})"));
    ASSERT_EQ(r.LMs.size(), 1);
    EXPECT_TRUE(r.LMs[0].ContactListID.isEmpty());
    EXPECT_EQ(r.LMs[0].Name, QStringLiteral("friends"));
    EXPECT_TRUE(r.LMs[0].Note.isEmpty());
    EXPECT_EQ(r.LMs[0].FriendIDs, QStringList({"1", "2"}));
    ASSERT_EQ(r.FPs.size(), 1);
    EXPECT_EQ(r.FPs[0].M.DN, QStringLiteral("memo"));
    EXPECT_EQ(r.FPs[0].M.PNs, QStringLiteral("p1"));
    EXPECT_EQ(r.FPs[0].M.PhoneList, QStringList({"p1", "p2"}));
    EXPECT_EQ(r.FPs[0].FP, 3);
    EXPECT_EQ(r.FPs[0].ACF, 2);
    ASSERT_EQ(r.Subs.size(), 1);
    EXPECT_EQ(r.Subs[0].Profile.ID, QStringLiteral("9"));
    EXPECT_TRUE(r.Subs[0].CT.isEmpty());
    ASSERT_EQ(r.Wats.size(), 1);
    EXPECT_EQ(r.Wats[0].CT, QStringLiteral("2026"));
    EXPECT_EQ(r.Wats[0].Profile.S, 2);
    EXPECT_EQ(r.Wats[0].Profile.BL, 0);
    EXPECT_EQ(r.T, QStringLiteral("t1"));
    EXPECT_EQ(r.LV, QStringLiteral("v1"));
}

TEST(CABParser, FriendListProfilesTakeKeysInAnyOrderAndSkipWrongTypes)
{
    Msg_CAB2APP_GetContactLists r;
    ASSERT_TRUE(r.parser(R"({"FPs":[
        {"BL":4,"N":"n","HL":"h","ACF":1,"S":0,"PU":"p","DN":"d","A":"a","ID":"7","FP":0,
         "M":{"Es":["e1","e2"],"PNs":"not an array","DN":""}},
        {"ID":5,"A":null,"DN":true,"S":"3","FP":1.9,"M":{"PNs":[1,"p",null,"q"]}},
        null,
        {"ID":"8","M":{}}]})"));
    ASSERT_EQ(r.FPs.size(), 4);
    const AddingFriendInfo& all = r.FPs[0];
    EXPECT_EQ(QStringList({all.ID, all.A, all.DN, all.PU, all.N, all.HL}),
              QStringList({"7", "a", "d", "p", "n", "h"}));
    EXPECT_EQ(QList<int>({all.S, all.FP, all.ACF, all.BL}), QList<int>({0, 0, 1, 4}));
    EXPECT_TRUE(all.M.DN.isEmpty() && !all.M.DN.isNull());
    EXPECT_TRUE(all.M.PNs.isNull() && all.M.PhoneList.isEmpty());
    EXPECT_EQ(all.M.Es, QStringLiteral("e1"));
    EXPECT_EQ(all.M.EmailList, QStringList({"e1", "e2"}));

    // Values of a type the field cannot take leave the record default.
    const AddingFriendInfo& odd = r.FPs[1];
    EXPECT_TRUE(odd.ID.isNull() && odd.A.isNull());
    EXPECT_EQ(odd.DN, QStringLiteral("true"));
    EXPECT_EQ(QList<int>({odd.S, odd.FP, odd.ACF}), QList<int>({2, 1, 2}));
    EXPECT_EQ(odd.M.PhoneList, QStringList({"p", "q"}));
    EXPECT_EQ(odd.M.PNs, QStringLiteral("p"));

    // A null profile still takes its place with the defaults; an empty memo is skipped.
    EXPECT_TRUE(r.FPs[2].ID.isNull());
    EXPECT_EQ(QList<int>({r.FPs[2].S, r.FPs[2].FP, r.FPs[2].ACF}), QList<int>({2, 1, 2}));
    EXPECT_EQ(r.FPs[3].ID, QStringLiteral("8"));
    EXPECT_TRUE(r.FPs[3].M.DN.isNull() && r.FPs[3].M.PNs.isNull());
}

TEST(CABParser, AFailedAnswerDoesNotSpoilTheNextOne)
{
    // Nesting beyond the reader's limit and a syntax error both fail; the answer after them reads.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    Msg_CAB2APP_GetContactLists nested;
    EXPECT_FALSE(nested.parser(deep.c_str()));
    Msg_CAB2APP_GetContactLists broken;
    EXPECT_FALSE(broken.parser(R"({"T":"x",)"));
    Msg_CAB2APP_GetContactLists good;
    ASSERT_TRUE(good.parser(R"({"T":"t", /* note */ "LV":"v"})"));
    EXPECT_EQ(good.T, QStringLiteral("t"));
    EXPECT_EQ(good.LV, QStringLiteral("v"));
}

TEST(CABParser, ContactListChangeAnswers)
{
    Msg_CAB2APP_CreateContaceListRst created;
    ASSERT_TRUE(created.parser(R"({"Result":{"resultCode":"0"},"ContactListIDs":["7","8"],
        "AddrBookVersion":"a","ContactsVersion":"b","ContactListsVersion":"c"})"));
    EXPECT_EQ(created.resultCode, 0);
    EXPECT_EQ(created.ContactListID, QStringLiteral("7"));
    EXPECT_EQ(created.ContactListsVersion, QStringLiteral("c"));
    Msg_CAB2APP_CreateContaceListRst notNumber;
    ASSERT_TRUE(notNumber.parser(R"({"Result":{"resultCode":"abc"}})"));
    EXPECT_EQ(notNumber.resultCode, 0);
    Msg_CAB2APP_CreateContaceListRst refused;
    ASSERT_TRUE(refused.parser(R"({"Result":{"resultCode":"409"}})"));
    EXPECT_EQ(refused.resultCode, 409);

    Msg_CAB2APP_Move2ContaceListRst moved;
    ASSERT_TRUE(moved.parser(R"({"AddrBookVersion":"x"})"));
    EXPECT_EQ(moved.AddrBookVersion, QStringLiteral("x"));
    EXPECT_TRUE(moved.ContactsVersion.isEmpty() && !moved.ContactsVersion.isNull());

    CABGetFriendRemarkInfo memos;
    ASSERT_TRUE(
        memos.parser(R"({"Friendmemos":[{"DisplayName":"d","PhoneNums":"p","Emails":["e1","e2"]}]})"));
    ASSERT_EQ(memos.Friendmemos.size(), 1);
    EXPECT_TRUE(memos.Friendmemos[0].UserID.isNull());
    EXPECT_EQ(memos.Friendmemos[0].PhoneNums, QStringLiteral("p"));
    EXPECT_EQ(memos.Friendmemos[0].Emails, QStringLiteral("e1"));
}

TEST(CABParser, AddressBookVersionAndChangedFlag)
{
    CABReqAddrBook::ResetShared();
    const char* answer = R"({"Result":{"resultCode":"0"},"AddrBookVersion":"12",
        "ContactWithIDs":[{"ContactID":"c1","ContactInfo":{"Name":{"MiddleName":"M"},"PrimaryMobile":"138"}}]})";
    Msg_CAB2APP_GetAddrBook first;
    ASSERT_TRUE(first.parser(answer));
    ASSERT_EQ(first.ContactWithIDs.size(), 1);
    EXPECT_EQ(first.ContactWithIDs[0].MiddleName, QStringLiteral("M"));
    EXPECT_EQ(CABProfileShowName(first.ContactWithIDs[0]), QStringLiteral("M"));
    EXPECT_TRUE(CABReqAddrBook::AddrBookChanged());
    EXPECT_EQ(CABReqAddrBook::LastAddrBookVersion(), QStringLiteral("12"));
    EXPECT_EQ(CABReqAddrBook().coder(), QStringLiteral("{\"AddrBookVersion\":\"12\"}"));

    Msg_CAB2APP_GetAddrBook second;
    ASSERT_TRUE(second.parser(answer));
    EXPECT_FALSE(CABReqAddrBook::AddrBookChanged());

    Msg_CAB2APP_GetAddrBook failed;
    EXPECT_FALSE(failed.parser(R"({"Result":{"resultCode":"1"},"AddrBookVersion":"13"})"));
    EXPECT_FALSE(CABReqAddrBook::AddrBookChanged());
    EXPECT_EQ(CABReqAddrBook::LastAddrBookVersion(), QStringLiteral("12"));
    EXPECT_TRUE(failed.ContactWithIDs.isEmpty());
    CABReqAddrBook::ResetShared();
}

TEST(CABParser, ApplicationsByIdTheLaterWins)
{
    Msg_CAB2APP_AppInfo apps;
    ASSERT_TRUE(apps.parser(R"({"AppInfos":[{"ID":"a","Icon":"http://h/i?x=1&amp;y=2"},
        {"ID":"b","Type":3,"Name":"first"},{"ID":"b","Type":1,"Name":"second"}],"V":"9"})"));
    ASSERT_EQ(apps.AppInfos.size(), 2);
    EXPECT_EQ(apps.AppInfos.value("a").IconURL, QStringLiteral("http://h/i?x=1&y=2"));
    EXPECT_EQ(apps.AppInfos.value("b").Name, QStringLiteral("second"));
    EXPECT_EQ(apps.AppInfos.value("b").Type, 1);
    EXPECT_EQ(apps.V, QStringLiteral("9"));

    ContactUser none;
    Msg_CAB2APP_GetAddrBookUserID users;
    ASSERT_TRUE(users.parser(R"({"ContactUsers":[{"UserID":"u","FP":4},{"FP":-1}]})"));
    ASSERT_EQ(users.ContactUsers.size(), 2);
    EXPECT_EQ(users.ContactUsers[0].FP, 4u);
    EXPECT_EQ(users.ContactUsers[1].FP, 0u);
}

TEST(CABParser, OwnProfileAnswer)
{
    Msg_CAB2APP_GetSelfInfoRst only;
    ASSERT_TRUE(only.parser(R"({"Privacy":1})"));
    EXPECT_EQ(only.Privacy, 1);
    EXPECT_EQ(only.FriendPrivacy, 1);
    EXPECT_EQ(only.AutoConfirmFriend, 2);
    EXPECT_TRUE(only.Profile.Account.isNull());

    Msg_CAB2APP_GetSelfInfoRst bind;
    ASSERT_TRUE(bind.parser(R"({"PrivateProfile":{"ExtProperties":[{"Name":"X-ToBeBindEmail","Value":"v"}],
        "WorkInfo":[{"Company":"A"},{"Company":"B"}],"Gender":2,"Name":{"FirstName":"F","LastName":"no"}}})"));
    EXPECT_EQ(bind.Profile.ToBeBind, QStringLiteral("v"));
    EXPECT_EQ(bind.Profile.Company, QStringLiteral("AB"));
    EXPECT_EQ(bind.Profile.Gender, 2);
    EXPECT_EQ(bind.Profile.FirstName, QStringLiteral("F"));
    EXPECT_TRUE(bind.Profile.PrimaryMobile.isEmpty() && !bind.Profile.PrimaryMobile.isNull());
    EXPECT_TRUE(bind.Profile.School.isNull());

    Msg_CAB2APP_GetSelfInfoRst bound;
    ASSERT_TRUE(bound.parser(R"({"PrivateProfile":{"ExtProperties":[{"Name":"X-ToBeBindEmail","Value":"v"}],
        "Email":"e@x"}})"));
    EXPECT_TRUE(bound.Profile.ToBeBind.isEmpty());
    EXPECT_EQ(bound.Profile.Email, QStringLiteral("e@x"));

    Msg_CAB2APP_UpdateSelfInfoRst updated;
    ASSERT_TRUE(updated.parser(R"({"Result":{"resultCode":"0"},"PhotoURL":"p"})"));
    EXPECT_EQ(updated.PhotoURL, QStringLiteral("p"));
    EXPECT_TRUE(updated.LastUpdate.isEmpty() && !updated.LastUpdate.isNull());
}

// Hostile types in every position: objects where texts are read, texts where numbers are read,
// negative and huge numbers where unsigned ones are read. Nothing throws; such keys count as absent.
TEST(CABParser, WrongTypesNeverThrowAndCountAsAbsent)
{
    const char* hostile[] = {
        R"({"Result":[1],"PublicProfile":{"UserID":{"a":1},"Name":"text","Gender":-5,"Online":"1",
            "Age":1e300,"Address":[],"WorkInfo":{"Company":"x"},"FriendPrivacy":99999999999}})",
        R"({"ProfileList":"x","TotalResults":"7","LMs":{"a":1},"FPs":[1,"x",null,[]],"Subs":[[]],"Wats":7})",
        R"({"AppInfos":[{"ID":5,"Type":-1,"Icon":[]}],"ContactUsers":[{"FP":"4"}],"ContactWithIDs":[1]})",
        R"({"PrivateProfile":{"ExtProperties":{"Name":"X"},"WorkInfo":[1,{"Company":2}],"Email":[]},
            "Privacy":-1,"Friendmemos":[{"PhoneNums":{}}],"ContactListIDs":{"0":"x"}})",
        R"([{"U":7,"SRs":"x"}])",
    };
    for (const char* text : hostile) {
        Msg_CAB2APP_GetFriendDetails d;
        EXPECT_NO_THROW(d.parser(text));
        struFriendDetiailInfoSet s;
        EXPECT_NO_THROW(s.parser(text));
        Msg_CAB2APP_SearchUsers u;
        EXPECT_NO_THROW(u.parser(text));
        Msg_CAB2APP_GetContactLists l;
        EXPECT_NO_THROW(l.parser(text));
        Msg_CAB2APP_AppInfo a;
        EXPECT_NO_THROW(a.parser(text));
        Msg_CAB2APP_GetAddrBookUserID b;
        EXPECT_NO_THROW(b.parser(text));
        Msg_CAB2APP_GetAddrBook c;
        EXPECT_NO_THROW(c.parser(text));
        Msg_CAB2APP_GetSelfInfoRst p;
        EXPECT_NO_THROW(p.parser(text));
        CABGetFriendRemarkInfo m;
        EXPECT_NO_THROW(m.parser(text));
        Msg_CAB2APP_CreateContaceListRst cr;
        EXPECT_NO_THROW(cr.parser(text));
        Msg_CAB2APP_GetSuggest g;
        EXPECT_NO_THROW(g.parser(text));
    }
    Msg_CAB2APP_GetFriendDetails d;
    ASSERT_TRUE(d.parser(hostile[0]));
    EXPECT_TRUE(d.UserID.isNull());  // logged mode, wrong type: unchanged
    EXPECT_TRUE(d.Name.isNull());    // not an object: unchanged
    EXPECT_EQ(d.Gender, 0);          // negative unsigned: absent, stored 0
    EXPECT_EQ(d.Online, 0);          // a text is never a number
    EXPECT_EQ(d.Age, 0);             // beyond 32 bits
    EXPECT_EQ(d.FriendPrivacy, 0);
    EXPECT_TRUE(d.WorkInfo.isEmpty());

    Msg_CAB2APP_GetContactLists l;
    ASSERT_TRUE(l.parser(hostile[1]));
    EXPECT_EQ(l.FPs.size(), 4);
    EXPECT_EQ(l.FPs[1].S, 2);
}

TEST(CABParser, DeepNestingIsRefused)
{
    std::string deep(100000, '[');
    Msg_CAB2APP_GetContactLists l;
    EXPECT_FALSE(l.parser(deep.c_str()));
}

TEST(CABFace, XmlDocumentsRoundTripAndCheckTheRoot)
{
    CAB_GetFriendFace face;
    face.friendUserID = QStringLiteral("u<1>");
    face.facePath = QStringLiteral("/p/a b");
    face.faceUrl = QStringLiteral("/face?id=1&t=2");
    face.faceType = 3;
    const QString xml = face.ToXml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<CAB_GetFriendFace>")));
    EXPECT_LT(xml.indexOf("friendUserID"), xml.indexOf("facePath"));
    EXPECT_LT(xml.indexOf("faceUrl"), xml.indexOf("faceType"));
    CAB_GetFriendFace back;
    ASSERT_TRUE(back.FromXml(xml));
    EXPECT_EQ(back.friendUserID, face.friendUserID);
    EXPECT_EQ(back.faceUrl, face.faceUrl);
    EXPECT_EQ(back.faceType, 3);

    CAB_GetFaceResult result;
    result.isSuccess = true;
    result.friendUserID = QStringLiteral("u");
    result.faceType = 8;
    CAB_GetFaceResult resultBack;
    ASSERT_TRUE(resultBack.FromXml(result.ToXml()));
    EXPECT_TRUE(resultBack.isSuccess);
    EXPECT_EQ(resultBack.faceType, 8);

    CAB_GetFaceResult two;
    ASSERT_TRUE(
        two.FromXml(QStringLiteral("<CAB_GetFaceResult><isSuccess>2</isSuccess><faceType>x</faceType>"
                                   "</CAB_GetFaceResult>")));
    EXPECT_FALSE(two.isSuccess);
    EXPECT_EQ(two.faceType, 0);
    CAB_GetFaceResult other;
    other.friendUserID = QStringLiteral("keep");
    EXPECT_FALSE(other.FromXml(QStringLiteral("<Other><friendUserID>x</friendUserID></Other>")));
    EXPECT_EQ(other.friendUserID, QStringLiteral("keep"));
    EXPECT_FALSE(other.FromXml(QString()));
}

TEST(KovCABEvent, CloneCopiesEverythingButTheText)
{
    struct Receiver : eLum::ELumObject
    {
        int CustomEvent(QEvent*) override { return 0; }
    } receiver;
    eLum::KovCABEvent event(0x2003, 7, QByteArray("abc"), true, &receiver);
    event.SetText(QStringLiteral("note"));
    std::unique_ptr<eLum::KovEvent> clone(event.Clone());
    auto* copy = dynamic_cast<eLum::KovCABEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), 1001);
    EXPECT_EQ(copy->GetMsgId(), 0x2003);
    EXPECT_EQ(copy->GetSeqId(), 7);
    EXPECT_EQ(copy->GetBody(), QByteArray("abc"));
    EXPECT_TRUE(copy->GetResult());
    EXPECT_EQ(copy->GetReceiver(), static_cast<eLum::ELumObject*>(&receiver));
    EXPECT_TRUE(copy->GetText().isEmpty());
}

}  // namespace
