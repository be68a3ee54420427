// The documents of the group search, member pages, roles, the configuration form, member
// information, member pushes and member presence.
#include "client/api/PresenceData.h"
#include "client/core/ClientConfig.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupDocumentText.h"
#include "client/logic/Login/CUser.h"

using namespace groupdoc;

namespace {

const char kConfigFormType[] = "http://jabber.org/protocol/group#groupconfig";

QString OwnUserID()
{
    return CUser::GetInstance()->GetUserID();
}

// Text without a slash comes back whole, so an address that has no resource passes through
// unchanged.
QString BeforeFirstSlash(const QString& text)
{
    return text.section(QLatin1Char('/'), 0, 0);
}

// A null pointer skips that address. A target also keeps its old value when the document lacks the
// element, so ids set before parsing survive an answer without addresses.
void ReadFromTo(CXML& document, QString* groupId, QString* userId)
{
    if (groupId && Find(document, "/group/from"))
        *groupId = FromGroupJid(Data(document));
    if (userId && Find(document, "/group/to"))
        *userId = FromUserJid(Data(document));
}

// A presence word of a member entry; offline when the entry has none.
int PresenceOf(CXML& item)
{
    return Find(item, "/item/show") ? PresenceShowFromString(Data(item)) : 8;
}

// The fields of a configuration form that stands at `path`: each field after the first (a form
// begins with its FORM_TYPE field), keyed by its "var" after the first "_", with the text of its
// "value"; fields without a value are left out.
bool ReadForm(CXML& document, const char* path, QMap<QString, QString>& form)
{
    // The path names the field itself, so a successful search leaves the document on the first
    // field and the loop below goes on from the second.
    if (!Find(document, path))
        return false;
    while (document.FindElem("field")) {
        const QString var = Attr(document, "var");
        // Only the first underscore splits: "group#groupconfig_groupname" gives the key
        // "groupname", while "a_b_c" would give "b_c". A name without an underscore is the key as
        // it stands. When a key repeats, the later value replaces the earlier one.
        const int underscore = var.indexOf(QLatin1Char('_'));
        const QString key = underscore < 0 ? var : var.mid(underscore + 1);
        // The child search has to start afresh for the field just reached, so that its "value" is
        // found wherever it stands among the children.
        document.ResetChildPos();
        if (document.FindChildElem("value"))
            form.insert(key, Text(document.GetChildData()));
    }
    // True means that the form was found, even if no field in it had a value. Callers use this to
    // decide whether to look in another place.
    return true;
}

// The group keys of a configuration form into `group`.
void ApplyGroupForm(const QMap<QString, QString>& form, CGroupDetail& group)
{
    // A key that the form lacks leaves its target alone, so a partial form changes just the fields
    // it carries. A key with an empty value does overwrite.
    auto take = [&form](const char* key, QString& into) {
        const auto it = form.constFind(QLatin1String(key));
        if (it != form.constEnd())
            into = it.value();
    };
    take("groupname", group.m_strGroupName);
    // The bound is applied to whatever the field holds now, whether or not the form had the key.
    group.m_strGroupName = BoundedPeerText(group.m_strGroupName);
    take("groupdesc", group.m_strGroupDesc);
    group.m_strGroupDesc = BoundedPeerLongText(group.m_strGroupDesc);
    take("groupbulletin", group.m_strBulletin);
    group.m_strBulletin = BoundedPeerLongText(group.m_strBulletin);
    // The cast keeps 16 bits, so only numbers from -32768 to 32767 come through unchanged.
    if (form.contains(QStringLiteral("groupsort")))
        group.m_nGroupSort =
            static_cast<qint16>(Number(form.value(QStringLiteral("groupsort")).toStdString()));
    // The type can be spread over two fields, as ConfigGroupInfoAdapter writes it: "fixed" in
    // grouptype and "open" or "close" in fixtype. That is why both are handed over together. A
    // word outside the type table gives 0.
    if (form.contains(QStringLiteral("grouptype")))
        group.m_nGroupType = StringToGroupType(
            TypeText(form.value(QStringLiteral("grouptype")), form.value(QStringLiteral("fixtype"))));
    take("grouplogo", group.m_strLogoURL);
    take("grouplabel", group.m_strGroupLabel);
    group.m_strGroupLabel = BoundedPeerText(group.m_strGroupLabel);
}

}  // namespace

// ---- 422 search ----

