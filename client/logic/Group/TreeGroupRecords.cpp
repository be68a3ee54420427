#include "client/logic/Group/TreeGroupRecords.h"

#include "client/core/KovTextFunctions.h"

namespace {

// Pairs each field of the record with its column; `link` copies one way or the other.
template <typename Item, typename Row, typename Link>
void LinkColumns(Item& i, Row& r, Link link)
{
    link(i.groupid, r.strGroupId);
    link(i.groupname, r.strGroupName);
    link(i.ownerid, r.strOwnerId);
    link(i.orgname, r.strOrgName);
    link(i.grouprelationid, r.strRelationId);
    link(i.ifhasson, r.strHasSon);
    link(i.fatherid, r.strFatherId);
    link(i.membernumer, r.strNumber);
    link(i.userarea, r.strUserType);
    link(i.ifmsisdnset, r.strSmArea);
    link(i.logourl, r.strHeadUrl);
    link(i.groupdesc, r.strIntrodu);
    link(i.groupbulletin, r.strExplain);
    link(i.ownerchat, r.strMsgOption);
    link(i.ownernick, r.strOwnerNick);
    link(i.ownerjid, r.strJId);
    link(i.adminnick, r.strAdminNicks);
    link(i.adminjid, r.strAdminJIds);
    link(i.localLogoPath, r.strPicPath);
}

}  // namespace

GroupBusinessRow TreeGroupToBusinessRow(const CTreeGroupItem& item)
{
    GroupBusinessRow row;
    LinkColumns(item, row, [](const QString& from, QString& to) { to = from; });
    return row;
}

CTreeGroupItem TreeGroupFromBusinessRow(const GroupBusinessRow& row)
{
    CTreeGroupItem item;
    LinkColumns(item, row, [](QString& to, const QString& from) { to = from; });
    return item;
}

void MergeBusinessRow(const GroupBusinessRow& row, CTreeGroupItem& item)
{
    LinkColumns(item, row, [](QString& to, const QString& from) {
        if (!from.isNull())
            to = from;
    });
}

bool TreeMemberToGroupMember(const CTreeGroupMemberItem& item, CGroupMemberDetail& member)
{
    int affiliation = 0;
    if (item.affiliation == QLatin1String("OWNER"))
        affiliation = Affiliation_Owner;
    else if (item.affiliation == QLatin1String("ADMIN"))
        affiliation = Affiliation_Admin;
    else if (item.affiliation == QLatin1String("MEMBER"))
        affiliation = Affiliation_Member;
    else
        return false;
    member.m_strUserID = item.gpmemid;
    member.m_strNick = BoundedPeerText(item.nick);
    member.m_strDesc = item.desc;
    member.m_strLogoURL = item.logo;
    member.m_nAffiliation = affiliation;
    return true;
}
