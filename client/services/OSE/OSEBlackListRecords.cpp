#include "client/services/OSE/OSEBlackListRecords.h"

#include "client/services/OSE/OSEText.h"
#include "xml/CXML.h"

#include <string>

namespace {

const char kBlackListDeclaration[] = "<?xml version='1.0' encoding='UTF-8'?>";

void WriteItems(QDataStream& out, const QList<BlackListItem>& items)
{
    out << static_cast<quint32>(items.size());
    for (const BlackListItem& item : items)
        out << item;
}

// Reads entry by entry without reserving the announced count, so that a count the bytes do not
// back costs nothing.
template <typename Entry>
void ReadList(QDataStream& in, QList<Entry>& entries)
{
    entries.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Entry entry;
        in >> entry;
        if (in.status() != QDataStream::Ok)
            break;
        entries.append(entry);
    }
}

// The children of every `entry` element under the main position, each looked for after the one
// found before it.
QList<BlackListItem> ReadEntries(CXML& xml, const char* entry)
{
    QList<BlackListItem> items;
    xml.IntoElem();
    while (xml.FindElem(entry)) {
        BlackListItem item;
        xml.IntoElem();
        if (xml.FindElem("name"))
            item.name = OseFromUtf8(xml.GetData());
        if (xml.FindElem("retCode"))
            item.retCode = OseFromUtf8(xml.GetData());
        if (xml.FindElem("retDesc"))
            item.retDesc = OseFromUtf8(xml.GetData());
        if (xml.FindElem("userID"))
            item.userID = OseFromUtf8(xml.GetData());
        xml.OutOfElem();
        items.append(item);
    }
    xml.OutOfElem();
    return items;
}

}  // namespace

QDataStream& operator<<(QDataStream& out, const BlackListItem& r)
{
    return out << r.name << r.retCode << r.retDesc << r.userID;
}

QDataStream& operator>>(QDataStream& in, BlackListItem& r)
{
    return in >> r.name >> r.retCode >> r.retDesc >> r.userID;
}

namespace eLum {

QString MakeSetBlackListXml(const ReqSetBlackdata& request)
{
    CXML xml;
    xml.AddElem("root");
    xml.IntoElem();
    if (!request.userID.isEmpty())
        xml.AddElem("userID", request.userID.toUtf8().constData());
    if (!request.account.isEmpty())
        xml.AddElem("account", request.account.toUtf8().constData());
    xml.AddElem("oprType", request.oprType);
    if (!request.blackList.isEmpty()) {
        xml.AddElem("blackList");
        xml.IntoElem();
        for (const BlackListItem& entry : request.blackList) {
            xml.AddElem("BlackList");
            xml.AddChildElem("name", entry.name.toUtf8().constData());
            xml.AddChildElem("nameType", 2);
            xml.AddChildElem("nameFlag", 4);
        }
    }
    return QString::fromLatin1(kBlackListDeclaration) + OseFromUtf8(xml.GetDoc());
}

QString MakeGetBlackListXml(const ReqGetBlackList& request)
{
    CXML xml;
    xml.AddElem("root");
    xml.IntoElem();
    if (!request.userID.isEmpty())
        xml.AddElem("userID", request.userID.toUtf8().constData());
    if (!request.m_qstrAccount.isEmpty())
        xml.AddElem("m_qstrAccount", request.m_qstrAccount.toUtf8().constData());
    xml.AddElem("startNum", request.startNum);
    xml.AddElem("endNum", request.endNum);
    return QString::fromLatin1(kBlackListDeclaration) + OseFromUtf8(xml.GetDoc());
}

void ReadSetBlackListAnswer(const char* text, RespSetBlackdata& answer)
{
    if (!text || !*text)
        return;
    CXML xml(text);
    std::string value;
    if (!xml.GetDataByPath("/result/retCode", value))
        return;
    answer.retCode = OseFromUtf8(value);
    if (!xml.GetDataByPath("/result/retDesc", value))
        return;
    answer.retDesc = OseFromUtf8(value);
    if (xml.FindByPath("/result/retInfos"))
        answer.entries = ReadEntries(xml, "SetBlkLstRetInfo");
}

void ReadGetBlackListAnswer(const char* text, RespGetBlackList& answer)
{
    if (!text || !*text)
        return;
    CXML xml(text);
    if (xml.FindByPath("/result/blackList"))
        answer.blackList = ReadEntries(xml, "ns2:BlackList");
    std::string value;
    if (!xml.GetDataByPath("/result/retCode", value))
        return;
    answer.retCode = OseFromUtf8(value);
    if (xml.GetDataByPath("/result/retDesc", value))
        answer.retDesc = OseFromUtf8(value);
}

QDataStream& operator<<(QDataStream& out, const ReqSetBlackdata& r)
{
    out << r.account << r.userID << r.oprType << static_cast<quint32>(r.blackList.size());
    for (const BlackListItem& entry : r.blackList)
        out << entry.name;
    return out << r.flag;
}

QDataStream& operator>>(QDataStream& in, ReqSetBlackdata& r)
{
    in >> r.account >> r.userID >> r.oprType;
    QList<QString> names;
    ReadList(in, names);
    r.blackList.clear();
    for (const QString& name : names) {
        BlackListItem entry;
        entry.name = name;
        r.blackList.append(entry);
    }
    return in >> r.flag;
}

QDataStream& operator<<(QDataStream& out, const ReqGetBlackList& r)
{
    return out << r.endNum << r.startNum << r.m_qstrAccount << r.userID;
}

QDataStream& operator>>(QDataStream& in, ReqGetBlackList& r)
{
    return in >> r.endNum >> r.startNum >> r.m_qstrAccount >> r.userID;
}

QDataStream& operator<<(QDataStream& out, const RespSetBlackdata& r)
{
    out << r.oprType << r.retCode << r.retDesc;
    WriteItems(out, r.entries);
    return out << r.flag;
}

QDataStream& operator>>(QDataStream& in, RespSetBlackdata& r)
{
    in >> r.oprType >> r.retCode >> r.retDesc;
    ReadList(in, r.entries);
    return in >> r.flag;
}

QDataStream& operator<<(QDataStream& out, const RespGetBlackList& r)
{
    out << r.retCode << r.retDesc;
    WriteItems(out, r.blackList);
    return out;
}

QDataStream& operator>>(QDataStream& in, RespGetBlackList& r)
{
    in >> r.retCode >> r.retDesc;
    ReadList(in, r.blackList);
    return in;
}

}  // namespace eLum