CXML SearchGroupAdapter::coder() const
{
    Begin();
    Writer w;
    w.OptElem("from", UserJid(m_strUserID));
    w.Elem("to", GetGroupDomain());
    if (!m_appExtend.isEmpty()) {
        const QString text = AppExtendToText(m_appExtend);
        if (text.isNull())
            Refuse();
        w.Elem("app-extend", text);
    }
    w.Elem("query");
    w.Into();
    w.Elem("item");
    w.Attr("cndtype", m_strCndType);
    // All values share one attribute: "a" and "b" are sent as "a,b", and an empty list gives an
    // empty attribute.
    w.Attr("cndvalue", m_cndValues.join(QLatin1Char(',')));
    w.Attr("pageid", m_nPageID);
    w.Attr("pagesize", m_nPageSize);
    w.Out();
    return w.Take();
}

void SearchGroupAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    if (Find(d, "/group/app-extend"))
        m_appExtend = AppExtendFromText(Data(d));
    // Each item is handed over as a document of its own, which is why the paths inside start at
    // /item. Results are appended, so parsing into a used adapter adds to the earlier ones.
    ForEachItem(d, "/group/query", [this](CXML& item) {
        GroupSearchItem result;
        CGroupDetail& group = result.group;
        group.m_strGroupID = FromGroupJid(Attr(item, "jid"));
        group.m_nGroupType = StringToGroupType(TypeText(Attr(item, "type"), Attr(item, "fixtype")));
        AttrIf(item, "logo", group.m_strLogoPath);
        group.m_strGroupLabel = BoundedPeerText(Attr(item, "label"));
        group.m_nGroupSort = static_cast<qint16>(Number(item.GetAttrib("sort")));
        NameIf(item, "/item/groupname", group.m_strGroupName);
        LongTextIf(item, "/item/groupdesc", group.m_strGroupDesc);
        // Finding the owner moves the position onto that element, so the next two attribute reads
        // take the owner's logo and jid and not the item's. They have to come before the search
        // for the nick, which moves the position again.
        if (Find(item, "/item/owner")) {
            result.owner.m_strLogoPath = Attr(item, "logo");
            result.owner.m_strUserID = BareIdOf(Attr(item, "jid"));
            NameIf(item, "/item/owner/nick", result.owner.m_strNick);
        }
        m_results.append(result);
    });
}

// ---- 423 member page ----

CXML GetMemberListAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strUserID), GroupJid(m_strGroupID));
    // The page number and size are sent twice, here in the extend text and again as attributes of
    // the item. Both places must be kept in step.
    QMap<QString, QString> paging;
    paging.insert(QStringLiteral("pageid"), Decimal(m_nPageID));
    paging.insert(QStringLiteral("pagesize"), Decimal(m_nPageSize));
    w.Elem("app-extend", AppExtendToText(paging));
    w.Elem("query");
    w.Into();
    w.Elem("item");
    w.Attr("pageid", m_nPageID);
    w.Attr("pagesize", m_nPageSize);
    w.Out();
    return w.Take();
}

void GetMemberListAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    // The null pointer leaves the asking user's id as it was; only the group id is taken from the
    // answer.
    ReadFromTo(d, &m_strGroupID, nullptr);
    ReadError(d);
    if (Find(d, "/group/app-extend"))
        m_appExtend = AppExtendFromText(Data(d));
    // A page holds up to a few hundred items: they are read in place.
    ForEachItemInPlace(d, "/group/query", [this](CXML& item) {
        MemberListItem entry;
        CGroupMemberDetail& member = entry.member;
        member.m_nAffiliation = StringToAffiliation(Attr(item, "affiliation"));
        // The proceeding text is read only for an entry whose affiliation is none; for the others
        // it stays empty.
        if (member.m_nAffiliation == Affiliation_None)
            entry.proceeding = Attr(item, "proceeding");
        member.m_strUserID = BareIdOf(Attr(item, "jid"));
        AttrIf(item, "logo", member.m_strLogoURL);
        ChildNameIf(item, "groupnick", member.m_strNick);
        ChildLongTextIf(item, "desc", member.m_strDesc);
        QString show;
        // The presence is assigned in either case: a word in "show" is converted, and a missing
        // one gives 8, the same value that PresenceOf uses for offline.
        member.m_nPresence = ChildDataIf(item, "show", show) ? PresenceShowFromString(show) : 8;
        ChildNameIf(item, "status", member.m_strStatus);
        // Entries are stored under the bare user id, so the id must be set before this point.
        m_members.insert(member.m_strUserID, entry);
    });
}

// ---- 424 set affiliation ----

