// The portal requests about enterprise tree groups: the root groups of users, one group's
// relations, joining a group, a notice to several groups, the whole tree of an account, and the
// members of one group (all at once or by page). Each codes the XML document that the portal
// worker posts: the declaration, then "root" with the children in the order of its fields.
#pragma once

#include "client/core/XmlObj.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The four fields every tree request begins with; none of them is written into the document.
class GroupTreeRequest : public XmlObj
{
public:
    qint32 timeout = 30;  // seconds the worker waits
    QString token;        // the user's login token
    QString spare1;
    QString spare2;

    using XmlObj::coder;
};

class struGetGroupRootTree : public GroupTreeRequest
{
public:
    QStringList accounts;  // users whose own root groups are asked for
    // "accounts" { "account" per entry }.
    QString coder() override;
};

class struGetTreeItemInfo : public GroupTreeRequest
{
public:
    QString account;
    QString groupid;
    QString grouprelationid;
    QString retgroupinfo;  // return-info selector
    QString coder() override;
};

class struJoinGroupTreeInvite : public GroupTreeRequest
{
public:
    QString account;
    QString groupid;
    QString grouprelationid;
    QString firstnickname;  // the name to show in the group
    QString joinreason;
    // "account", "groupinfo" { "groupid", "grouprelationid" }, "firstnickname", "joinreason".
    QString coder() override;
};

class struSendGroupTreeNotice : public GroupTreeRequest
{
public:
    QString account;
    QList<CTreeGroupID> groupids;
    QString nickname;
    QString notice;
    QString ifsms;  // short-message flag
    // "account", "groupids" { "groupidinfo" { "groupid", "grouprelationid" } per group },
    // "nickname", "notice", "ifsms".
    QString coder() override;
};

class struGetAllGroupTree : public GroupTreeRequest
{
public:
    QString account;
    QString timeStamp;
    QString coder() override;
};

class struGetGroupTreeMember : public GroupTreeRequest
{
public:
    QString account;
    QString groupid;
    QString grouprelationid;
    // "account", "groupinfo" { "groupid", "grouprelationid" }.
    QString coder() override;
};

class struGetGroupTreeMemberByPage : public GroupTreeRequest
{
public:
    QString account;
    QString groupid;
    QString grouprelationid;
    QString pageid;
    QString pagesize;
    // "account", "groupinfo" { "groupid", "grouprelationid" }, "pageid", "pagesize".
    QString coder() override;
};

QDataStream& operator<<(QDataStream& out, const struGetGroupRootTree& r);
QDataStream& operator>>(QDataStream& in, struGetGroupRootTree& r);
QDataStream& operator<<(QDataStream& out, const struGetTreeItemInfo& r);
QDataStream& operator>>(QDataStream& in, struGetTreeItemInfo& r);
QDataStream& operator<<(QDataStream& out, const struJoinGroupTreeInvite& r);
QDataStream& operator>>(QDataStream& in, struJoinGroupTreeInvite& r);
QDataStream& operator<<(QDataStream& out, const struSendGroupTreeNotice& r);
QDataStream& operator>>(QDataStream& in, struSendGroupTreeNotice& r);
QDataStream& operator<<(QDataStream& out, const struGetAllGroupTree& r);
QDataStream& operator>>(QDataStream& in, struGetAllGroupTree& r);
QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMember& r);
QDataStream& operator>>(QDataStream& in, struGetGroupTreeMember& r);
QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMemberByPage& r);
QDataStream& operator>>(QDataStream& in, struGetGroupTreeMemberByPage& r);
