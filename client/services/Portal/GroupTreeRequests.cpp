#include "client/services/Portal/GroupTreeRequests.h"

#include "client/services/Portal/PortalStreams.h"
#include "client/services/Portal/PortalText.h"
#include "xml/CXML.h"

using PortalText::Document;
using PortalText::Utf8;

namespace {

// A new request document: the declaration and the root element, current.
CXML StartDocument()
{
    CXML xml(PortalText::kXmlDeclaration);
    xml.AddElem("root");
    return xml;
}

void AddChild(CXML& xml, const char* name, const QString& value)
{
    xml.AddChildElem(name, Utf8(value).c_str());
}

// "groupinfo" { "groupid", "grouprelationid" } as the next child of the current element.
void AddGroupInfo(CXML& xml, const char* name, const QString& groupid, const QString& relationid)
{
    xml.AddChildElem(name);
    xml.IntoElem();
    AddChild(xml, "groupid", groupid);
    AddChild(xml, "grouprelationid", relationid);
    xml.OutOfElem();
}

QDataStream& WriteHead(QDataStream& out, const GroupTreeRequest& r)
{
    return out << r.timeout << r.token << r.spare1 << r.spare2;
}

QDataStream& ReadHead(QDataStream& in, GroupTreeRequest& r)
{
    return in >> r.timeout >> r.token >> r.spare1 >> r.spare2;
}

}  // namespace

QString struGetGroupRootTree::coder()
{
    CXML xml = StartDocument();
    xml.AddChildElem("accounts");
    xml.IntoElem();
    for (const QString& one : accounts)
        AddChild(xml, "account", one);
    xml.OutOfElem();
    return Document(xml);
}

QString struGetTreeItemInfo::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    AddChild(xml, "groupid", groupid);
    AddChild(xml, "grouprelationid", grouprelationid);
    AddChild(xml, "retgroupinfo", retgroupinfo);
    return Document(xml);
}

QString struJoinGroupTreeInvite::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    AddGroupInfo(xml, "groupinfo", groupid, grouprelationid);
    AddChild(xml, "firstnickname", firstnickname);
    AddChild(xml, "joinreason", joinreason);
    return Document(xml);
}

QString struSendGroupTreeNotice::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    xml.AddChildElem("groupids");
    xml.IntoElem();
    for (const CTreeGroupID& id : groupids)
        AddGroupInfo(xml, "groupidinfo", id.groupid, id.grouprelationid);
    xml.OutOfElem();
    AddChild(xml, "nickname", nickname);
    AddChild(xml, "notice", notice);
    AddChild(xml, "ifsms", ifsms);
    return Document(xml);
}

QString struGetAllGroupTree::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    AddChild(xml, "timeStamp", timeStamp);
    return Document(xml);
}

QString struGetGroupTreeMember::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    AddGroupInfo(xml, "groupinfo", groupid, grouprelationid);
    return Document(xml);
}

QString struGetGroupTreeMemberByPage::coder()
{
    CXML xml = StartDocument();
    AddChild(xml, "account", account);
    AddGroupInfo(xml, "groupinfo", groupid, grouprelationid);
    AddChild(xml, "pageid", pageid);
    AddChild(xml, "pagesize", pagesize);
    return Document(xml);
}

QDataStream& operator<<(QDataStream& out, const struGetGroupRootTree& r)
{
    WriteHead(out, r);
    PortalStream::WriteList(out, r.accounts);
    return out;
}

QDataStream& operator>>(QDataStream& in, struGetGroupRootTree& r)
{
    ReadHead(in, r);
    PortalStream::ReadList(in, r.accounts);
    return in;
}

QDataStream& operator<<(QDataStream& out, const struGetTreeItemInfo& r)
{
    return WriteHead(out, r) << r.account << r.groupid << r.grouprelationid << r.retgroupinfo;
}

QDataStream& operator>>(QDataStream& in, struGetTreeItemInfo& r)
{
    return ReadHead(in, r) >> r.account >> r.groupid >> r.grouprelationid >> r.retgroupinfo;
}

QDataStream& operator<<(QDataStream& out, const struJoinGroupTreeInvite& r)
{
    return WriteHead(out, r) << r.account << r.groupid << r.grouprelationid << r.firstnickname
                             << r.joinreason;
}

QDataStream& operator>>(QDataStream& in, struJoinGroupTreeInvite& r)
{
    return ReadHead(in, r) >> r.account >> r.groupid >> r.grouprelationid >> r.firstnickname >> r.joinreason;
}

QDataStream& operator<<(QDataStream& out, const struSendGroupTreeNotice& r)
{
    WriteHead(out, r) << r.account;
    PortalStream::WriteList(out, r.groupids);
    return out << r.nickname << r.notice << r.ifsms;
}

QDataStream& operator>>(QDataStream& in, struSendGroupTreeNotice& r)
{
    ReadHead(in, r) >> r.account;
    PortalStream::ReadList(in, r.groupids);
    return in >> r.nickname >> r.notice >> r.ifsms;
}

QDataStream& operator<<(QDataStream& out, const struGetAllGroupTree& r)
{
    return WriteHead(out, r) << r.account << r.timeStamp;
}

QDataStream& operator>>(QDataStream& in, struGetAllGroupTree& r)
{
    return ReadHead(in, r) >> r.account >> r.timeStamp;
}

QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMember& r)
{
    return WriteHead(out, r) << r.account << r.groupid << r.grouprelationid;
}

QDataStream& operator>>(QDataStream& in, struGetGroupTreeMember& r)
{
    return ReadHead(in, r) >> r.account >> r.groupid >> r.grouprelationid;
}

QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMemberByPage& r)
{
    return WriteHead(out, r) << r.account << r.groupid << r.grouprelationid << r.pageid << r.pagesize;
}

QDataStream& operator>>(QDataStream& in, struGetGroupTreeMemberByPage& r)
{
    return ReadHead(in, r) >> r.account >> r.groupid >> r.grouprelationid >> r.pageid >> r.pagesize;
}
