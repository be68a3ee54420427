#include "client/services/Portal/PortalAccountDocuments.h"

#include "client/core/GbkText.h"
#include "client/core/rcs/RcsSha256.h"
#include "client/services/Portal/PortalStreams.h"
#include "client/services/Portal/PortalText.h"
#include "xml/CXML.h"

using PortalText::Document;
using PortalText::FromUtf8;
using PortalText::Utf8;

namespace {

bool Missing(const char* text)
{
    return !text;
}

// The data of the next element of that name after the current position among the current
// parent's children; empty (and the position unchanged) when there is none.
QString NextData(CXML& xml, const char* name)
{
    return xml.FindElem(name) ? FromUtf8(xml.GetData()) : QString();
}

// Upper-case SHA-256 hex of the password's 8-bit text.
QString PasswordDigest(const QString& password)
{
    return QString::fromStdString(Rcs::Sha256Hex(GbkText::ToBytes(password)));
}

}  // namespace

QString Request_Invite_User::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("account", Utf8(account).c_str());
    xml.AddChildElem("displayName", Utf8(displayName).c_str());
    xml.AddChildElem("destUser", Utf8(destUser).c_str());
    qint32 type = 0;
    PortalText::LeadingNumber(inviteType, &type);
    xml.AddChildULElem("inviteType", static_cast<unsigned int>(type));
    return Document(xml) + QLatin1Char(' ');
}

bool Res_Invite_User::parser(const char* text)
{
    if (Missing(text) || !*text)
        return false;
    CXML xml(text);
    if (!xml.FindElem("result"))
        return true;
    xml.IntoElem();
    retCode = NextData(xml, "retCode");
    retDesc = NextData(xml, "retDesc");
    if (xml.FindElem("inviteRetInfos")) {
        xml.IntoElem();
        while (xml.FindElem("InviteRetInfo")) {
            xml.IntoElem();
            Res_Invite_DesUser one;
            one.destUser = NextData(xml, "destUser");
            one.retCode = NextData(xml, "retCode");
            one.retDesc = NextData(xml, "retDesc");
            qvecUserRes.append(one);
            xml.OutOfElem();
        }
    }
    return true;
}

QString Modify_User_Pwd::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("account", Utf8(account).c_str());
    xml.AddChildElem("oldPasswd", Utf8(PasswordDigest(oldPasswd)).c_str());
    xml.AddChildElem("newPasswd", Utf8(PasswordDigest(newPasswd)).c_str());
    return Document(xml);
}

bool Modify_PWD_RES::parser(const char* text)
{
    if (Missing(text) || !*text)
        return false;
    CXML xml(text);
    if (!xml.FindElem("root"))
        return true;
    xml.IntoElem();
    retCode = NextData(xml, "retCode");
    retDesc = NextData(xml, "retDesc");
    return true;
}

QString struGetBindIdentity::coder()
{
    CXML xml(PortalText::kXmlDeclaration);
    xml.AddElem("root");
    xml.AddChildElem("MSISDN", Utf8(MSISDN).c_str());
    xml.AddChildElem("operType", Utf8(operType).c_str());
    return Document(xml);
}

QString struBindInfo::coder()
{
    CXML xml(PortalText::kXmlDeclaration);
    xml.AddElem("root");
    xml.AddChildElem("account", Utf8(account).c_str());
    if (isEmail) {
        xml.AddChildElem("displayName", Utf8(displayName).c_str());
        xml.AddChildElem("emailAddr", Utf8(emailAddr).c_str());
    } else {
        xml.AddChildElem("MSISDN", Utf8(MSISDN).c_str());
        xml.AddChildElem("verificationCode", Utf8(verificationCode).c_str());
    }
    return Document(xml) + QLatin1Char(' ');
}

QString struCancelBind::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("account", Utf8(account).c_str());
    xml.AddChildElem("operType", Utf8(operType).c_str());
    xml.AddChildElem("verificationCode", Utf8(verificationCode).c_str());
    return Document(xml);
}

bool struReturn::parser(const char* text)
{
    if (Missing(text)) {
        retCode = QStringLiteral("-1");
        return false;
    }
    CXML xml(text);
    if (!xml.FindElem("result"))
        return true;
    xml.IntoElem();
    retCode = NextData(xml, "retCode");
    retDesc = NextData(xml, "retDesc");
    stcode = NextData(xml, "stcode");
    return true;
}

QString struQueryRNSMSSection::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("mobile", Utf8(mobile).c_str());
    return Document(xml);
}

