#include "client/logic/Settings/SettingsRecords.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <string>
#include <tuple>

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

// Loads a result document and reads its code and description; false (nothing read) when the text
// is no document with a "result" root. The document stays at the result element.
bool ReadResultDocument(const char* text, CXML& xml, qint32& code, QString& desc)
{
    if (!text)
        return false;
    xml.SetDoc(text);
    if (!xml.FindByPath("/result"))
        return false;
    ReadResult(xml, code, desc);
    return true;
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
    CXML xml;
    return ReadResultDocument(text, xml, resultCode, resultDesc);
}

bool OSE_QueryCommonConfigResult::parser(const char* text)
{
    CXML xml;
    if (!ReadResultDocument(text, xml, resultCode, resultDesc))
        return false;
    ReadSettings(xml, config);
    return true;
}

// Both directions of a record's byte form come from one list of its fields, in stream order, so
// the writer and the reader cannot drift apart.
namespace {

template <typename... Fields>
QDataStream& WriteFields(QDataStream& out, const std::tuple<Fields&...>& fields)
{
    std::apply([&out](auto&... field) { (out << ... << field); }, fields);
    return out;
}

template <typename... Fields>
QDataStream& ReadFields(QDataStream& in, const std::tuple<Fields&...>& fields)
{
    std::apply([&in](auto&... field) { (in >> ... >> field); }, fields);
    return in;
}

}  // namespace

#define SETTINGS_BYTE_FORM(Record, ...)                        \
    QDataStream& operator<<(QDataStream& out, const Record& r) \
    {                                                          \
        return WriteFields(out, std::tie(__VA_ARGS__));        \
    }                                                          \
    QDataStream& operator>>(QDataStream& in, Record& r)        \
    {                                                          \
        return ReadFields(in, std::tie(__VA_ARGS__));          \
    }

SETTINGS_BYTE_FORM(ShortMessageDND, r.timeout, r.spare, r.beginTime, r.endTime, r.ruleId, r.operation,
                   r.userName)
SETTINGS_BYTE_FORM(Msg_CAB2APP_ShortMessageDNDRst, r.request, r.retCode, r.retDesc, r.ruleId)
SETTINGS_BYTE_FORM(Msg_SMSDND_FilterRule, r.request, r.retCode, r.ruleId, r.ruleType, r.effectiveMode,
                   r.timeSlots, r.status, r.updateTime, r.filterAction)
SETTINGS_BYTE_FORM(MODIFY_MSG_POLICY, r.timeout, r.serverAddress, r.userName, r.policy)
SETTINGS_BYTE_FORM(MODIFY_MSG_POLICY_RES, r.request, r.retCode, r.retInfo)
SETTINGS_BYTE_FORM(QUERY_MSG_POLICY, r.timeout, r.serverAddress, r.userName)
SETTINGS_BYTE_FORM(QUERY_MSG_POLICY_RES, r.request, r.retCode, r.policy)

#undef SETTINGS_BYTE_FORM
