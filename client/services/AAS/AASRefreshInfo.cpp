#include "client/services/AAS/AASRefreshInfo.h"

#include "client/services/AAS/AASTextNumbers.h"
#include "xml/CXML.h"

bool AASRefreshInfo::parser(const char*)
{
    return true;
}

QString AASRefreshInfo::coder()
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("token", token.toUtf8().constData());
    xml.AddChildElem("userid", userid.toUtf8().constData());
    return QString::fromStdString(xml.GetDoc());
}

bool Msg_AAS2APP_Refresh::parser(const char* text)
{
    CXML xml;
    const bool loaded = text && xml.SetDoc(text);
    std::string data;
    if (!loaded || !xml.GetDataByPath("/root/return", data)) {
        ret = -1;
        return true;
    }
    qint32 number = 0;
    ret = AASWholeNumber(QString::fromStdString(data), &number) ? number : -1;
    if (xml.GetDataByPath("/root/desc", data))
        desc = QString::fromStdString(data);
    if (xml.GetDataByPath("/root/token", data))
        token = QString::fromStdString(data);
    if (xml.GetDataByPath("/root/expiretime", data)) {
        qint32 seconds = 0;
        expiretime = AASWholeNumber(QString::fromStdString(data), &seconds) ? seconds : 0;
    }
    return true;
}
