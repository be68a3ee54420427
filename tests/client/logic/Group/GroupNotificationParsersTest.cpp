// The notification parsers of the group adapters on small documents as the service sends them:
// absent parts keep their defaults, and the reading rules that depend on the document's shape.
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using grouptest::Doc;
using grouptest::GroupFixture;

// Runs one adapter over one document and returns it by value, so a test sees both the fields the
// text filled and the defaults the others kept. The mode reaches only DeclineAdapter and
// AcceptAdapter; for another adapter it is ignored without a message.
template <typename A>
A Parse(const std::string& text, const char* mode = nullptr)
{
    // A fresh adapter for each call matters: a field left over from an earlier document would hide
    // a missing default.
    A adapter;
    // The branch must be constexpr. For other adapters the body is discarded before it is compiled
    // for that type, so they need no m_strMode member.
    if constexpr (std::is_same_v<A, DeclineAdapter> || std::is_same_v<A, AcceptAdapter>)
        if (mode)
            adapter.m_strMode = QString::fromLatin1(mode);
    // The document is a local and is gone once the function returns, so the adapter's fields have
    // to own their text rather than point into it.
    CXML document = Doc(text);
    adapter.parser(&document);
    return adapter;
}

using GroupNotificationParsersTest = GroupFixture;

// Three answers to a creation request: a full one, one with a status and nothing else, and a
// failure that carries a reason without a code.
TEST_F(GroupNotificationParsersTest, CreateResultTypesStatusAndDefaults)
{
    // The group type needs two attributes: grouptype "fixed" says that fixtype decides, and
    // "close" then gives GroupType_Closed. The name is escaped in the text and must come out
    // decoded.
    const auto created = Parse<CreateGroupAdapter>(
        "<group><from>g9@group.mirel.test</from><x><item affiliation=\"owner\" grouptype=\"fixed\" "
        "fixtype=\"close\" "
        "maxgroupsize=\"300\"><groupname>组&lt;&amp;&gt;</groupname><groupnick>Me</groupnick>"
        "<groupsort>4</groupsort></item><status code=\"110\"/><status code=\"201\"/></x></group>");
    EXPECT_EQ(created.m_group.m_strGroupID, QStringLiteral("g9"));
    EXPECT_EQ(created.m_group.m_nGroupType, GroupType_Closed);
    EXPECT_EQ(created.m_group.m_nMaxMembers, 300);
    EXPECT_EQ(created.m_group.m_strGroupName, QStringLiteral("组<&>"));
    EXPECT_EQ(created.m_group.m_nGroupSort, 4);
    EXPECT_EQ(created.m_creator.m_strNick, QStringLiteral("Me"));
    EXPECT_EQ(created.m_creator.m_nAffiliation, Affiliation_Owner);
    // Two status elements are present, 110 first and then 201, and 201 is the one reported. The
    // next document shows that 110 is still reported when it stands alone.
    EXPECT_EQ(created.m_nStatusCode, 201);

    const auto one = Parse<CreateGroupAdapter>("<group><x><status code=\"110\"/></x></group>");
    EXPECT_EQ(one.m_nStatusCode, 110);
    EXPECT_EQ(one.m_group.m_nGroupType, 0);
    // An absent size reads as -1, whereas the absent type and affiliation read as 0. Code that
    // tests the size for zero would miss the absent case.
    EXPECT_EQ(one.m_group.m_nMaxMembers, -1);
    EXPECT_EQ(one.m_creator.m_nAffiliation, 0);
    // isNull is stricter than isEmpty: a QString that was set to empty text would fail here, so
    // this proves the field was never given a value.
    EXPECT_TRUE(one.m_group.m_strGroupID.isNull());

    const auto failed = Parse<CreateGroupAdapter>("<group><error-reason>名字重复</error-reason></group>");
    // A reason can arrive without an error-code, and the code then stays 0. The code alone
    // therefore does not show that the request failed.
    EXPECT_EQ(failed.m_nErrorCode, 0);
    EXPECT_EQ(failed.m_strErrorReason, QStringLiteral("名字重复"));
}

