// The portal's answers about enterprise tree groups. Each parser reads the answer document: the
// return code and description under "result", then a flat list of groups ("groupinfo" children
// in document order) or the members of one group (later members with the same id replace earlier
// ones). The walk visits fixed levels only, with no recursion, so a deep or hostile document costs
// no stack; whatever it lacks stays empty and the worker then reports the request as failed.
#pragma once

#include "client/core/XmlObj.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>

// The return code and description every tree answer carries.
class GroupTreeAnswer : public XmlObj
{
public:
    QString retcode;  // decimal text, "0" for success
    QString retdesc;
};

class struGetGroupRootTreeRes : public GroupTreeAnswer
{
public:
    QList<CTreeGroupItem> groups;  // from "/result/rootgroupinfo", without member number and area
    bool parser(const char* text) override;
};

class struGetTreeItemInfoRes : public GroupTreeAnswer
{
public:
    QList<CTreeGroupItem> groups;  // from "/result/rootgroupinfo"
    bool parser(const char* text) override;
};

class struJoinGroupTreeRes : public GroupTreeAnswer
{
public:
    bool parser(const char* text) override;
};

class struSendGroupTreeNoticeRes : public GroupTreeAnswer
{
public:
    bool parser(const char* text) override;
};

class struGetAllGroupTreeRes : public GroupTreeAnswer
{
public:
    QString timeStamp;             // "/result/timeStamp"
    QList<CTreeGroupItem> groups;  // from "/result/grouptreeinfo"
    bool parser(const char* text) override;
};

class struGetGroupTreeMemberRes : public GroupTreeAnswer
{
public:
    QString gpid;               // the group id of "/result/gpmemlist/gpid"
    QString spare;              // not filled by the parser
    MemberTreeListMap members;  // by member id
    bool parser(const char* text) override;
};

QDataStream& operator<<(QDataStream& out, const struGetGroupRootTreeRes& r);
QDataStream& operator>>(QDataStream& in, struGetGroupRootTreeRes& r);
QDataStream& operator<<(QDataStream& out, const struGetTreeItemInfoRes& r);
QDataStream& operator>>(QDataStream& in, struGetTreeItemInfoRes& r);
QDataStream& operator<<(QDataStream& out, const struJoinGroupTreeRes& r);
QDataStream& operator>>(QDataStream& in, struJoinGroupTreeRes& r);
QDataStream& operator<<(QDataStream& out, const struSendGroupTreeNoticeRes& r);
QDataStream& operator>>(QDataStream& in, struSendGroupTreeNoticeRes& r);
QDataStream& operator<<(QDataStream& out, const struGetAllGroupTreeRes& r);
QDataStream& operator>>(QDataStream& in, struGetAllGroupTreeRes& r);
QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMemberRes& r);
QDataStream& operator>>(QDataStream& in, struGetGroupTreeMemberRes& r);