CXML SetAffiliationAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strUserID), GroupJid(m_strGroupID));
    w.Elem("query");
    w.Into();
    w.Elem("item");
    w.Attr("affiliation", AffiliationToString(m_member.m_nAffiliation));
    // Null and empty differ here: a null id leaves the attribute out, while an empty one still
    // writes it. The slash cut removes a resource, so the jid names the user and not one device.
    if (!m_member.m_strUserID.isNull())
        w.Attr("jid", BeforeFirstSlash(UserJid(m_member.m_strUserID)));
    // This steps into the item so that the reason becomes its child. The two Out calls then leave
    // the item and the query, in that order.
    w.Into();
    w.OptElem("reason", m_strReason);
    w.Out();
    w.Out();
    return w.Take();
}

void SetAffiliationAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromTo(d, &m_strGroupID, &m_strUserID);
    ReadError(d);
    if (Find(d, "/group/query/item")) {
        m_member.m_nAffiliation = StringToAffiliation(Attr(d, "affiliation"));
        const QString jid = Attr(d, "jid");
        // Only the own domain's suffix is cut off: "u7" followed by that suffix becomes "u7",
        // while a jid of another domain stays whole and so remains distinct from a local id.
        const int at = jid.indexOf(GetAtXmppDomain());
        m_member.m_strUserID = at < 0 ? jid : jid.left(at);
    }
    LongTextIf(d, "/group/query/item/reason", m_strReason);
}

// ---- 425 configuration ----

CXML GetGroupInfoAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strUserID), GroupJid(m_group.m_strGroupID));
    return w.Take();
}

void GetGroupInfoAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromTo(d, &m_group.m_strGroupID, &m_strUserID);
    ReadError(d);
    QMap<QString, QString> form;
    // The form may stand inside the query or directly under the group. The second place is tried
    // only when the first has no field at all, and without either only the addresses and the error
    // are taken.
    if (!ReadForm(d, "/group/query/x/field", form) && !ReadForm(d, "/group/x/field", form))
        return;
    // The id in the form replaces the one read from the sender's address above, so this has to
    // come after ReadFromTo.
    if (form.contains(QStringLiteral("groupid")))
        m_group.m_strGroupID = form.value(QStringLiteral("groupid"));
    ApplyGroupForm(form, m_group);
    if (form.contains(QStringLiteral("ownerjid")))
        m_owner.m_strUserID = BareIdOf(form.value(QStringLiteral("ownerjid")));
    if (form.contains(QStringLiteral("ownernick")))
        m_owner.m_strNick = BoundedPeerText(form.value(QStringLiteral("ownernick")));
    if (form.contains(QStringLiteral("ownerlogo")))
        m_owner.m_strLogoURL = form.value(QStringLiteral("ownerlogo"));
}

// ---- 426 configuration change ----

CXML ConfigGroupInfoAdapter::coder() const
{
    Begin();
    Writer w;
    w.Addresses(UserJid(m_strUserID), GroupJid(m_group.m_strGroupID));
    w.Elem("query");
    w.Into();
    w.Elem("x");
    w.Into();
    // Into and Out are balanced within the helper, so the writer is back beside the other fields
    // after each call and they become siblings inside "x".
    auto field = [&w](const char* var, const QString& value) {
        w.Elem("field");
        w.Attr("var", QString::fromLatin1(var));
        w.Into();
        w.Elem("value", value);
        w.Out();
    };
    // The form type has to be the first field: ReadForm passes over the first one without looking
    // at its name, so a real setting placed here would be lost on reading.
    field("FORM_TYPE", QString::fromLatin1(kConfigFormType));
    if (!m_group.m_strGroupName.isNull())
        field("group#groupconfig_groupname", m_group.m_strGroupName);
    if (!m_group.m_strGroupDesc.isNull())
        field("group#groupconfig_groupdesc", m_group.m_strGroupDesc);
    if (!m_group.m_strBulletin.isNull())
        field("group#groupconfig_groupbulletin", m_group.m_strBulletin);
    // The sort has no null state and goes out with each change, so it must hold the wanted value
    // even when only the name is being changed.
    field("group#groupconfig_groupsort", Decimal(m_group.m_nGroupSort));
    // Only these two types are written. An open group gives grouptype "fixed" and fixtype "open";
    // for the other types both fields are left out.
    if (m_group.m_nGroupType == GroupType_Open || m_group.m_nGroupType == GroupType_Closed) {
        field("group#groupconfig_grouptype", QStringLiteral("fixed"));
        field("group#groupconfig_fixtype", GroupTypeToString(m_group.m_nGroupType));
    }
    if (!m_group.m_strGroupLabel.isNull())
        field("group#groupconfig_grouplabel", m_group.m_strGroupLabel);
    // The logo is written out by hand because its field also carries a label and a type, which the
    // helper does not write.
    if (!m_group.m_strLogoURL.isNull()) {
        w.Elem("field");
        w.Attr("label", QStringLiteral("Group LOGO"));
        w.Attr("type", QStringLiteral("text-single"));
        w.Attr("var", QStringLiteral("group#groupconfig_grouplogo"));
        w.Into();
        w.Elem("value", m_group.m_strLogoURL);
        w.Out();
    }
    w.Out();
    w.Out();
    return w.Take();
}

void ConfigGroupInfoAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromTo(d, &m_group.m_strGroupID, &m_strUserID);
    ReadError(d);
    QMap<QString, QString> form;
    if (ReadForm(d, "/group/query/x/field", form))
        ApplyGroupForm(form, m_group);
}

// ---- 430 / 431 member nick and details ----

int ChangeMemberInfoAdapter::CommandId() const
{
    // A null nick selects the details command, and an empty one still counts as a nick change.
    // coder() tests the same condition, so the command number and the document's shape agree;
    // change both together.
    return m_member.m_strNick.isNull() ? GroupCommand_SetMemberInfo : GroupCommand_SetNick;
}

CXML ChangeMemberInfoAdapter::coder() const
{
    Begin();
    Writer w;
    const QString own = OwnUserID();
    // The member id only decides whether a sender is written. The address itself is built from the
    // signed-in user's id, since the member may be someone else.
    w.Addresses(m_member.m_strUserID.isNull() ? QString() : UserJid(own), GroupJid(m_group.m_strGroupID));
    if (m_member.m_strNick.isNull()) {
        const int policy = GroupMsgPolicyToInt(m_group.m_nMsgPolicy);
        // A policy of 0 means that none was chosen, and it is then left out both here and in the
        // item below. A chosen policy is written in both places.
        if (m_group.m_nMsgPolicy != 0) {
            QMap<QString, QString> extend;
            extend.insert(QStringLiteral("pcpolicy"), Decimal(policy));
            w.Elem("app-extend", AppExtendToText(extend));
        }
        w.Elem("query");
        w.Into();
        w.Elem("item");
        w.OptAttr("logo", m_member.m_strLogoURL);
        if (m_group.m_nMsgPolicy != 0)
            w.Attr("pcpolicy", policy);
        w.Into();
        w.OptElem("describe", m_member.m_strDesc);
        w.Out();
        w.Out();
    } else {
        w.Elem("groupnick", m_member.m_strNick);
        // A nick for another member needs that member's address. For the own nick the sender's
        // address is enough.
        if (m_member.m_strUserID != own)
            w.Elem("memberjid", BeforeFirstSlash(UserJid(m_member.m_strUserID)));
    }
    return w.Take();
}

void ChangeMemberInfoAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    QString memberText;
    if (Find(d, "/group/from")) {
        const QString from = Data(d);
        m_group.m_strGroupID = FromGroupJid(from);
        // "group/u7/pc" gives "u7", the part between the first and second slash. An address
        // without a slash is taken whole.
        const QStringList parts = from.split(QLatin1Char('/'));
        memberText = parts.size() >= 2 ? parts.at(1) : from;
    }
    // The id comes from the sender's address, but it is stored only when the document also has a
    // recipient. Otherwise the id set before parsing stays.
    if (Find(d, "/group/to"))
        m_member.m_strUserID = memberText;
    ReadError(d);
    if (Find(d, "/group/app-extend")) {
        const QMap<QString, QString> extend = AppExtendFromText(Data(d));
        m_group.m_nMsgPolicy =
            IntToGroupMsgPolicy(Number(extend.value(QStringLiteral("pcpolicy")).toStdString()));
    }
    if (Find(d, "/group/x/item"))
        m_member.m_nAffiliation = StringToAffiliation(Attr(d, "affiliation"));
    NameIf(d, "/group/x/groupnick", m_member.m_strNick);
    if (Find(d, "/group/x/status"))
        m_nStatusCode = Number(d.GetAttrib("code"));
}

// ---- 4135 member pushes ----

CXML MemberInfoAdapter::coder() const
{
    // A push is only received, so there is no document to write.
    Begin();
    return CXML();
}