// In these documents the outer from is the group's address, while the person who acts is named by
// the from attribute of the inner invite, apply or decline element.
TEST_F(GroupNotificationParsersTest, InvitationApplicationAndDeclines)
{
    const auto invite = Parse<InviteAdapter>(
        "<group><from>g1@group.mirel.test</from><to>bob@mirel.test/pc</to>"
        "<invite from=\"alice@mirel.test/pc\" grouptype=\"fixed\"><groupname>组</groupname>"
        "<grouplogo>http://l</grouplogo><person nick=\"爱丽丝\"/><reason>来</reason></invite></group>");
    EXPECT_EQ(invite.m_group.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(invite.m_inviter.m_strUserID, QStringLiteral("alice"));
    EXPECT_EQ(invite.m_inviter.m_strNick, QStringLiteral("爱丽丝"));
    // The logo in the invitation belongs to the group and must not land on the inviter, whose
    // person element has only a nick.
    EXPECT_TRUE(invite.m_inviter.m_strLogoURL.isNull());
    EXPECT_EQ(invite.m_group.m_nGroupType, 0);  // "fixed" without a rule here
    EXPECT_EQ(invite.m_group.m_strGroupName, QStringLiteral("组"));
    EXPECT_EQ(invite.m_group.m_strLogoURL, QStringLiteral("http://l"));
    EXPECT_EQ(invite.m_strReason, QStringLiteral("来"));

    const auto apply = Parse<ApplyToGroupAdapter>(
        "<group><from>g1@group.mirel.test</from><apply from=\"bob@mirel.test\" pcpolicy=\"9\">"
        "<describe>d</describe><nick>B</nick></apply></group>");
    EXPECT_EQ(apply.m_applicant.m_strUserID, QStringLiteral("bob"));
    // The pcpolicy of 9 on the apply element leaves the group's policy at 0. A group list item
    // with pcpolicy 4 does set it.
    EXPECT_EQ(apply.m_group.m_nMsgPolicy, 0);
    EXPECT_EQ(apply.m_applicant.m_strDesc, QStringLiteral("d"));
    EXPECT_EQ(apply.m_applicant.m_strNick, QStringLiteral("B"));
    // The describe text goes to the applicant's description and is not copied to the reason, which
    // stays null because the document has no reason element.
    EXPECT_TRUE(apply.m_strReason.isNull());

    // One text is parsed under both modes, because the document itself does not say what was
    // declined. For "invite" the sender bob is the invitee and the receiver alice the inviter; for
    // "apply" bob is the one who decides and alice the applicant.
    const std::string decline =
        "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to>"
        "<decline from=\"bob@mirel.test/pc\"><reason>不</reason></decline></group>";
    const auto invitation = Parse<DeclineAdapter>(decline, "invite");
    EXPECT_EQ(invitation.m_strInviteeOrApplicantID, QStringLiteral("bob"));
    EXPECT_EQ(invitation.m_strInviterOrAdminID, QStringLiteral("alice"));
    EXPECT_EQ(invitation.m_strReason, QStringLiteral("不"));
    const auto application = Parse<DeclineAdapter>(decline, "apply");
    EXPECT_EQ(application.m_strInviterOrAdminID, QStringLiteral("bob"));
    EXPECT_EQ(application.m_strInviteeOrApplicantID, QStringLiteral("alice"));
    // Without a decline element the decliner stays null, but the receiver is still read from the
    // outer to, so a half-filled result is possible.
    const auto bare = Parse<DeclineAdapter>("<group><to>alice@mirel.test/pc</to></group>", "invite");
    EXPECT_TRUE(bare.m_strInviteeOrApplicantID.isNull());
    EXPECT_EQ(bare.m_strInviterOrAdminID, QStringLiteral("alice"));

    // An error does not stop the group from being read here: the ID and the code 403 are both
    // available to tell which request was refused.
    const auto accepted = Parse<AcceptAdapter>(
        "<group><from>g1@group.mirel.test</from><error-code>403</error-code></group>", "apply");
    EXPECT_EQ(accepted.m_group.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(accepted.m_nErrorCode, 403);
}

// Leaving, being removed and dissolution each name the affected person in a different place: the
// resource of the group address, a memberjid, and the outer to.
TEST_F(GroupNotificationParsersTest, LeavingRemovalAndDissolution)
{
    // The part after the slash in a group address is the member, so one from element gives both g1
    // and bob.
    const auto left =
        Parse<QuitGroupAdapter>("<group><from>g1@group.mirel.test/bob</from><status code=\"307\"/></group>");
    EXPECT_EQ(left.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(left.m_strMemberID, QStringLiteral("bob"));
    EXPECT_EQ(left.m_nStatusCode, 307);
    const auto noMember = Parse<QuitGroupAdapter>("<group><from>g1@group.mirel.test</from></group>");
    EXPECT_EQ(noMember.m_strGroupID, QStringLiteral("g1"));
    // An address without a resource leaves the member null instead of repeating the group's
    // address, which is what a group message does with its sender.
    EXPECT_TRUE(noMember.m_strMemberID.isNull());
    const auto refused = Parse<QuitGroupAdapter>(
        "<group><from>g1@group.mirel.test/bob</from><error-code>406</error-code>"
        "<error-reason>群主不能退出</error-reason><status code=\"1\"/></group>");
    EXPECT_EQ(refused.m_nErrorCode, 406);
    EXPECT_EQ(refused.m_strErrorReason, QStringLiteral("群主不能退出"));
    // Once an error-code is present, the member and the status are left unread: the address still
    // ends in /bob and the status is 1, yet the results are null and 0. A refused request thus
    // cannot be taken for a member who left.
    EXPECT_TRUE(refused.m_strMemberID.isNull());
    EXPECT_EQ(refused.m_nStatusCode, 0);

    const auto kicked = Parse<MemberRemoveAdapter>(
        "<group><from>g1@group.mirel.test</from><query><item memberjid=\"g1@group.mirel.test/x/bob\">"
        "<reason>a</reason></item><item memberjid=\"g1@group.mirel.test/carol\"/></query>"
        "<item><actor jid=\"alice@mirel.test/pc\"/><reason>b</reason></item></group>");
    EXPECT_EQ(kicked.m_strRemovedID, QStringLiteral("bob"));
    EXPECT_EQ(kicked.m_strActorID, QStringLiteral("alice"));
    EXPECT_EQ(kicked.m_strReason, QStringLiteral("b"));

    const auto destroyed = Parse<DestroyGroupAdapter>(
        "<group><from>g1@group.mirel.test</from><to>bob@mirel.test/pc</to><x><destroy><reason>散</reason>"
        "</destroy></x></group>");
    EXPECT_EQ(destroyed.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(destroyed.m_strUserID, QStringLiteral("bob"));
    EXPECT_EQ(destroyed.m_strReason, QStringLiteral("散"));
}

// The list is keyed by group ID, and each entry bundles the group with its inviter, its owner and
// the reason.
TEST_F(GroupNotificationParsersTest, GroupListItems)
{
    // The first item fills nearly every field a list entry has. The other two share the ID g2 and
    // differ in name and proceeding, to show what a duplicate does.
    const auto list = Parse<GetGroupListAdapter>(
        "<group><query>"
        "<item jid=\"g1@group.mirel.test\" type=\"fixed\" fixtype=\"open\" sort=\"3\" logo=\"http://l\" "
        "affiliation=\"none\" proceeding=\"apply\" pcpolicy=\"4\" createtime=\"2026-01-01\">"
        "<groupname>一</groupname><membercount>12</membercount>"
        "<inviter jid=\"carol@mirel.test\" nick=\"C\"><reason>r</reason></inviter>"
        "<owner jid=\"alice@mirel.test\" logo=\"o\"><nick>A</nick></owner><self membertype=\"vip\"/>"
        "<admin><nick>甲</nick></admin><admin/><admin><nick></nick></admin><admin><nick>乙</nick></admin>"
        "</item>"
        "<item jid=\"g2@group.mirel.test\" type=\"session\" affiliation=\"member\" proceeding=\"apply\">"
        "<groupname>old</groupname></item>"
        "<item jid=\"g2@group.mirel.test\" type=\"session\" affiliation=\"member\"><groupname>new</groupname>"
        "</item></query></group>");
    // Three items but two entries, since the second g2 takes the place of the first. The assertion
    // stops the test here if a group is missing, because value() would only hand back a default
    // entry below.
    ASSERT_EQ(list.m_groups.size(), 2);
    // value() gives back a copy, and binding it to a const reference keeps that copy alive until
    // the end of the test.
    const GroupListItem& one = list.m_groups.value(QStringLiteral("g1"));
    EXPECT_EQ(one.group.m_nGroupType, GroupType_Open);
    EXPECT_EQ(one.group.m_nGroupSort, 3);
    EXPECT_EQ(one.group.m_strLogoURL, QStringLiteral("http://l"));
    EXPECT_EQ(one.group.m_nAffiliation, Affiliation_None);
    EXPECT_EQ(one.group.m_strProceeding, QStringLiteral("apply"));
    EXPECT_EQ(one.group.m_nMsgPolicy, 4);
    EXPECT_EQ(one.group.m_strCreateTime, QStringLiteral("2026-01-01"));
    EXPECT_EQ(one.group.m_strGroupName, QStringLiteral("一"));
    EXPECT_EQ(one.group.m_nMemberCount, 12);
    EXPECT_EQ(one.group.m_strMemberType, QStringLiteral("vip"));
    // Of four admin elements, the one with no nick and the one with an empty nick are skipped, so
    // the joined text has no doubled or trailing comma.
    EXPECT_EQ(one.group.m_strAdminNames, QStringLiteral("甲,乙"));
    EXPECT_EQ(one.inviter.m_strUserID, QStringLiteral("carol"));
    EXPECT_EQ(one.inviter.m_strNick, QStringLiteral("C"));
    EXPECT_EQ(one.reason, QStringLiteral("r"));
    EXPECT_EQ(one.owner.m_strUserID, QStringLiteral("alice"));
    EXPECT_EQ(one.owner.m_strLogoURL, QStringLiteral("o"));
    EXPECT_EQ(one.owner.m_strNick, QStringLiteral("A"));
    const GroupListItem& two = list.m_groups.value(QStringLiteral("g2"));
    EXPECT_EQ(two.group.m_strGroupName, QStringLiteral("new"));
    // The "apply" of the first g2 item must not survive in the entry, which carries the name "new"
    // from the second item.
    EXPECT_TRUE(two.group.m_strProceeding.isNull());
    // The type "session" maps straight to GroupType_ChatBar and needs no fixtype beside it.
    EXPECT_EQ(two.group.m_nGroupType, GroupType_ChatBar);
    EXPECT_TRUE(two.group.m_strAdminNames.isEmpty());

    EXPECT_TRUE(Parse<GetGroupListAdapter>("<group><query/></group>").m_groups.isEmpty());
    // Text that breaks off inside a tag gives an empty list, with no crash and no half-read entry.
    EXPECT_TRUE(Parse<GetGroupListAdapter>("<group><query><item").m_groups.isEmpty());
}

// Search results and member pages carry an app-extend text of comma-separated pairs next to their
// query; the configuration documents carry a form of named fields instead.
TEST_F(GroupNotificationParsersTest, SearchPagesRolesAndConfiguration)
{
    const auto search = Parse<SearchGroupAdapter>(
        "<group><app-extend>a=1,b,c=2=3,,d=</app-extend><query>"
        "<item jid=\"g1@group.mirel.test\" type=\"fixed\" fixtype=\"close\" logo=\"http://l\">"
        "<groupname>一</groupname><owner jid=\"alice@mirel.test\" logo=\"o\"><nick>A</nick></owner></item>"
        "</query></group>");
    // A piece is kept only if it has exactly one equals sign. So a=1 and d= stay, while b, c=2=3
    // and the empty piece between two commas are dropped. QString compares null and empty as
    // equal, so this does not tell which of the two d holds.
    EXPECT_EQ(search.m_appExtend, (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")},
                                                          {QStringLiteral("d"), QString()}}));
    // Writing the map back gives the kept pairs in key order, so the text sent on can be shorter
    // than the one received.
    EXPECT_EQ(AppExtendToText(search.m_appExtend), QStringLiteral("a=1,d="));
    // An empty map must give a text that is empty but not null, a difference callers can see
    // through isNull.
    EXPECT_FALSE(AppExtendToText({}).isNull());
    ASSERT_EQ(search.m_results.size(), 1);
    // A search result puts the logo attribute into the logo path and leaves the URL null, the
    // reverse of a group list entry. Code that shows both has to look at the right field.
    EXPECT_EQ(search.m_results[0].group.m_strLogoPath, QStringLiteral("http://l"));
    EXPECT_TRUE(search.m_results[0].group.m_strLogoURL.isNull());
    EXPECT_EQ(search.m_results[0].group.m_nGroupType, GroupType_Closed);
    EXPECT_EQ(search.m_results[0].group.m_nGroupSort, 0);
    EXPECT_EQ(search.m_results[0].owner.m_strUserID, QStringLiteral("alice"));
    EXPECT_EQ(search.m_results[0].owner.m_strLogoPath, QStringLiteral("o"));

    const auto page = Parse<GetMemberListAdapter>(
        "<group><from>g1@group.mirel.test</from><app-extend>pageid=2,pagesize=50</app-extend><query>"
        "<item jid=\"bob@mirel.test\" affiliation=\"member\" proceeding=\"x\"><groupnick>B</groupnick>"
        "<show>away</show><status>忙</status></item>"
        "<item jid=\"carol@mirel.test\" affiliation=\"none\" proceeding=\"invite\"/></query></group>");
    EXPECT_EQ(page.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(page.m_appExtend.value(QStringLiteral("pageid")), QStringLiteral("2"));
    ASSERT_EQ(page.m_members.size(), 2);
    const MemberListItem bob = page.m_members.value(QStringLiteral("bob"));
    EXPECT_EQ(bob.member.m_strNick, QStringLiteral("B"));
    // The presence is stored as a number: "away" gives 1, and carol's item, which has no show
    // element, gives 8.
    EXPECT_EQ(bob.member.m_nPresence, 1);
    EXPECT_EQ(bob.member.m_strStatus, QStringLiteral("忙"));
    // A proceeding is dropped for someone who is already a member, as with bob's "x". It is kept
    // for carol, whose affiliation is "none".
    EXPECT_TRUE(bob.proceeding.isNull());
    const MemberListItem carol = page.m_members.value(QStringLiteral("carol"));
    EXPECT_EQ(carol.member.m_nPresence, 8);
    EXPECT_EQ(carol.proceeding, QStringLiteral("invite"));

    const auto role = Parse<SetAffiliationAdapter>(
        "<group><from>g1@group.mirel.test</from><to>me@mirel.test/pc</to><query>"
        "<item affiliation=\"admin\" jid=\"bob@mirel.test/pc\"><reason>r</reason></item></query></group>");
    // The outer to is the user who receives the notice; the person whose role changed is the one
    // in the item. Mixing them up would give the new role to the wrong user.
    EXPECT_EQ(role.m_strUserID, QStringLiteral("me"));
    EXPECT_EQ(role.m_member.m_strUserID, QStringLiteral("bob"));
    EXPECT_EQ(role.m_member.m_nAffiliation, Affiliation_Admin);

    // The form's first field is its type and is not read; "fixed" takes "fixtype".
    const auto config = Parse<GetGroupInfoAdapter>(
        "<group><from>g1@group.mirel.test</from><x>"
        "<field var=\"group#groupconfig_groupname\"><value>lost</value></field>"
        "<field var=\"group#groupconfig_groupdesc\"><value>描述</value></field>"
        "<field var=\"grouptype\"><value>fixed</value></field>"
        "<field var=\"group#groupconfig_fixtype\"><value>open</value></field>"
        "<field var=\"group#groupconfig_groupsort\"><value>7</value></field>"
        "<field var=\"group#groupconfig_ownerjid\"><value>alice@mirel.test</value></field>"
        "<field var=\"group#groupconfig_grouplabel\"/></x></group>");
    // The skipped field is found by its position, not by its name: this one is called groupname
    // and holds a value, yet the name stays null.
    EXPECT_TRUE(config.m_group.m_strGroupName.isNull());
    EXPECT_EQ(config.m_group.m_strGroupDesc, QStringLiteral("描述"));
    // The type is built from two fields, grouptype with the value "fixed" and then fixtype with
    // "open". Unlike its neighbours, grouptype has no group#groupconfig_ prefix.
    EXPECT_EQ(config.m_group.m_nGroupType, GroupType_Open);
    EXPECT_EQ(config.m_group.m_nGroupSort, 7);
    EXPECT_EQ(config.m_owner.m_strUserID, QStringLiteral("alice"));
    // A field without a value element leaves its target null.
    EXPECT_TRUE(config.m_group.m_strGroupLabel.isNull());

    // Here the form sits one level deeper, in an x inside query. FORM_TYPE takes the first place,
    // so the bulletin in second place is read.
    const auto submitted = Parse<ConfigGroupInfoAdapter>(
        "<group><from>g1@group.mirel.test</from><query><x><field var=\"FORM_TYPE\"/>"
        "<field var=\"group#groupconfig_groupbulletin\"><value>公告</value></field>"
        "<field var=\"group#groupconfig_ownernick\"><value>ignored</value></field></x></query></group>");
    EXPECT_EQ(submitted.m_group.m_strBulletin, QStringLiteral("公告"));
}

// One push adapter serves several kinds of event and has to tell them apart by their shape, since
// the documents have no element that names the kind.
TEST_F(GroupNotificationParsersTest, MemberInformationPushes)
{
    const auto nick = Parse<ChangeMemberInfoAdapter>(
        "<group><from>g1@group.mirel.test</from><to/><app-extend>pcpolicy=3</app-extend>"
        "<x><item affiliation=\"admin\"/><groupnick>新</groupnick><status code=\"210\"/></x></group>");
    EXPECT_EQ(nick.m_group.m_strGroupID, QStringLiteral("g1"));
    // The to element is empty and the from address has no resource, so the user ID is the whole
    // group address. Callers must not expect a bare user ID in this case.
    EXPECT_EQ(nick.m_member.m_strUserID, QStringLiteral("g1@group.mirel.test"));
    // The policy arrives as a pair in app-extend here, not as an attribute of the item.
    EXPECT_EQ(nick.m_group.m_nMsgPolicy, 3);
    EXPECT_EQ(nick.m_member.m_nAffiliation, Affiliation_Admin);
    EXPECT_EQ(nick.m_member.m_strNick, QStringLiteral("新"));
    EXPECT_EQ(nick.m_nStatusCode, 210);

    struct Push
    {
        const char* name;
        std::string text;
        int kind;
    };
    // Later checks pick entries by index (0, 2, 3 and 4), so a new case belongs at the end. The
    // near twins matter most: an owner item alone is an owner change, but followed by a member
    // item of type "preassign" it is a new member. A nick inside the member item means a new
    // member, while one beside it with status 210 means a nick change.
    const Push pushes[] = {
        {"new member",
         "<group><from>g1@group.mirel.test</from><x><item affiliation=\"member\" jid=\"bob@mirel.test\">"
         "<groupnick>B</groupnick></item></x></group>",
         MemberInfoAdapter::MemberPush_NewMember},
        {"owner change",
         "<group><from>g1@group.mirel.test</from><x><item affiliation=\"owner\" jid=\"bob@mirel.test\"/>"
         "</x></group>",
         MemberInfoAdapter::MemberPush_OwnerChange},
        {"owner of a pre-assigned group",
         "<group><from>g1@group.mirel.test</from><x>"
         "<item affiliation=\"owner\" jid=\"bob@mirel.test\"/>"
         "<item affiliation=\"member\" jid=\"me@mirel.test\" grouptype=\"preassign\">"
         "<groupname>预</groupname></item></x></group>",
         MemberInfoAdapter::MemberPush_NewMember},
        {"nick change",
         "<group><from>g1@group.mirel.test</from><x><item affiliation=\"member\" jid=\"bob@mirel.test\"/>"
         "<status code=\"210\"/><groupnick>BB</groupnick></x></group>",
         MemberInfoAdapter::MemberPush_NickChange},
        {"information change",
         "<group><from>g1@group.mirel.test/bob</from><x><item logo=\"l\">"
         "<describe>说明</describe></item></x></group>",
         MemberInfoAdapter::MemberPush_InfoChange},
        {"affiliation none",
         "<group><from>g1@group.mirel.test</from><x><item affiliation=\"none\" "
         "jid=\"bob@mirel.test\"/></x></group>",
         MemberInfoAdapter::MemberPush_None},
        {"no item", "<group><from>g1@group.mirel.test</from></group>", MemberInfoAdapter::MemberPush_None},
    };
    // The name is printed on failure, as the kind is only a number and would not show which
    // document was misread.
    for (const Push& p : pushes)
        EXPECT_EQ(Parse<MemberInfoAdapter>(p.text).m_nKind, p.kind) << p.name;

    const auto preassigned = Parse<MemberInfoAdapter>(pushes[2].text);
    // Both the owner and the member of the pre-assigned group are kept, and the group's type and
    // name come from the second item.
    ASSERT_EQ(preassigned.m_members.size(), 2);
    EXPECT_EQ(preassigned.m_group.m_nGroupType, GroupType_Preassigned);
    EXPECT_EQ(preassigned.m_group.m_strGroupName, QStringLiteral("预"));
    const auto newMember = Parse<MemberInfoAdapter>(pushes[0].text);
    ASSERT_EQ(newMember.m_members.size(), 1);
    EXPECT_EQ(newMember.m_members[0].m_strNick, QStringLiteral("B"));
    // A nick change fills the single m_member, whereas new members are put in the m_members list.
    // A reader has to check the kind before choosing between them.
    EXPECT_EQ(Parse<MemberInfoAdapter>(pushes[3].text).m_member.m_strNick, QStringLiteral("BB"));
    const auto info = Parse<MemberInfoAdapter>(pushes[4].text);
    // The item has no jid, so the member is taken from the resource of the from address.
    EXPECT_EQ(info.m_member.m_strUserID, QStringLiteral("bob"));
    EXPECT_EQ(info.m_member.m_strDesc, QStringLiteral("说明"));
    EXPECT_EQ(info.m_member.m_strLogoURL, QStringLiteral("l"));

    const auto presence = Parse<GetPresenceAdapter>(
        "<group><from>g1@group.mirel.test</from><query><item memberjid=\"g1@group.mirel.test/a/bob\">"
        "<show>dnd</show></item><item memberjid=\"carol\"/></query></group>");
    ASSERT_EQ(presence.m_results.size(), 2);
    EXPECT_EQ(presence.m_results[0].m_strUserID, QStringLiteral("bob"));
    // Only the difference from 8, the value for an item without show, is fixed here; the exact
    // number for "dnd" is left open.
    EXPECT_NE(presence.m_results[0].m_nPresence, 8);
    EXPECT_EQ(presence.m_results[1].m_strUserID, QStringLiteral("carol"));
    EXPECT_EQ(presence.m_results[1].m_nPresence, 8);
}

// A name a peer gives himself or his group is cut to 256 characters where it is read, a longer text
// to what a message view shows (20,000), on every path it comes in by.
TEST_F(GroupNotificationParsersTest, PeerNamesAndLongTextsAreCutWhereTheyAreRead)
{
    // Both lengths are far above their limits of 256 and 20,000, so a path that forgets to cut
    // shows up clearly in the size check.
    const std::string name(300000, 'n');
    const std::string text(30000, 't');
    const std::string push = "<group><from>g1@group.mirel.test</from><x>";
    // read holds its own QString, so it stays valid after the adapter it was taken from, often a
    // temporary, has been destroyed.
    struct Case
    {
        const char* path;
        QString read;
        int size;
    };
    // One document serves six of the cases below. The entry is stored by value because the adapter
    // that owned the list is gone at the end of this statement.
    const GroupListItem listed =
        Parse<GetGroupListAdapter>("<group><query><item jid=\"g1@group.mirel.test\" label=\"" + name +
                                   "\"><groupname>" + name + "</groupname><groupdesc>" + text +
                                   "</groupdesc><groupbulletin>" + text + "</groupbulletin><inviter nick=\"" +
                                   name + "\"/><owner><nick>" + name +
                                   "</nick></owner></item></query></group>")
            .m_groups.value(QStringLiteral("g1"));
    const auto page = Parse<GetMemberListAdapter>(
        "<group><query><item jid=\"bob@mirel.test\" affiliation=\"member\"><groupnick>" + name +
        "</groupnick><desc>" + text + "</desc></item></query></group>");
    // There is one entry per way in, since a limit applied in one adapter says nothing about the
    // others. A new adapter field that takes a peer's name or text needs its own entry. value(0)
    // gives a default member if none was read, so that case fails on size 0 and does not crash.
    const Case cases[] = {
        {"nick change",
         Parse<MemberInfoAdapter>(push +
                                  "<item affiliation=\"member\" jid=\"bob@mirel.test\"/><status "
                                  "code=\"303\"/><groupnick>" +
                                  name + "</groupnick></x></group>")
             .m_member.m_strNick,
         256},
        {"new member's nick",
         Parse<MemberInfoAdapter>(push + "<item affiliation=\"member\" jid=\"bob@mirel.test\"><groupnick>" +
                                  name + "</groupnick><desc>" + text + "</desc></item></x></group>")
             .m_members.value(0)
             .m_strNick,
         256},
        {"member page nick", page.m_members.value(QStringLiteral("bob")).member.m_strNick, 256},
        {"member page description", page.m_members.value(QStringLiteral("bob")).member.m_strDesc, 20000},
        {"own nick answer",
         Parse<ChangeMemberInfoAdapter>("<group><from>g1@group.mirel.test</from><x><groupnick>" + name +
                                        "</groupnick></x></group>")
             .m_member.m_strNick,
         256},
        {"list group name", listed.group.m_strGroupName, 256},
        {"list label", listed.group.m_strGroupLabel, 256},
        {"list inviter", listed.inviter.m_strNick, 256},
        {"list owner", listed.owner.m_strNick, 256},
        {"list introduction", listed.group.m_strGroupDesc, 20000},
        {"list bulletin", listed.group.m_strBulletin, 20000},
        {"invitation's group name",
         Parse<InviteAdapter>("<group><invite><groupname>" + name + "</groupname></invite></group>")
             .m_group.m_strGroupName,
         256},
        {"application's nick",
         Parse<ApplyToGroupAdapter>("<group><apply><nick>" + name + "</nick><reason>" + text +
                                    "</reason></apply></group>")
             .m_applicant.m_strNick,
         256},
    };
    // QString::size counts UTF-16 units, so the limits are in those units and not in visible
    // characters or bytes.
    for (const Case& c : cases)
        EXPECT_EQ(c.read.size(), c.size) << c.path;
    // A short one is taken whole, and a cut keeps a surrogate pair whole.
    EXPECT_EQ(Parse<MemberInfoAdapter>(push + "<item affiliation=\"member\" jid=\"b@mirel.test\"/><status "
                                              "code=\"303\"/><groupnick>Bo b</groupnick></x></group>")
                  .m_member.m_strNick,
              QStringLiteral("Bo b"));
    // This character takes four bytes in UTF-8 and two units in UTF-16. Repeated 200 times it
    // makes 400 units, of which 256 remain, that is 128 whole characters.
    const QString pairs = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(200);
    EXPECT_EQ(Parse<MemberInfoAdapter>(push +
                                       "<item affiliation=\"member\" jid=\"b@mirel.test\"/><status "
                                       "code=\"303\"/><groupnick>" +
                                       pairs.toStdString() + "</groupnick></x></group>")
                  .m_member.m_strNick,
              pairs.left(256));
}

// The same adapter reads an incoming message and the answer to a sent one; the answer carries ret
// and has no message element.
TEST_F(GroupNotificationParsersTest, GroupMessagesAndSendResults)
{
    const auto received = Parse<GroupMessageAdapter>(
        "<group><from>g1@group.mirel.test/bob</from><id>m1</id><message type=\"im-gp-public\">"
        "<fgnick>鲍勃</fgnick><body>&lt;b&gt;hi&lt;/b&gt;</body><html><body><p>one</p><p>two</p></body></"
        "html>"
        "<audio src=\"a\" playtime=\"4\"/><video src=\"v\" size=\"9\" thumbnail=\"t\"/><image src=\"i\"/>"
        "<delay stamp=\"2026-01-02T03:04:05Z\"/></message></group>");
    EXPECT_EQ(received.m_strGroupID, QStringLiteral("g1"));
    // The sender is the resource of the group address, and the nick comes from fgnick inside the
    // message.
    EXPECT_EQ(received.m_sender.m_strUserID, QStringLiteral("bob"));
    EXPECT_EQ(received.m_sender.m_strNick, QStringLiteral("鲍勃"));
    EXPECT_EQ(received.m_strMessageID, QStringLiteral("m1"));
    // The plain body is decoded once, so its tags come out as literal characters. Whoever shows it
    // as rich text has to escape it again.
    EXPECT_EQ(received.m_strBody, QStringLiteral("<b>hi</b>"));
    // Only the first element inside the html body is kept, with its own tags, so the paragraph
    // "two" is not part of the result.
    EXPECT_EQ(received.m_strHtml, QStringLiteral("<p>one</p>"));
    EXPECT_EQ(received.m_audio.playTime, 4);
    // A missing size reads as 0, so 0 cannot be told apart from an attribute that was left out.
    EXPECT_EQ(received.m_audio.size, 0);
    EXPECT_EQ(received.m_video.size, 9);
    EXPECT_EQ(received.m_video.thumbnail, QStringLiteral("t"));
    EXPECT_EQ(received.m_image.src, QStringLiteral("i"));
    // The stamp is only rewritten as text: the T becomes a space and the Z is dropped. The digits
    // do not change, so the value is still in UTC and not in local time.
    EXPECT_EQ(received.m_strDelayStamp, QStringLiteral("2026-01-02 03:04:05"));

    const auto noSlash = Parse<GroupMessageAdapter>(
        "<group><from>g1@group.mirel.test</from><message><delay stamp=\"2026-01-02 "
        "03:04Z\"/></message></group>");
    // With no slash in the address, the sender becomes the whole address, so a notice from the
    // group itself still has a sender that is not null.
    EXPECT_EQ(noSlash.m_sender.m_strUserID, QStringLiteral("g1@group.mirel.test"));
    // A stamp that already has a space and lacks seconds only loses its Z; no seconds are added.
    EXPECT_EQ(noSlash.m_strDelayStamp, QStringLiteral("2026-01-02 03:04"));

    // A message with a picture and nothing else keeps its picture.
    const auto picture = Parse<GroupMessageAdapter>(
        "<group><from>g1@group.mirel.test/bob</from><message><image src=\"http://i\" "
        "size=\"5\"/></message></group>");
    EXPECT_EQ(picture.m_image.src, QStringLiteral("http://i"));
    EXPECT_EQ(picture.m_image.size, 5);

    const auto result = Parse<GroupMessageAdapter>(
        "<group><from>g1@group.mirel.test/x</from><id>s1</id><ret>1</ret><error-code>403</error-code>"
        "<error-reason>禁言</error-reason></group>");
    // For a send result the sender stays null although the address ends in /x. The ret value goes
    // to the status code, separate from the error code 403.
    EXPECT_TRUE(result.m_sender.m_strUserID.isNull());
    EXPECT_EQ(result.m_nErrorCode, 403);
    EXPECT_EQ(result.m_nStatusCode, 1);
    EXPECT_EQ(result.m_strErrorReason, QStringLiteral("禁言"));
}

// What the address functions give for the forms the documents carry.
TEST_F(GroupNotificationParsersTest, AddressFunctions)
{
    EXPECT_EQ(ToUserJid(QStringLiteral("bob")), QStringLiteral("bob@mirel.test/pc"));
    // A complete address passes through unchanged, so converting twice does no harm.
    EXPECT_EQ(ToUserJid(QStringLiteral("bob@mirel.test/pc")), QStringLiteral("bob@mirel.test/pc"));
    EXPECT_TRUE(ToUserJid(QStringLiteral("bob@MIREL.test/pc")).isNull());  // not a bare id
    // The ID is found with or without the /pc resource, but the domain has to match: a foreign
    // domain or an empty name gives null, as the next lines show.
    EXPECT_EQ(FromUserJid(QStringLiteral("bob@mirel.test/pc")), QStringLiteral("bob"));
    EXPECT_EQ(FromUserJid(QStringLiteral("bob@mirel.test")), QStringLiteral("bob"));
    EXPECT_TRUE(FromUserJid(QStringLiteral("bob@elsewhere")).isNull());
    EXPECT_TRUE(FromUserJid(QStringLiteral("@mirel.test/pc")).isNull());
    EXPECT_EQ(FromGroupJid(QStringLiteral("g1@group.mirel.test/bob")), QStringLiteral("g1"));
    // A user domain is not accepted as a group address, so the two kinds of address cannot be
    // confused.
    EXPECT_TRUE(FromGroupJid(QStringLiteral("g1@mirel.test")).isNull());
    EXPECT_EQ(ToGroupJid(QStringLiteral("g1")), QStringLiteral("g1@group.mirel.test"));

    // The settings are read again once the file changes.
    WriteConfig(
        "[Domain]\nXmppDomain=other.test\nZorvclientXmppDomain=@other.test/pc\n"
        "GroupXmppDomain=@muc.other.test\n");
    // The new suffixes apply at once in the same process, so a value kept from the first calls
    // above would fail here. The user suffix in the settings already includes the /pc resource,
    // while the group suffix has none.
    EXPECT_EQ(ToGroupJid(QStringLiteral("g1")), QStringLiteral("g1@muc.other.test"));
    EXPECT_EQ(ToUserJid(QStringLiteral("bob")), QStringLiteral("bob@other.test/pc"));
}

}  // namespace
