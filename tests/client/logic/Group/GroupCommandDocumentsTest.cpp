// The command documents of the group adapters, compared with their expected texts, one table per
// command family, and the refusal of ids that could change an address.
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using grouptest::Flat;
using grouptest::GroupFixture;

struct Golden
{
    const char* name;
    std::function<std::unique_ptr<GroupAdapter>()> make;
    const char* expected;
};

template <typename A, typename Fill>
std::function<std::unique_ptr<GroupAdapter>()> Make(Fill fill)
{
    return [fill] {
        auto adapter = std::make_unique<A>();
        fill(*adapter);
        return std::unique_ptr<GroupAdapter>(std::move(adapter));
    };
}

CGroupMemberDetail Member(const char* id, const char* nick = nullptr)
{
    CGroupMemberDetail m;
    m.m_strUserID = QString::fromUtf8(id);
    if (nick)
        m.m_strNick = QString::fromUtf8(nick);
    return m;
}

class GroupCommandDocumentsTest : public GroupFixture
{
protected:
    void Check(const std::vector<Golden>& table)
    {
        for (const Golden& g : table) {
            const std::unique_ptr<GroupAdapter> adapter = g.make();
            EXPECT_EQ(Flat(adapter->coder()), g.expected) << g.name;
            EXPECT_FALSE(adapter->Refused()) << g.name;
        }
    }
};

TEST_F(GroupCommandDocumentsTest, CreateByGroupType)
{
    auto create = [](int type) {
        return Make<CreateGroupAdapter>([type](CreateGroupAdapter& a) {
            a.m_creator = Member("me", "Me");
            a.m_group.m_nGroupType = type;
            a.m_group.m_strGroupName = QStringLiteral("组<&>");
        });
    };
    Check({
        {"open", create(1),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to>"
         "<apply grouptype=\"fixed\" fixtype=\"open\"><groupname>组&lt;&amp;&gt;</groupname>"
         "<groupnick>Me</groupnick><groupsort>-1</groupsort></apply></group>"},
        {"session", create(3),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to>"
         "<apply grouptype=\"session\"><groupname>组&lt;&amp;&gt;</groupname>"
         "<groupnick>Me</groupnick><groupsort>-1</groupsort></apply></group>"},
        {"unknown type", create(0),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to>"
         "<apply grouptype=\"error\"><groupname>组&lt;&amp;&gt;</groupname>"
         "<groupnick>Me</groupnick><groupsort>-1</groupsort></apply></group>"},
    });
}

