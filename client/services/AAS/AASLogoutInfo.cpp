#include "client/services/AAS/AASLogoutInfo.h"

#include "xml/CXML.h"

QString AASLogoutInfo::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("msisdn", msisdn.toUtf8().constData());
    xml.AddChildElem("userid", userid.toUtf8().constData());
    xml.AddChildElem("token", token.toUtf8().constData());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
           QString::fromStdString(xml.GetDoc());
}
