// The documents of creating a group, inviting, accepting and declining, applying, leaving,
// removing members, dissolving and the own group list.
#include "client/core/ClientConfig.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupDocumentText.h"

using namespace groupdoc;

namespace {

// Writes the fields of the membership adapters as XML documents for the group service, and reads
// its answers and notices back into the same fields. Each parser() rewinds the document and then
// looks values up by path. The document's position is shared state: an attribute or text read
// right after a successful Find belongs to the element just found, so such reads must not move
// behind another lookup. The accept and decline adapters write according to m_strMode, which must
// be set beforehand.
void ReadFromGroup(CXML& document, QString& groupId)
{
    // Without a /group/from element the caller's id keeps its earlier value; nothing is cleared
    // here.
    if (Find(document, "/group/from"))
        groupId = FromGroupJid(Data(document));
}

}  // namespace

// ---- 402 create ----

CXML CreateGroupAdapter::coder() const
{
    Begin();
    Writer w;
    w.OptElem("from", UserJid(m_creator.m_strUserID));
    // The request goes to the service's domain because the group has no id yet; parser() takes the
    // id from the answer.
    w.Elem("to", GetGroupDomain());
    w.Elem("apply");
    // Open and closed groups take two attributes, grouptype "fixed" and the actual kind in
    // fixtype; other types stand in grouptype alone. parser() hands both attributes to TypeText,
    // so the two sides must change together.
    if (m_group.m_nGroupType == GroupType_Open || m_group.m_nGroupType == GroupType_Closed) {
        w.Attr("grouptype", QStringLiteral("fixed"));
        w.Attr("fixtype", GroupTypeToString(m_group.m_nGroupType));
    } else {
        w.Attr("grouptype", GroupTypeToString(m_group.m_nGroupType));
    }
    w.Into();
    w.OptElem("groupname", m_group.m_strGroupName);
    w.OptElem("groupnick", m_creator.m_strNick);
    w.OptElem("groupdesc", m_group.m_strGroupDesc);
    w.OptElem("grouplabel", m_group.m_strGroupLabel);
    w.Elem("groupsort", Decimal(m_group.m_nGroupSort));
    w.Out();
    return w.Take();
}

void CreateGroupAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_group.m_strGroupID);
    ReadError(d);
    if (Find(d, "/group/x/item")) {
        m_creator.m_nAffiliation = StringToAffiliation(Attr(d, "affiliation"));
        m_group.m_nGroupType = StringToGroupType(TypeText(Attr(d, "grouptype"), Attr(d, "fixtype")));
        m_group.m_nMaxMembers = static_cast<qint16>(Number(d.GetAttrib("maxgroupsize")));
    }
    NameIf(d, "/group/x/item/groupname", m_group.m_strGroupName);
    NameIf(d, "/group/x/item/groupnick", m_creator.m_strNick);
    LongTextIf(d, "/group/x/item/groupdesc", m_group.m_strGroupDesc);
    if (Find(d, "/group/x/item/groupsort"))
        m_group.m_nGroupSort = static_cast<qint16>(Number(d.GetData()));
    NameIf(d, "/group/x/item/grouplabel", m_group.m_strGroupLabel);
    // The service may send two status elements; the second one holds the result.
    if (Find(d, "/group/x/status")) {
        m_nStatusCode = Number(d.GetAttrib("code"));
        // The search goes on from the first status element to the next. Codes 110 and 201 in that
        // order end as 201, while a lone 110 stays 110; Create_NtfCallBack takes either as
        // success.
        if (d.FindElem("status"))
            m_nStatusCode = Number(d.GetAttrib("code"));
    }
}

// ---- 405 invite ----

CXML InviteAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_inviter.m_strUserID), GroupJid(m_group.m_strGroupID));
    w.Elem("invite");
    w.Into();
    // Each round closes its own item, so the next one becomes a sibling and not a child. An empty
    // list leaves invite without items.
    for (const CGroupMemberDetail& invitee : m_invitees) {
        w.Elem("item");
        w.OptAttr("to", AtDomain(invitee.m_strUserID));
        w.Into();
        w.OptElem("groupnick", invitee.m_strNick);
        w.Out();
    }
    // The test is for null, not for empty: a nick set to an empty string still produces the person
    // element.
    if (!m_inviter.m_strNick.isNull() || !m_inviter.m_strLogoURL.isNull()) {
        w.Elem("person");
        w.OptAttr("nick", m_inviter.m_strNick);
        w.OptAttr("logo", m_inviter.m_strLogoURL);
    }
    w.OptElem("reason", m_strReason);
    w.Out();
    return w.Take();
}

void InviteAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_group.m_strGroupID);
    ReadError(d);
    if (Find(d, "/group/invite")) {
        m_inviter.m_strUserID = FromUserJid(Attr(d, "from"));
        m_group.m_nGroupType = StringToGroupType(Attr(d, "grouptype"));
    }
    NameIf(d, "/group/invite/groupname", m_group.m_strGroupName);
    LongTextIf(d, "/group/invite/groupdesc", m_group.m_strGroupDesc);
    DataIf(d, "/group/invite/grouplogo", m_group.m_strLogoURL);
    if (Find(d, "/group/invite/person")) {
        NameAttrIf(d, "nick", m_inviter.m_strNick);
        AttrIf(d, "logo", m_inviter.m_strLogoURL);
    }
    LongTextIf(d, "/group/invite/reason", m_strReason);
}

// ---- 406 / 412 accept ----

CXML AcceptAdapter::coder() const
{
    Begin();
    Writer w;
    // In mode "apply" an administrator admits an applicant, and the item carries the granted role
    // and the applicant's address. In mode "invite" the user answers an invitation with an apply
    // element of his own. Any other mode writes neither addresses nor body.
    if (m_strMode == QLatin1String("apply")) {
        w.Addresses(UserJid(m_strAdminID), GroupJid(m_group.m_strGroupID));
        w.Elem("query");
        w.Into();
        w.Elem("item");
        w.Attr("affiliation", AffiliationToString(m_member.m_nAffiliation));
        w.OptAttr("jid", AtDomain(m_member.m_strUserID));
        w.Out();
    } else if (m_strMode == QLatin1String("invite")) {
        w.Addresses(UserJid(m_member.m_strUserID), GroupJid(m_group.m_strGroupID));
        w.Elem("apply");
        if (m_group.m_nMsgPolicy != 0)
            w.Attr("pcpolicy", GroupMsgPolicyToInt(m_group.m_nMsgPolicy));
        w.Into();
        w.OptElem("groupnick", m_member.m_strNick);
        w.OptElem("describe", m_member.m_strDesc);
        w.Out();
    }
    return w.Take();
}

void AcceptAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_group.m_strGroupID);
    ReadError(d);
}

// ---- 407 / 411 decline ----

CXML DeclineAdapter::coder() const
{
    Begin();
    Writer w;
    const bool apply = m_strMode == QLatin1String("apply");
    if (!apply && m_strMode != QLatin1String("invite"))
        return w.Take();
    // An administrator declines an application, or an invitee an invitation.
    const QString& from = apply ? m_strInviterOrAdminID : m_strInviteeOrApplicantID;
    // The sender is the one who declines. With administrator A and applicant B, mode "apply" sends
    // from A and names B in decline; with inviter A and invitee B, mode "invite" sends from B and
    // names A. The address form differs too: UserJid for an applicant, AtDomain for an inviter.
    w.Addresses(UserJid(from), GroupJid(m_strGroupID));
    w.Elem("decline");
    w.OptAttr("to", apply ? UserJid(m_strInviteeOrApplicantID) : AtDomain(m_strInviterOrAdminID));
    w.Into();
    w.OptElem("reason", m_strReason);
    w.Out();
    return w.Take();
}

void DeclineAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_strGroupID);
    QString receiver;
    if (Find(d, "/group/to"))
        receiver = FromUserJid(Data(d));
    ReadError(d);
    QString decliner;
    if (Find(d, "/group/decline"))
        decliner = BareIdOf(Attr(d, "from"));
    LongTextIf(d, "/group/decline/reason", m_strReason);
    // The mode must be set before parsing, as it alone tells the roles apart. Receiver B and
    // decliner A give administrator A and applicant B in mode "apply"; any other mode, an unset
    // one included, is read as an invitation. A missing element empties its field instead of
    // keeping the earlier value.
    const bool apply = m_strMode == QLatin1String("apply");
    m_strInviterOrAdminID = apply ? decliner : receiver;
    m_strInviteeOrApplicantID = apply ? receiver : decliner;
}

