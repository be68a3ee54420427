#include "client/services/AAS/GraphicVerifyCode.h"

#include "xml/CXML.h"

QString GraphicVerifyCode::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("account", account.toUtf8().constData());
    return QString::fromStdString(xml.GetDoc());
}