bool Res_Query_RNSMS_Section::parser(const char* text)
{
    if (Missing(text)) {
        retCode = QStringLiteral("-1");
        return false;
    }
    CXML xml(text);
    bool haveCode = false;
    if (xml.FindElem("result")) {
        xml.IntoElem();
        if (xml.FindElem("retCode")) {
            retCode = FromUtf8(xml.GetData());
            haveCode = true;
        }
        retDesc = NextData(xml, "retDesc");
        provName = NextData(xml, "provName");
        cityName = NextData(xml, "cityName");
    }
    if (!haveCode)
        retCode = QStringLiteral("-1");
    return true;
}

QDataStream& operator<<(QDataStream& out, const Request_Invite_User& r)
{
    return out << r.timeout << r.token << r.account << r.displayName << r.destUser << r.inviteType;
}

QDataStream& operator>>(QDataStream& in, Request_Invite_User& r)
{
    return in >> r.timeout >> r.token >> r.account >> r.displayName >> r.destUser >> r.inviteType;
}

QDataStream& operator<<(QDataStream& out, const Res_Invite_DesUser& r)
{
    return out << r.destUser << r.retCode << r.retDesc;
}

QDataStream& operator>>(QDataStream& in, Res_Invite_DesUser& r)
{
    return in >> r.destUser >> r.retCode >> r.retDesc;
}

QDataStream& operator<<(QDataStream& out, const Res_Invite_User& r)
{
    out << r.request << r.retCode << r.retDesc;
    PortalStream::WriteList(out, r.qvecUserRes);
    return out;
}

QDataStream& operator>>(QDataStream& in, Res_Invite_User& r)
{
    in >> r.request >> r.retCode >> r.retDesc;
    PortalStream::ReadList(in, r.qvecUserRes);
    return in;
}

QDataStream& operator<<(QDataStream& out, const Modify_User_Pwd& r)
{
    return out << r.timeout << r.token << r.spare1 << r.spare2 << r.account << r.oldPasswd << r.newPasswd;
}

QDataStream& operator>>(QDataStream& in, Modify_User_Pwd& r)
{
    return in >> r.timeout >> r.token >> r.spare1 >> r.spare2 >> r.account >> r.oldPasswd >> r.newPasswd;
}

QDataStream& operator<<(QDataStream& out, const Modify_PWD_RES& r)
{
    return out << r.request << r.retCode << r.retDesc;
}

QDataStream& operator>>(QDataStream& in, Modify_PWD_RES& r)
{
    return in >> r.request >> r.retCode >> r.retDesc;
}

QDataStream& operator<<(QDataStream& out, const struGetBindIdentity& r)
{
    return out << r.timeout << r.spare1 << r.MSISDN << r.operType << r.spare2;
}

QDataStream& operator>>(QDataStream& in, struGetBindIdentity& r)
{
    return in >> r.timeout >> r.spare1 >> r.MSISDN >> r.operType >> r.spare2;
}

QDataStream& operator<<(QDataStream& out, const struBindInfo& r)
{
    return out << r.timeout << r.isEmail << r.spare << r.account << r.MSISDN << r.verificationCode
               << r.displayName << r.emailAddr;
}

QDataStream& operator>>(QDataStream& in, struBindInfo& r)
{
    return in >> r.timeout >> r.isEmail >> r.spare >> r.account >> r.MSISDN >> r.verificationCode >>
           r.displayName >> r.emailAddr;
}

QDataStream& operator<<(QDataStream& out, const struCancelBind& r)
{
    return out << r.timeout << r.account << r.operType << r.verificationCode;
}

QDataStream& operator>>(QDataStream& in, struCancelBind& r)
{
    return in >> r.timeout >> r.account >> r.operType >> r.verificationCode;
}

QDataStream& operator<<(QDataStream& out, const struReturn& r)
{
    return out << r.target << r.retCode << r.retDesc << r.stcode << r.isEmail;
}

QDataStream& operator>>(QDataStream& in, struReturn& r)
{
    return in >> r.target >> r.retCode >> r.retDesc >> r.stcode >> r.isEmail;
}

QDataStream& operator<<(QDataStream& out, const struQueryRNSMSSection& r)
{
    return out << r.timeout << r.mobile;
}

QDataStream& operator>>(QDataStream& in, struQueryRNSMSSection& r)
{
    return in >> r.timeout >> r.mobile;
}

QDataStream& operator<<(QDataStream& out, const Res_Query_RNSMS_Section& r)
{
    return out << r.retCode << r.retDesc << r.provName << r.cityName;
}

QDataStream& operator>>(QDataStream& in, Res_Query_RNSMS_Section& r)
{
    return in >> r.retCode >> r.retDesc >> r.provName >> r.cityName;
}