// ---- 410 apply ----

CXML ApplyToGroupAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_applicant.m_strUserID), GroupJid(m_group.m_strGroupID));
    w.Elem("apply");
    if (m_group.m_nMsgPolicy != 0)
        w.Attr("pcpolicy", GroupMsgPolicyToInt(m_group.m_nMsgPolicy));
    w.Into();
    w.OptElem("describe", m_applicant.m_strDesc);
    w.OptElem("reason", m_strReason);
    // The element is nick here, not groupnick as in the accept document, and parser() reads it
    // back under that name.
    w.OptElem("nick", m_applicant.m_strNick);
    w.Out();
    return w.Take();
}

void ApplyToGroupAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_group.m_strGroupID);
    ReadError(d);
    if (Find(d, "/group/apply")) {
        m_applicant.m_strUserID = FromUserJid(Attr(d, "from"));
        if (d.FindAttrib("pcpolicy"))
            m_group.m_nMsgPolicy = IntToGroupMsgPolicy(Number(d.GetAttrib("pcpolicy")));
    }
    LongTextIf(d, "/group/apply/describe", m_applicant.m_strDesc);
    LongTextIf(d, "/group/apply/reason", m_strReason);
    NameIf(d, "/group/apply/nick", m_applicant.m_strNick);
}

// ---- 413 quit ----

CXML QuitGroupAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strMemberID), GroupJid(m_strGroupID));
    return w.Take();
}

void QuitGroupAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    // The presence of the element decides, not its value. A code of 0 therefore ends here too, and
    // ErrorCallBack_QuitGroup takes it as the own leave having gone through. This form names no
    // member, so m_strMemberID stays untouched.
    if (Find(d, "/group/error-code")) {
        m_nErrorCode = Number(d.GetData());
        ReadFromGroup(d, m_strGroupID);
        DataIf(d, "/group/error-reason", m_strErrorReason);
        return;
    }
    // A member left: the notice comes from the member's occupant address, group "/" member.
    if (Find(d, "/group/from")) {
        // "g/1001" gives the group part "g" and member 1001. split() returns at least one part
        // even for empty text, so at(0) exists; without a slash the member id stays as it was.
        const QStringList parts = Data(d).split(QLatin1Char('/'));
        m_strGroupID = FromGroupJid(parts.at(0));
        if (parts.size() > 1)
            m_strMemberID = parts.at(1);
    }
    if (Find(d, "/group/status") && d.FindAttrib("code"))
        m_nStatusCode = Number(d.GetAttrib("code"));
}

// ---- 414 remove members ----

CXML MemberRemoveAdapter::coder() const
{
    Begin();
    Writer w;
    const QString group = GroupJid(m_strGroupID);
    w.Addresses(UserJid(m_strActorID), group);
    w.Elem("query");
    w.Into();
    for (const QString& id : m_removeIDs) {
        w.Elem("item");
        if (!id.isNull())
            w.Attr("memberjid", MemberJid(group, id));
        w.Attr("affiliation", QStringLiteral("none"));
        w.Into();
        w.OptElem("reason", m_strReason);
        w.Out();
    }
    w.Out();
    return w.Take();
}

// Reads two documents: the answer to the remover, with the member under /group/query/item, and the
// notice to the removed user, with the actor under /group/item. MemberRemove_NtfCallBack uses
// m_strRemovedID and MemberKicked_NtfCallBack uses m_strActorID.
void MemberRemoveAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_strGroupID);
    ReadError(d);
    if (Find(d, "/group/query/item"))
        m_strRemovedID = AfterLastSlash(Attr(d, "memberjid"));
    LongTextIf(d, "/group/query/item/reason", m_strReason);
    if (Find(d, "/group/item/actor"))
        m_strActorID = BareIdOf(Attr(d, "jid"));
    LongTextIf(d, "/group/item/reason", m_strReason);
}

// ---- 420 destroy ----

CXML DestroyGroupAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strUserID), GroupJid(m_strGroupID));
    w.Elem("query");
    w.Into();
    w.Elem("destroy");
    w.Into();
    w.OptElem("reason", m_strReason);
    w.Out();
    w.Out();
    return w.Take();
}

