#include "client/services/AAS/AASLoginInfo.h"

#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsNetAddress.h"
#include "client/core/rcs/RcsSha256.h"
#include "xml/CXML.h"

#include <QtCore/QUrl>

namespace {

// Kept for opening the answer; never written to a log or a file.
QString& LastPassword()
{
    static QString password;
    return password;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

QString GetLastLoginPassword()
{
    return LastPassword();
}

void SetLastLoginPassword(const QString& password)
{
    LastPassword() = password;
}

QString MakeAASSecInfo(const QString& user, const QString& password, const QString& random)
{
    const std::string inner = Rcs::Sha256Hex(Utf8(password));
    return QString::fromStdString(Rcs::Sha256Hex(Utf8(user) + inner + Utf8(random)));
}

bool AASLoginInfo::parser(const char*)
{
    return true;
}

QString AASLoginInfo::RequestIp()
{
    const QString host = QUrl(UrlConfigMap::GetAASUrl()).host().trimmed();
    return QString::fromStdString(Rcs::GetHostIP(Utf8(host), false));
}

QString AASLoginInfo::coder()
{
    SetLastLoginPassword(password);
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("user", Utf8(user).c_str());
    xml.AddChildElem("random", Utf8(random).c_str());
    xml.AddChildElem("secinfo", Utf8(MakeAASSecInfo(user, password, random)).c_str());
    xml.AddChildElem("version", Utf8(version).c_str());
    xml.AddChildULElem("clienttype", clienttype);
    xml.AddChildElem("pintype", "0");
    xml.AddChildULElem("usertype", usertype);
    xml.AddChildElem("devtype", "10000");
    const QString ip = RequestIp();
    if (!ip.isEmpty())
        xml.AddChildElem("requestip", Utf8(ip).c_str());
    if (!vcStr.isNull()) {
        if (vcStr.isEmpty())
            xml.AddChildElem("vcStr", "");
        else
            xml.AddChildElem("vcStr", Utf8(vcStr).c_str(), CXML::CDataValue);
    }
    return QString::fromStdString(xml.GetDoc());
}
