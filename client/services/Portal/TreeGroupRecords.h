// The records of the enterprise group tree that the portal server keeps: one group, the id pair
// that names a group in a request, and one member of a group. All fields are texts as the server
// sends them. The groups logic keeps these records in its maps and stores; they also travel inside
// the portal's byte forms, each field in order.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QString>

class CTreeGroupItem
{
public:
    QString groupid;          // "groupid"
    QString groupname;        // "groupname"
    QString ownerid;          // "ownerid"
    QString orgname;          // "orgname"
    QString grouprelationid;  // "grouprelationid", sent with the group id about one group
    QString ifhasson;         // "ifhasson": has sub-groups
    QString fatherid;         // "fatherid": parent group id
    QString membernumer;      // "membernumer" (all-trees and item-info answers only)
    QString userarea;         // "userarea" (all-trees and item-info answers only)
    QString ifmsisdnset;      // "ifmsisdnset"
    QString logourl;          // "logourl"
    QString groupdesc;        // "groupdesc"
    QString groupbulletin;    // "groupbulletin"
    QString ownerchat;        // "ownerchat"
    QString ownernick;        // "ownernick"
    QString ownerjid;         // "ownerjid"
    QString adminnick;        // "adminnick"
    QString adminjid;         // "adminjid"
    QString localLogoPath;    // no answer fills it; the groups logic keeps the group's picture path
};

class CTreeGroupID
{
public:
    QString groupid;
    QString grouprelationid;
};

class CTreeGroupMemberItem
{
public:
    QString gpmemid;      // "gpmemid"
    QString affiliation;  // item "memberconfig_affiliation"
    QString nick;         // item "memberconfig_nick"
    QString desc;         // item "memberconfig_desc"
    QString logo;         // item "memberconfig_logo"
    QString memberopret;  // item "opresult_memberopret"
};

// Members of one group by member id.
typedef QMap<QString, CTreeGroupMemberItem> MemberTreeListMap;

QDataStream& operator<<(QDataStream& out, const CTreeGroupItem& r);
QDataStream& operator>>(QDataStream& in, CTreeGroupItem& r);
QDataStream& operator<<(QDataStream& out, const CTreeGroupID& r);
QDataStream& operator>>(QDataStream& in, CTreeGroupID& r);
QDataStream& operator<<(QDataStream& out, const CTreeGroupMemberItem& r);
QDataStream& operator>>(QDataStream& in, CTreeGroupMemberItem& r);
