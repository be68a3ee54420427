#include "client/services/OSE/OSESettingsRecords.h"

#include "client/services/OSE/OSEText.h"
#include "xml/CXML.h"

#include <cstdlib>
#include <string>
#include <tuple>

namespace {

const char* const kSettingNames[] = {"rejectFeed", "acceptStrangerIM", "autoConfirm"};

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
    desc = OseFromUtf8(xml.GetAttrib("resultDesc"));
    xml.IntoElem();
    if (xml.FindElem("resultCode"))
        code = Decimal(xml.GetData());
    xml.ResetMainPos();
    if (xml.FindElem("resultDesc"))
        desc = OseFromUtf8(xml.GetData());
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
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + OseFromUtf8(xml.GetDoc());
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
        account = OseFromUtf8(xml.GetData());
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

namespace {

const char kServiceDeclarationDnd[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const char kServiceDeclarationPolicy[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

const char* DndActionWord(qint32 action)
{
    switch (action) {
        case 1:
            return "add";
        case 2:
            return "delete";
        case 3:
            return "query";
        case 4:
        case 5:
        case 6:
            return "modify";
        default:
            return "";
    }
}

// "root" holding the user's name and the service document as CDATA.
QString Envelope(const QString& userName, const std::string& serviceDocument)
{
    CXML xml;
    xml.AddElem("root");
    xml.AddChildElem("strSCCUserName", userName.toUtf8().constData());
    xml.AddChildElem("xmlServiceInfo", serviceDocument.c_str(), CXML::CDataValue);
    return OseFromUtf8(xml.GetDoc());
}

// Walks "services" / "serviceItem" / "property" of the "retInfo" document held in `retInfo`;
// true when the property was found (it is then the main position).
bool FindServiceProperty(CXML& inner, const std::string& retInfo)
{
    inner.SetDoc(retInfo.c_str());
    if (!inner.FindElem("services"))
        return false;
    inner.IntoElem();
    if (!inner.FindElem("serviceItem"))
        return false;
    inner.IntoElem();
    return inner.FindElem("property") != 0;
}

// Reads "result" / "retCode" and the property's "id" of an answer of the rule service; the inner
// document stays at the property for further reads. False when there is no "result".
bool ReadRuleAnswer(const char* text, QString& retCode, QString& ruleId, CXML& inner, bool* property)
{
    *property = false;
    CXML xml(text);
    if (!xml.FindElem("result"))
        return false;
    xml.IntoElem();
    if (xml.FindElem("retCode"))
        retCode = OseFromUtf8(xml.GetData());
    std::string retInfo;
    if (!xml.GetDataByPath("/result/retInfo", retInfo))
        return true;
    *property = FindServiceProperty(inner, retInfo);
    if (*property)
        ruleId = OseFromUtf8(inner.GetAttrib("id"));
    return true;
}

std::string PolicyServiceDocument(const char* action, const qint32* policy)
{
    CXML xml;
    xml.AddElem("services");
    xml.IntoElem();
    xml.AddElem("serviceItem");
    xml.AddChildElem("svcId", "100005");
    xml.AddChildElem("action", action);
    xml.IntoElem();
    xml.AddElem("property");
    xml.AddAttrib("name", "policies");
    if (policy)
        xml.AddChildElem("pc_receiving_policy", *policy);
    return kServiceDeclarationPolicy + xml.GetDoc();
}

}  // namespace

QString ShortMessageDND::coder()
{
    CXML xml;
    xml.AddElem("services");
    xml.IntoElem();
    xml.AddElem("serviceItem");
    xml.IntoElem();
    xml.AddElem("svcId", "100006");
    xml.AddElem("action", DndActionWord(operation));
    xml.AddElem("property");
    xml.AddAttrib("name", "filter_rule");
    if (operation != 1 && operation != 3)
        xml.AddAttrib("id", ruleId.toUtf8().constData());
    if (operation == 1 || operation == 4) {
        if (operation == 1)
            xml.AddChildElem("rule_type", "rejectall");
        xml.AddChildElem("effectivemode", 1);
        xml.AddChildElem("timeslots", QStringLiteral("%1-%2").arg(beginTime, endTime).toUtf8().constData());
        xml.AddChildElem("filteraction", 2);
    }
    if (operation >= 4)
        xml.AddChildElem("status", operation == 5 ? "disabled" : "enabled");
    return Envelope(userName, kServiceDeclarationDnd + xml.GetDoc());
}

bool Msg_CAB2APP_ShortMessageDNDRst::parser(const char* text)
{
    if (!text || !*text) {
        retDesc = QStringLiteral("-1");
        return false;
    }
    CXML inner;
    bool property = false;
    return ReadRuleAnswer(text, retCode, ruleId, inner, &property);
}

bool Msg_SMSDND_FilterRule::parser(const char* text)
{
    if (!text || !*text)
        return false;
    CXML inner;
    bool property = false;
    if (!ReadRuleAnswer(text, retCode, ruleId, inner, &property))
        return false;
    if (!property)
        return true;
    inner.IntoElem();
    QString* const fields[] = {&ruleType, &effectiveMode, &timeSlots, &status, &updateTime, &filterAction};
    const char* const names[] = {"rule_type", "effectivemode", "timeslots",
                                 "status",    "updatetime",    "filteraction"};
    for (int i = 0; i < 6; ++i) {
        if (inner.FindElem(names[i]))
            *fields[i] = OseFromUtf8(inner.GetData());
    }
    return true;
}

QString MODIFY_MSG_POLICY::coder()
{
    return Envelope(userName, PolicyServiceDocument("modify", &policy));
}

QString QUERY_MSG_POLICY::coder()
{
    return Envelope(userName, PolicyServiceDocument("query", nullptr));
}

bool MODIFY_MSG_POLICY_RES::parser(const char* text)
{
    if (!text || !*text)
        return false;
    CXML xml(text);
    // Without a "root" the first top-level element is read the same way.
    if (!xml.FindElem("root")) {
        xml.ResetPos();
        xml.FindElem();
    }
    xml.IntoElem();
    if (xml.FindElem("retCode"))
        retCode = OseFromUtf8(xml.GetData());
    xml.ResetMainPos();
    if (xml.FindElem("retInfo"))
        retInfo = OseFromUtf8(xml.GetData());
    return true;
}

bool QUERY_MSG_POLICY_RES::parser(const char* text)
{
    if (!text || !*text)
        return false;
    CXML xml(text);
    std::string value;
    if (xml.GetDataByPath("/result/retCode", value))
        retCode = OseFromUtf8(value);
    std::string retInfo;
    CXML inner;
    if (xml.GetDataByPath("/result/retInfo", retInfo) && FindServiceProperty(inner, retInfo)) {
        inner.IntoElem();
        if (inner.FindElem("pc_receiving_policy"))
            policy = Decimal(inner.GetData());
    }
    return true;
}

QString MakeQueryCommonConfigXml(const QString& account)
{
    CXML xml;
    xml.AddElem("QueryCommonSetting");
    xml.IntoElem();
    xml.AddElem("account", account.toUtf8().constData());
    for (const char* name : kSettingNames)
        xml.AddElem("name", name);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + OseFromUtf8(xml.GetDoc());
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

// The rule request's stream order is not its declaration order: the operation comes after the
// address text, the rule id between the two times.
SETTINGS_BYTE_FORM(ShortMessageDND, r.timeout, r.spare, r.operation, r.beginTime, r.ruleId, r.endTime,
                   r.userName)
SETTINGS_BYTE_FORM(Msg_CAB2APP_ShortMessageDNDRst, r.request, r.retCode, r.retDesc, r.ruleId)
SETTINGS_BYTE_FORM(Msg_SMSDND_FilterRule, r.request, r.retCode, r.ruleId, r.ruleType, r.effectiveMode,
                   r.timeSlots, r.status, r.updateTime, r.filterAction)
SETTINGS_BYTE_FORM(MODIFY_MSG_POLICY, r.timeout, r.serverAddress, r.userName, r.policy)
SETTINGS_BYTE_FORM(MODIFY_MSG_POLICY_RES, r.request, r.retCode, r.retInfo)
SETTINGS_BYTE_FORM(QUERY_MSG_POLICY, r.timeout, r.serverAddress, r.userName)
// The policy value comes before the return code.
SETTINGS_BYTE_FORM(QUERY_MSG_POLICY_RES, r.request, r.policy, r.retCode)

#undef SETTINGS_BYTE_FORM
