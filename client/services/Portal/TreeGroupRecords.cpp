/*
 * Writes and reads the group tree records as plain strings in a fixed order, with no field names,
 * count or version in the stream. Both operators of a pair must therefore change together.
 */
#include "client/services/Portal/TreeGroupRecords.h"

QDataStream& operator<<(QDataStream& out, const CTreeGroupItem& r)
{
    return out << r.groupid << r.groupname << r.ownerid << r.orgname << r.grouprelationid << r.ifhasson
               << r.fatherid << r.membernumer << r.userarea << r.ifmsisdnset << r.logourl << r.groupdesc
               << r.groupbulletin << r.ownerchat << r.ownernick << r.ownerjid << r.adminnick << r.adminjid
               << r.localLogoPath;
}

// A stream that ends early sets its status to ReadPastEnd; nothing is checked here, so the caller
// has to look at the status.
QDataStream& operator>>(QDataStream& in, CTreeGroupItem& r)
{
    return in >> r.groupid >> r.groupname >> r.ownerid >> r.orgname >> r.grouprelationid >> r.ifhasson >>
           r.fatherid >> r.membernumer >> r.userarea >> r.ifmsisdnset >> r.logourl >> r.groupdesc >>
           r.groupbulletin >> r.ownerchat >> r.ownernick >> r.ownerjid >> r.adminnick >> r.adminjid >>
           r.localLogoPath;
}

// Order is the only key: if one side swapped the two, group "7" with relation "12" would read back
// as group "12" without an error.
QDataStream& operator<<(QDataStream& out, const CTreeGroupID& r)
{
    return out << r.groupid << r.grouprelationid;
}

QDataStream& operator>>(QDataStream& in, CTreeGroupID& r)
{
    return in >> r.groupid >> r.grouprelationid;
}

QDataStream& operator<<(QDataStream& out, const CTreeGroupMemberItem& r)
{
    return out << r.gpmemid << r.affiliation << r.nick << r.desc << r.logo << r.memberopret;
}

QDataStream& operator>>(QDataStream& in, CTreeGroupMemberItem& r)
{
    return in >> r.gpmemid >> r.affiliation >> r.nick >> r.desc >> r.logo >> r.memberopret;
}