// Delete_NtfCallBack parses both the answer to the own request and the notice of a dissolved group
// with this. The reason is looked up under x, not under query where coder() writes it.
void DestroyGroupAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromGroup(d, m_strGroupID);
    if (Find(d, "/group/to"))
        m_strUserID = FromUserJid(Data(d));
    ReadError(d);
    LongTextIf(d, "/group/x/destroy/reason", m_strReason);
}

// ---- 421 own group list ----

CXML GetGroupListAdapter::coder() const
{
    Begin();
    Writer w;
    w.OptElem("from", UserJid(m_member.m_strUserID));
    w.Elem("to", GetGroupDomain());
    w.Elem("query");
    w.Into();
    w.Elem("item");
    if (m_member.m_nAffiliation != 0)
        w.Attr("affiliation", AffiliationToString(m_member.m_nAffiliation));
    w.Out();
    return w.Take();
}

namespace {

// The administrators' nicks of a list item, joined with ","; administrators without a nick are
// left out.
QString AdminNicks(CXML& item)
{
    QStringList nicks;
    // The lookups in ReadListItem have moved the position, so the walk starts afresh at the item
    // element and its first child.
    item.ResetPos();
    item.FindElem();
    item.ResetChildPos();
    while (item.FindChildElem("admin")) {
        item.IntoElem();
        item.ResetChildPos();
        if (item.FindChildElem("nick")) {
            const QString nick = Text(item.GetChildData());
            if (!nick.isEmpty())
                nicks << BoundedPeerText(nick);
        }
        // Runs for administrators without a nick too; staying inside admin would make the next
        // search miss the item's other children.
        item.OutOfElem();
    }
    return nicks.join(QLatin1Char(','));
}

// The item must arrive positioned on its root element, because the attributes are read before the
// first lookup moves away from it.
GroupListItem ReadListItem(CXML& item)
{
    GroupListItem entry;
    CGroupDetail& group = entry.group;
    group.m_strGroupID = FromGroupJid(Attr(item, "jid"));
    group.m_nGroupType = StringToGroupType(TypeText(Attr(item, "type"), Attr(item, "fixtype")));
    group.m_nGroupSort = static_cast<qint16>(Number(item.GetAttrib("sort")));
    AttrIf(item, "logo", group.m_strLogoURL);
    NameAttrIf(item, "label", group.m_strGroupLabel);
    AttrIf(item, "createtime", group.m_strCreateTime);
    group.m_nAffiliation = StringToAffiliation(Attr(item, "affiliation"));
    // The proceeding is read only while the user has no role, that is for memberships still open;
    // with another role the field is left alone.
    if (group.m_nAffiliation == Affiliation_None)
        group.m_strProceeding = Attr(item, "proceeding");
    group.m_nMsgPolicy = IntToGroupMsgPolicy(Number(item.GetAttrib("pcpolicy")));
    if (Find(item, "/item/inviter")) {
        QString jid;
        if (AttrIf(item, "jid", jid))
            entry.inviter.m_strUserID = BareIdOf(jid);
        AttrIf(item, "logo", entry.inviter.m_strLogoURL);
        NameAttrIf(item, "nick", entry.inviter.m_strNick);
        LongTextIf(item, "/item/inviter/reason", entry.reason);
    }
    NameIf(item, "/item/groupname", group.m_strGroupName);
    LongTextIf(item, "/item/groupdesc", group.m_strGroupDesc);
    LongTextIf(item, "/item/groupbulletin", group.m_strBulletin);
    if (Find(item, "/item/membercount"))
        group.m_nMemberCount = static_cast<qint16>(Number(item.GetData()));
    if (Find(item, "/item/owner")) {
        entry.owner.m_strLogoURL = Attr(item, "logo");
        entry.owner.m_strUserID = BareIdOf(Attr(item, "jid"));
        NameIf(item, "/item/owner/nick", entry.owner.m_strNick);
    }
    if (Find(item, "/item/self"))
        group.m_strMemberType = Attr(item, "membertype");
    group.m_strAdminNames = AdminNicks(item);
    return entry;
}

}  // namespace

// The answer covers a list, so no single group id is read. Entries are stored under their group id
// and added to what m_groups already holds; an error code does not stop the items from being read.
void GetGroupListAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadError(d);
    ForEachItem(d, "/group/query", [this](CXML& item) {
        const GroupListItem entry = ReadListItem(item);
        m_groups.insert(entry.group.m_strGroupID, entry);
    });
}