// The shape of the push decides its kind: a status after the item means a nick change, an
// affiliation on the item means a new member or a new owner, and neither means changed details. A
// push without an item sets only the group id and leaves the kind alone.
void MemberInfoAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    QString from;
    if (Find(d, "/group/from")) {
        from = Data(d);
        m_group.m_strGroupID = BareIdOf(from);
    }
    if (!Find(d, "/group/x/item"))
        return;
    // This must be asked while the position is still on the item, because the search for a status
    // can move it away.
    const bool hasAffiliation = d.FindAttrib("affiliation") != 0;
    if (d.FindElem("status")) {
        // A nick change: the item, then its status.
        m_nKind = MemberPush_NickChange;
        m_nStatusCode = Number(d.GetAttrib("code"));
        // The search above moved to the status, so its code is read first and the position is then
        // set back to the item for its attributes.
        Find(d, "/group/x/item");
        m_member.m_nAffiliation = StringToAffiliation(Attr(d, "affiliation"));
        m_member.m_strUserID = BareIdOf(Attr(d, "jid"));
        if (Find(d, "/group/x/groupnick", true))
            m_member.m_strNick = BoundedPeerText(Data(d));
        return;
    }
    Find(d, "/group/x/item");
    if (hasAffiliation) {
        const QString affiliation = Attr(d, "affiliation");
        m_member.m_nAffiliation = StringToAffiliation(affiliation);
        m_member.m_strUserID = BareIdOf(Attr(d, "jid"));
        // For any other word, such as "none", the affiliation and user id are already stored, but
        // the kind stays as it was and the member list is not read.
        if (affiliation == QLatin1String("member") || affiliation == QLatin1String("admin"))
            m_nKind = MemberPush_NewMember;
        else if (affiliation == QLatin1String("owner"))
            m_nKind = MemberPush_OwnerChange;
        else
            return;
        const QString own = OwnUserID();
        ForEachItem(d, "/group/x", [this, &own](CXML& item) {
            CGroupMemberDetail member;
            member.m_strUserID = BareIdOf(Attr(item, "jid"));
            member.m_nAffiliation = StringToAffiliation(Attr(item, "affiliation"));
            if (member.m_strUserID == own) {
                // The own entry also describes the group; a pre-assigned group always tells of a
                // new member.
                QString type;
                if (AttrIf(item, "grouptype", type)) {
                    m_group.m_nGroupType = StringToGroupType(type);
                    if (m_group.m_nGroupType == GroupType_Preassigned ||
                        m_group.m_nGroupType == GroupType_PreassignedTree)
                        m_nKind = MemberPush_NewMember;
                }
                NameIf(item, "/item/groupname", m_group.m_strGroupName);
                LongTextIf(item, "/item/groupdesc", m_group.m_strGroupDesc);
            }
            NameIf(item, "/item/groupnick", member.m_strNick);
            LongTextIf(item, "/item/desc", member.m_strDesc);
            // The own entry is appended like the others, so the list can include the signed-in
            // user.
            m_members.append(member);
        });
        return;
    }
    // A member's information changed.
    m_nKind = MemberPush_InfoChange;
    AttrIf(d, "logo", m_member.m_strLogoURL);
    if (Find(d, "/group/x/item/describe"))
        m_member.m_strDesc = BoundedPeerLongText(Data(d));
    // The member stands behind the first slash: "group/u7" gives "u7". Without a slash the whole
    // address is used, and without a sender the id becomes empty.
    const int slash = from.indexOf(QLatin1Char('/'));
    m_member.m_strUserID = slash < 0 ? from : from.mid(slash + 1);
}

// ---- 432 member presence ----

CXML GetPresenceAdapter::coder() const
{
    Begin();
    Writer w;
    const QString from = UserJid(m_strUserID);
    const QString to = GroupJid(m_strGroupID);
    w.Addresses(from, to);
    // Without a group the occupant prefix is the last address written.
    const QString prefix = !to.isNull() ? to : (!from.isNull() ? from : QString());
    w.Elem("query");
    w.Into();
    // Each wanted member becomes one item, and an empty list leaves an empty query.
    for (const QString& id : m_memberIDs) {
        w.Elem("item");
        w.Attr("memberjid", MemberJid(prefix, id));
    }
    w.Out();
    return w.Take();
}

void GetPresenceAdapter::parser(CXML* document)
{
    CXML& d = *document;
    d.ResetPos();
    ReadFromTo(d, &m_strGroupID, &m_strUserID);
    ReadError(d);
    ForEachItem(d, "/group/query", [this](CXML& item) {
        CGroupMemberDetail member;
        // "group/u7" gives "u7". The attribute is read before PresenceOf and NameIf, because their
        // searches move the position off the item.
        member.m_strUserID = AfterLastSlash(Attr(item, "memberjid"));
        member.m_nPresence = PresenceOf(item);
        NameIf(item, "/item/status", member.m_strStatus);
        m_results.append(member);
    });
}
