#include "client/logic/Settings/SettingsRecords.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <string>

namespace {

const char* const kSettingNames[] = {"rejectFeed", "acceptStrangerIM", "autoConfirm"};

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A plain decimal conversion: text that is no number gives 0.
qint32 Decimal(const std::string& text)
{
    return static_cast<qint32>(std::strtol(text.c_str(), nullptr, 10));
}

qint32* SettingField(OSE_CommonConfig& config, const std::string& name)
{
    if (name == kSettingNames[0])
        return &config.rejectFeed;
    if (name == kSettingNames[1])
        return &config.acceptStrangerIM;
    if (name == kSettingNames[2])
        return &config.autoConfirm;
    return nullptr;
}

// Reads every "setting" child of the main element into the configuration: each one's "name"
// and, after it, its "value".
void ReadSettings(CXML& xml, OSE_CommonConfig& config)
{
    xml.IntoElem();
    xml.ResetMainPos();
    while (xml.FindElem("setting")) {
        xml.IntoElem();
        if (xml.FindElem("name")) {
            if (qint32* field = SettingField(config, xml.GetData())) {
                if (xml.FindElem("value"))
                    *field = Decimal(xml.GetData());
            }
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

// resultCode and resultDesc of the main "result" element: attributes first, then child elements
// of the same names in their place.
void ReadResult(CXML& xml, qint32& code, QString& desc)
{
    code = Decimal(xml.GetAttrib("resultCode"));
    desc = FromUtf8(xml.GetAttrib("resultDesc"));
    xml.IntoElem();
    if (xml.FindElem("resultCode"))
        code = Decimal(xml.GetData());
    xml.ResetMainPos();
    if (xml.FindElem("resultDesc"))
        desc = FromUtf8(xml.GetData());
    xml.OutOfElem();
}

}  // namespace

QString OSE_CommonConfig::coder()
{
    CXML xml;
    xml.AddElem("CommonSetting");
    xml.IntoElem();
    xml.AddElem("account", account.toUtf8().constData());
    const qint32 values[] = {rejectFeed, acceptStrangerIM, autoConfirm};
    for (int i = 0; i < 3; ++i) {
        if (values[i] == -1)
            continue;
        xml.AddElem("setting");
        xml.AddChildElem("name", kSettingNames[i]);
        xml.AddChildElem("value", values[i]);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + FromUtf8(xml.GetDoc());
}

bool OSE_CommonConfig::parser(const char* text)
{
    if (!text)
        return false;
    CXML xml(text);
    if (!xml.FindByPath("/CommonSetting"))
        return false;
    xml.IntoElem();
    if (xml.FindElem("account"))
        account = FromUtf8(xml.GetData());
    xml.OutOfElem();
    ReadSettings(xml, *this);
    return true;
}

bool OSE_SetCommonConfigResult::parser(const char* text)
{
    if (!text)
        return false;
    CXML xml(text);
    if (!xml.FindByPath("/result"))
        return false;
    ReadResult(xml, resultCode, resultDesc);
    return true;
}

bool OSE_QueryCommonConfigResult::parser(const char* text)
{
    if (!text)
        return false;
    CXML xml(text);
    if (!xml.FindByPath("/result"))
        return false;
    ReadResult(xml, resultCode, resultDesc);
    ReadSettings(xml, config);
    return true;
}

QDataStream& operator<<(QDataStream& out, const ShortMessageDND& r)
{
    return out << r.timeout << r.spare << r.beginTime << r.endTime << r.ruleId << r.operation << r.userName;
}

QDataStream& operator>>(QDataStream& in, ShortMessageDND& r)
{
    return in >> r.timeout >> r.spare >> r.beginTime >> r.endTime >> r.ruleId >> r.operation >> r.userName;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_ShortMessageDNDRst& r)
{
    return out << r.request << r.retCode << r.retDesc << r.ruleId;
}

QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_ShortMessageDNDRst& r)
{
    return in >> r.request >> r.retCode >> r.retDesc >> r.ruleId;
}

QDataStream& operator<<(QDataStream& out, const Msg_SMSDND_FilterRule& r)
{
    return out << r.request << r.retCode << r.ruleId << r.ruleType << r.effectiveMode << r.timeSlots
               << r.status << r.updateTime << r.filterAction;
}

QDataStream& operator>>(QDataStream& in, Msg_SMSDND_FilterRule& r)
{
    return in >> r.request >> r.retCode >> r.ruleId >> r.ruleType >> r.effectiveMode >> r.timeSlots >>
           r.status >> r.updateTime >> r.filterAction;
}

QDataStream& operator<<(QDataStream& out, const MODIFY_MSG_POLICY& r)
{
    return out << r.timeout << r.serverAddress << r.userName << r.policy;
}

QDataStream& operator>>(QDataStream& in, MODIFY_MSG_POLICY& r)
{
    return in >> r.timeout >> r.serverAddress >> r.userName >> r.policy;
}

QDataStream& operator<<(QDataStream& out, const MODIFY_MSG_POLICY_RES& r)
{
    return out << r.request << r.retCode << r.retInfo;
}

QDataStream& operator>>(QDataStream& in, MODIFY_MSG_POLICY_RES& r)
{
    return in >> r.request >> r.retCode >> r.retInfo;
}

QDataStream& operator<<(QDataStream& out, const QUERY_MSG_POLICY& r)
{
    return out << r.timeout << r.serverAddress << r.userName;
}

QDataStream& operator>>(QDataStream& in, QUERY_MSG_POLICY& r)
{
    return in >> r.timeout >> r.serverAddress >> r.userName;
}

QDataStream& operator<<(QDataStream& out, const QUERY_MSG_POLICY_RES& r)
{
    return out << r.request << r.retCode << r.policy;
}

QDataStream& operator>>(QDataStream& in, QUERY_MSG_POLICY_RES& r)
{
    return in >> r.request >> r.retCode >> r.policy;
}