TEST_F(GroupCommandDocumentsTest, InviteAcceptAndDecline)
{
    Check({
        {"invite with a person", Make<InviteAdapter>([](InviteAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_inviter = Member("me", "Me");
             a.m_invitees = {Member("bob", "Bob"), Member("carol")};
             a.m_strReason = QStringLiteral("来");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><invite>"
         "<item to=\"bob@mirel.test\"><groupnick>Bob</groupnick></item><item to=\"carol@mirel.test\"/>"
         "<person nick=\"Me\"/><reason>来</reason></invite></group>"},
        {"invite without invitees or person", Make<InviteAdapter>([](InviteAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_inviter.m_strUserID = QStringLiteral("me");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><invite/></group>"},
        {"accept an invitation, policy 0", Make<AcceptAdapter>([](AcceptAdapter& a) {
             a.m_strMode = QStringLiteral("invite");
             a.m_member = Member("me", "Me");
             a.m_group.m_strGroupID = QStringLiteral("g1");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<apply><groupnick>Me</groupnick></apply></group>"},
        {"accept an invitation, policy 7", Make<AcceptAdapter>([](AcceptAdapter& a) {
             a.m_strMode = QStringLiteral("invite");
             a.m_member.m_strUserID = QStringLiteral("me");
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_group.m_nMsgPolicy = 7;
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><apply pcpolicy=\"0\"/></group>"},
        {"accept an application", Make<AcceptAdapter>([](AcceptAdapter& a) {
             a.m_strMode = QStringLiteral("apply");
             a.m_strAdminID = QStringLiteral("me");
             a.m_member = Member("bob");
             a.m_member.m_nAffiliation = Affiliation_Member;
             a.m_group.m_strGroupID = QStringLiteral("g1");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<query><item affiliation=\"member\" jid=\"bob@mirel.test\"/></query></group>"},
        {"accept in an unknown mode", Make<AcceptAdapter>([](AcceptAdapter& a) {
             a.m_strMode = QStringLiteral("Invite");
             a.m_member.m_strUserID = QStringLiteral("me");
         }),
         "<group/>"},
        {"decline an invitation", Make<DeclineAdapter>([](DeclineAdapter& a) {
             a.m_strMode = QStringLiteral("invite");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strInviterOrAdminID = QStringLiteral("alice");
             a.m_strInviteeOrApplicantID = QStringLiteral("me");
             a.m_strReason = QStringLiteral("no");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<decline to=\"alice@mirel.test\"><reason>no</reason></decline></group>"},
        {"decline an application", Make<DeclineAdapter>([](DeclineAdapter& a) {
             a.m_strMode = QStringLiteral("apply");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strInviterOrAdminID = QStringLiteral("me");
             a.m_strInviteeOrApplicantID = QStringLiteral("bob");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<decline to=\"bob@mirel.test/pc\"/></group>"},
        {"apply", Make<ApplyToGroupAdapter>([](ApplyToGroupAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_group.m_nMsgPolicy = 3;
             a.m_applicant = Member("me", "Me");
             a.m_applicant.m_strDesc = QStringLiteral("d");
             a.m_strReason = QStringLiteral("r");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<apply pcpolicy=\"3\"><describe>d</describe><reason>r</reason><nick>Me</nick></apply></group>"},
    });
}

TEST_F(GroupCommandDocumentsTest, LeaveRemoveDestroyAndList)
{
    Check({
        {"quit", Make<QuitGroupAdapter>([](QuitGroupAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strMemberID = QStringLiteral("me");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to></group>"},
        {"remove two", Make<MemberRemoveAdapter>([](MemberRemoveAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strActorID = QStringLiteral("me");
             a.m_removeIDs = QStringList{QStringLiteral("bob"), QStringLiteral("carol")};
             a.m_strReason = QStringLiteral("bye");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><query>"
         "<item memberjid=\"g1@group.mirel.test/bob\" affiliation=\"none\"><reason>bye</reason></item>"
         "<item memberjid=\"g1@group.mirel.test/carol\" affiliation=\"none\"><reason>bye</reason></item>"
         "</query></group>"},
        {"destroy", Make<DestroyGroupAdapter>([](DestroyGroupAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strUserID = QStringLiteral("me");
             a.m_strReason = QStringLiteral("done");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<query><destroy><reason>done</reason></destroy></query></group>"},
        {"list unfiltered",
         Make<GetGroupListAdapter>([](GetGroupListAdapter& a) { a.m_member = Member("me"); }),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to><query><item/></query></group>"},
        {"list of owned groups", Make<GetGroupListAdapter>([](GetGroupListAdapter& a) {
             a.m_member = Member("me");
             a.m_member.m_nAffiliation = Affiliation_Owner;
         }),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to>"
         "<query><item affiliation=\"owner\"/></query></group>"},
        {"empty user id is the suffix alone", Make<QuitGroupAdapter>([](QuitGroupAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strMemberID = QStringLiteral("");
         }),
         "<group><from>@mirel.test/pc</from><to>g1@group.mirel.test</to></group>"},
    });
}

TEST_F(GroupCommandDocumentsTest, SearchMembersRolesAndPresence)
{
    Check({
        {"search without app-extend", Make<SearchGroupAdapter>([](SearchGroupAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_strCndType = QStringLiteral("fuzzy");
             a.m_cndValues = QStringList{QStringLiteral("组"), QStringLiteral("x")};
             a.m_nPageID = 2;
             a.m_nPageSize = 10;
         }),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to><query>"
         "<item cndtype=\"fuzzy\" cndvalue=\"组,x\" pageid=\"2\" pagesize=\"10\"/></query></group>"},
        {"search with app-extend", Make<SearchGroupAdapter>([](SearchGroupAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_appExtend.insert(QStringLiteral("b"), QStringLiteral("2"));
             a.m_appExtend.insert(QStringLiteral("a"), QStringLiteral("1"));
         }),
         "<group><from>me@mirel.test/pc</from><to>group.mirel.test</to><app-extend>a=1,b=2</app-extend>"
         "<query><item cndtype=\"\" cndvalue=\"\" pageid=\"0\" pagesize=\"0\"/></query></group>"},
        {"member page", Make<GetMemberListAdapter>([](GetMemberListAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_nPageID = 3;
             a.m_nPageSize = 50;
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<app-extend>pageid=3,pagesize=50</app-extend><query><item pageid=\"3\" pagesize=\"50\"/></query>"
         "</group>"},
        {"hand over", Make<SetAffiliationAdapter>([](SetAffiliationAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_member = Member("bob");
             a.m_member.m_nAffiliation = Affiliation_Owner;
             a.m_strReason = QStringLiteral("yours");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to>"
         "<query><item affiliation=\"owner\" jid=\"bob@mirel.test\"><reason>yours</reason></item></query>"
         "</group>"},
        {"presence", Make<GetPresenceAdapter>([](GetPresenceAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_memberIDs = {QStringLiteral("bob"), QStringLiteral("carol")};
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><query>"
         "<item memberjid=\"g1@group.mirel.test/bob\"/><item memberjid=\"g1@group.mirel.test/carol\"/>"
         "</query></group>"},
        {"get configuration", Make<GetGroupInfoAdapter>([](GetGroupInfoAdapter& a) {
             a.m_strUserID = QStringLiteral("me");
             a.m_group.m_strGroupID = QStringLiteral("g1");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to></group>"},
    });
}

TEST_F(GroupCommandDocumentsTest, ConfigurationFormAndMemberInformation)
{
    const char form[] =
        "<field var=\"FORM_TYPE\"><value>http://jabber.org/protocol/group#groupconfig</value></field>";
    auto config = [](int type, bool logo) {
        return Make<ConfigGroupInfoAdapter>([type, logo](ConfigGroupInfoAdapter& a) {
            a.m_strUserID = QStringLiteral("me");
            a.m_group.m_strGroupID = QStringLiteral("g1");
            a.m_group.m_nGroupType = type;
            a.m_group.m_strGroupName = QStringLiteral("名");
            a.m_group.m_strBulletin = QStringLiteral("");
            a.m_group.m_nGroupSort = 5;
            if (logo)
                a.m_group.m_strLogoURL = QStringLiteral("http://l");
        });
    };
    const std::string head = "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><query><x>";
    const std::string name =
        "<field var=\"group#groupconfig_groupname\"><value>名</value></field>"
        "<field var=\"group#groupconfig_groupbulletin\"><value/></field>"
        "<field var=\"group#groupconfig_groupsort\"><value>5</value></field>";
    const std::string closed =
        head + form + name +
        "<field var=\"group#groupconfig_grouptype\"><value>fixed</value></field>"
        "<field var=\"group#groupconfig_fixtype\"><value>close</value></field>"
        "<field label=\"Group LOGO\" type=\"text-single\" var=\"group#groupconfig_grouplogo\">"
        "<value>http://l</value></field></x></query></group>";
    const std::string chatBar = head + form + name + "</x></query></group>";
    Check({
        {"closed group with a logo", config(2, true), closed.c_str()},
        {"chat bar", config(3, false), chatBar.c_str()},
        {"own nick", Make<ChangeMemberInfoAdapter>([](ChangeMemberInfoAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_member = Member("me", "新名");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><groupnick>新名</groupnick></"
         "group>"},
        {"a member's nick", Make<ChangeMemberInfoAdapter>([](ChangeMemberInfoAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_member = Member("bob", "B");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><groupnick>B</groupnick>"
         "<memberjid>bob@mirel.test</memberjid></group>"},
        {"details with policy 7", Make<ChangeMemberInfoAdapter>([](ChangeMemberInfoAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_group.m_nMsgPolicy = 7;
             a.m_member.m_strUserID = QStringLiteral("me");
             a.m_member.m_strDesc = QStringLiteral("说明");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><app-extend>pcpolicy=0</app-extend>"
         "<query><item pcpolicy=\"0\"><describe>说明</describe></item></query></group>"},
        {"details with policy 0", Make<ChangeMemberInfoAdapter>([](ChangeMemberInfoAdapter& a) {
             a.m_group.m_strGroupID = QStringLiteral("g1");
             a.m_member.m_strUserID = QStringLiteral("me");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><query><item/></query></group>"},
    });
    ChangeMemberInfoAdapter nick;
    nick.m_member.m_strNick = QStringLiteral("");
    EXPECT_EQ(nick.CommandId(), 430);
    EXPECT_EQ(ChangeMemberInfoAdapter().CommandId(), 431);
}

TEST_F(GroupCommandDocumentsTest, GroupMessages)
{
    Check({
        {"public text, null body", Make<GroupMessageAdapter>([](GroupMessageAdapter& a) {
             a.m_sender = Member("me");
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strType = QStringLiteral("im-gp-public");
             a.m_strHtml = QStringLiteral("<p>hi</p>");
         }),
         "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to><message type=\"im-gp-public\">"
         "<body/><html><body xmlns=\"http://www.w3.org/1999/xhtml\">&lt;p&gt;hi&lt;/p&gt;</body></html>"
         "</message></group>"},
        {"private video without thumbnail", Make<GroupMessageAdapter>([](GroupMessageAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strPrivateRecipient = QStringLiteral("bob");
             a.m_strType = QStringLiteral("im-gp-private");
             a.m_strBody = QStringLiteral("看");
             a.m_video.src = QStringLiteral("http://v");
         }),
         "<group><to>g1@group.mirel.test/bob</to><message type=\"im-gp-private\"><body>看</body>"
         "<video src=\"http://v\" size=\"0\" playtime=\"0\" thumbnail=\"\"/></message></group>"},
        {"location only for its type, emoji only with an id",
         Make<GroupMessageAdapter>([](GroupMessageAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strType = QStringLiteral("im-gp-public");
             a.m_location.desc = QStringLiteral("here");
             a.m_emoji.alt = QStringLiteral("[smile]");
         }),
         "<group><to>g1@group.mirel.test</to><message type=\"im-gp-public\"><body/></message></group>"},
        {"location and emoji", Make<GroupMessageAdapter>([](GroupMessageAdapter& a) {
             a.m_strGroupID = QStringLiteral("g1");
             a.m_strType = QStringLiteral("im-gp-locshare");
             a.m_location.longitude = QStringLiteral("116.3");
             a.m_location.latitude = QStringLiteral("39.9");
             a.m_location.desc = QStringLiteral("北京");
             a.m_emoji.ttid = QStringLiteral("7");
             a.m_audio.src = QStringLiteral("http://a");
             a.m_audio.size = 10;
             a.m_audio.playTime = 3;
             a.m_image.src = QStringLiteral("http://i");
             a.m_image.alt = QStringLiteral("pic");
         }),
         "<group><to>g1@group.mirel.test</to><message type=\"im-gp-locshare\"><body/>"
         "<audio src=\"http://a\" size=\"10\" playtime=\"3\"/><image src=\"http://i\" alt=\"pic\" "
         "size=\"0\"/>"
         "<location lo=\"116.3\" la=\"39.9\" desc=\"北京\"/><emoji ttid=\"7\"/></message></group>"},
    });
}

// Ids that would change an address or an app-extend text are refused before a document is sent.
TEST_F(GroupCommandDocumentsTest, UnsafeIdsAreRefusedAndNothingIsSent)
{
    compframe::ScriptHost host;
    for (const char* bad : {"bob@evil", "g/1", "a,b", "a=b", "a b", "a\nb", "a\x01"}) {
        const QString id = QString::fromLatin1(bad);
        QuitGroupAdapter quit;
        quit.m_strGroupID = id;
        quit.m_strMemberID = QStringLiteral("me");
        EXPECT_EQ(ExecuteGroupCommand(GroupCommand_Quit, quit), GroupRequest_Failed) << bad;
        EXPECT_TRUE(quit.Refused()) << bad;

        InviteAdapter invite;
        invite.m_group.m_strGroupID = QStringLiteral("g1");
        invite.m_inviter.m_strUserID = QStringLiteral("me");
        invite.m_invitees = {Member(bad)};
        EXPECT_EQ(ExecuteGroupCommand(GroupCommand_Invite, invite), GroupRequest_Failed) << bad;

        GetPresenceAdapter presence;
        presence.m_strGroupID = QStringLiteral("g1");
        presence.m_memberIDs = {id};
        EXPECT_EQ(ExecuteGroupCommand(GroupCommand_GetPresence, presence), GroupRequest_Failed) << bad;

        GroupMessageAdapter message;
        message.m_strGroupID = QStringLiteral("g1");
        message.m_strPrivateRecipient = id;
        EXPECT_EQ(ExecuteGroupCommand(GroupCommand_SendMessage, message), GroupRequest_Failed) << bad;
    }
    SearchGroupAdapter search;
    search.m_appExtend.insert(QStringLiteral("k"), QStringLiteral("1,x=2"));
    EXPECT_EQ(ExecuteGroupCommand(GroupCommand_Search, search), GroupRequest_Failed);
    EXPECT_TRUE(host.CallsOf("ExecuteCommand").empty());

    // An id already in address form is taken as it is.
    QuitGroupAdapter full;
    full.m_strGroupID = QStringLiteral("g1@group.mirel.test");
    full.m_strMemberID = QStringLiteral("me@mirel.test/pc");
    EXPECT_EQ(Flat(full.coder()), "<group><from>me@mirel.test/pc</from><to>g1@group.mirel.test</to></group>");
    EXPECT_FALSE(full.Refused());
}

TEST_F(GroupCommandDocumentsTest, CommandsGoToTheGroupServiceAndAHostFailureIsReported)
{
    compframe::ScriptHost host;
    DestroyGroupAdapter destroy;
    destroy.m_strGroupID = QStringLiteral("g1");
    destroy.m_strUserID = QStringLiteral("me");
    EXPECT_EQ(ExecuteGroupCommand(GroupCommand_Destroy, destroy), GroupRequest_Sent);
    const auto calls = host.CallsOf("ExecuteCommand");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "{A55DF4CE-A99F-431c-32A0-10A44AD8FC68}");
    EXPECT_EQ(calls[0].id, 420);
    EXPECT_NE(calls[0].input.find("<destroy"), std::string::npos);

    host.SetCommandAnswer(kGroupServiceId, 420, 5, std::string());
    EXPECT_EQ(ExecuteGroupCommand(GroupCommand_Destroy, destroy), GroupRequest_Failed);
}

}  // namespace
