#include "client/services/Portal/GroupTreeAnswers.h"

#include "client/services/Portal/PortalStreams.h"
#include "client/services/Portal/PortalText.h"
#include "xml/CXML.h"

#include <cstring>

using PortalText::FromUtf8;

namespace {

// Loads the answer and reads retcode and retdesc; false (retcode "-1") for a missing or empty text.
bool Begin(const char* text, CXML& xml, GroupTreeAnswer& answer)
{
    if (!text || !*text) {
        answer.retcode = QStringLiteral("-1");
        return false;
    }
    xml.SetDoc(text);
    std::string data;
    if (xml.GetDataByPath("/result/retcode", data))
        answer.retcode = FromUtf8(data);
    if (xml.GetDataByPath("/result/retdesc", data))
        answer.retdesc = FromUtf8(data);
    return true;
}

// The data of the next child of that name of the current element, searching after the child found
// before; the field stays empty (and the child position unchanged) when there is none.
void Next(CXML& xml, const char* name, QString& field)
{
    if (xml.FindChildElem(name))
        field = FromUtf8(xml.GetChildData());
}

// Every "groupinfo" child of the element at `path`, in document order.
void ReadGroups(CXML& xml, const char* path, bool withCounts, QList<CTreeGroupItem>& groups)
{
    if (!xml.FindByPath(path))
        return;
    while (xml.FindChildElem("groupinfo")) {
        xml.IntoElem();
        CTreeGroupItem g;
        Next(xml, "groupid", g.groupid);
        Next(xml, "groupname", g.groupname);
        Next(xml, "ownerid", g.ownerid);
        Next(xml, "orgname", g.orgname);
        Next(xml, "grouprelationid", g.grouprelationid);
        Next(xml, "ifhasson", g.ifhasson);
        Next(xml, "fatherid", g.fatherid);
        if (withCounts) {
            Next(xml, "membernumer", g.membernumer);
            Next(xml, "userarea", g.userarea);
        }
        Next(xml, "ifmsisdnset", g.ifmsisdnset);
        Next(xml, "logourl", g.logourl);
        Next(xml, "groupdesc", g.groupdesc);
        Next(xml, "groupbulletin", g.groupbulletin);
        Next(xml, "ownerchat", g.ownerchat);
        Next(xml, "ownernick", g.ownernick);
        Next(xml, "ownerjid", g.ownerjid);
        Next(xml, "adminnick", g.adminnick);
        Next(xml, "adminjid", g.adminjid);
        groups.append(g);
        xml.OutOfElem();
    }
}

// The member field that an item name stands for, or null for names the client does not keep.
QString* MemberField(CTreeGroupMemberItem& member, const std::string& name)
{
    if (name == "memberconfig_affiliation")
        return &member.affiliation;
    if (name == "memberconfig_nick")
        return &member.nick;
    if (name == "memberconfig_desc")
        return &member.desc;
    if (name == "memberconfig_logo")
        return &member.logo;
    if (name == "opresult_memberopret")
        return &member.memberopret;
    return nullptr;
}

}  // namespace

bool struGetGroupRootTreeRes::parser(const char* text)
{
    CXML xml;
    if (!Begin(text, xml, *this))
        return false;
    ReadGroups(xml, "/result/rootgroupinfo", false, groups);
    return true;
}

bool struGetTreeItemInfoRes::parser(const char* text)
{
    CXML xml;
    if (!Begin(text, xml, *this))
        return false;
    ReadGroups(xml, "/result/rootgroupinfo", true, groups);
    return true;
}

bool struJoinGroupTreeRes::parser(const char* text)
{
    CXML xml;
    return Begin(text, xml, *this);
}

bool struSendGroupTreeNoticeRes::parser(const char* text)
{
    CXML xml;
    return Begin(text, xml, *this);
}

bool struGetAllGroupTreeRes::parser(const char* text)
{
    CXML xml;
    if (!Begin(text, xml, *this))
        return false;
    std::string data;
    if (xml.GetDataByPath("/result/timeStamp", data))
        timeStamp = FromUtf8(data);
    ReadGroups(xml, "/result/grouptreeinfo", true, groups);
    return true;
}

bool struGetGroupTreeMemberRes::parser(const char* text)
{
    CXML xml;
    if (!Begin(text, xml, *this))
        return false;
    if (!xml.FindByPath("/result/gpmemlist"))
        return true;
    if (xml.FindChildElem("gpid"))
        gpid = FromUtf8(xml.GetChildData());
    while (xml.FindChildElem("gpmemitem")) {
        xml.IntoElem();
        CTreeGroupMemberItem member;
        Next(xml, "gpmemid", member.gpmemid);
        while (xml.FindChildElem("gpmeminfoitem")) {
            xml.IntoElem();
            if (xml.FindChildElem("gpmeminfoitemname")) {
                QString* field = MemberField(member, xml.GetChildData());
                if (field && xml.FindChildElem("gpmeminfoitemval"))
                    *field = FromUtf8(xml.GetChildData());
            }
            xml.OutOfElem();
        }
        members.insert(member.gpmemid, member);
        xml.OutOfElem();
    }
    return true;
}

QDataStream& operator<<(QDataStream& out, const struGetGroupRootTreeRes& r)
{
    out << r.retcode << r.retdesc;
    PortalStream::WriteList(out, r.groups);
    return out;
}

QDataStream& operator>>(QDataStream& in, struGetGroupRootTreeRes& r)
{
    in >> r.retcode >> r.retdesc;
    PortalStream::ReadList(in, r.groups);
    return in;
}

QDataStream& operator<<(QDataStream& out, const struGetTreeItemInfoRes& r)
{
    out << r.retcode << r.retdesc;
    PortalStream::WriteList(out, r.groups);
    return out;
}

QDataStream& operator>>(QDataStream& in, struGetTreeItemInfoRes& r)
{
    in >> r.retcode >> r.retdesc;
    PortalStream::ReadList(in, r.groups);
    return in;
}

QDataStream& operator<<(QDataStream& out, const struJoinGroupTreeRes& r)
{
    return out << r.retcode << r.retdesc;
}

QDataStream& operator>>(QDataStream& in, struJoinGroupTreeRes& r)
{
    return in >> r.retcode >> r.retdesc;
}

QDataStream& operator<<(QDataStream& out, const struSendGroupTreeNoticeRes& r)
{
    return out << r.retcode << r.retdesc;
}

QDataStream& operator>>(QDataStream& in, struSendGroupTreeNoticeRes& r)
{
    return in >> r.retcode >> r.retdesc;
}

QDataStream& operator<<(QDataStream& out, const struGetAllGroupTreeRes& r)
{
    out << r.retcode << r.retdesc << r.timeStamp;
    PortalStream::WriteList(out, r.groups);
    return out;
}

QDataStream& operator>>(QDataStream& in, struGetAllGroupTreeRes& r)
{
    in >> r.retcode >> r.retdesc >> r.timeStamp;
    PortalStream::ReadList(in, r.groups);
    return in;
}

QDataStream& operator<<(QDataStream& out, const struGetGroupTreeMemberRes& r)
{
    out << r.retcode << r.retdesc << r.gpid << r.spare;
    PortalStream::WriteMap(out, r.members);
    return out;
}

QDataStream& operator>>(QDataStream& in, struGetGroupTreeMemberRes& r)
{
    in >> r.retcode >> r.retdesc >> r.gpid >> r.spare;
    PortalStream::ReadMap(in, r.members);
    return in;
}
