/*
 * Sends the settings requests through SettingsServices and turns the bus events that answer them
 * into member state and signals. A request method's return value says nothing yet about the
 * server's answer; apart from the rows InitSettings loads, the kept settings change only in the
 * handlers that customEvent picks by message id. InitSettings has to run first, because events
 * that arrive before it, or after UnInit, are dropped. Do-not-disturb times are held as local time
 * texts and pass through LocalToUtc on the way out and UtcToLocal on the way back.
 */
#include "client/logic/Settings/CSettings.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Settings/SettingsServices.h"
#include "client/services/OSE/OSESettingsRecords.h"
#include "xml/CXML.h"

#include <QtCore/QTime>

namespace {

const char kSettingsFn[] = "CSettings";
#define SETTINGS_LOG(level, ...) RCS_LOG((level), kSettingsFn, __VA_ARGS__)

// The requests of this file share this one sequence id, so customEvent tells their answers apart
// by message id, not by sequence.
const qint32 kSeqId = 1000;
// Placeholder date of a time text. ReadTime skips everything up to the blank, so only the time
// counts: 22:00 is written as "0000-00-00 22:00".
const char kDatePart[] = "0000-00-00 ";
const char kEnabled[] = "enabled";
const char kDisabled[] = "disabled";

// Set by instance() alone; an object built directly with the constructor is not reachable through
// it.
CSettings* g_instance = nullptr;

// The "hh:mm" part of a time text: everything after the first blank (all of a text without one).
QTime ReadTime(const QString& text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString rest = blank < 0 ? text : text.mid(blank + 1);
    // Text that does not match gives an invalid QTime, which LocalToUtc and UtcToLocal test before
    // they convert.
    return QTime::fromString(rest, QStringLiteral("hh:mm"));
}

QString TimeText(const QTime& time)
{
    return QLatin1String(kDatePart) + time.toString(QStringLiteral("HH:mm"));
}

// The short form the windows show: everything after the first blank.
QString ShortTime(const QString& text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.mid(blank + 1);
}

// True only when the whole call reports 0; the handlers treat anything else like a failed request
// and do not read the record.
template <typename T>
bool FromBody(const QByteArray& body, T* record)
{
    return ObjectFromByteStream(body.constData(), body.size(), record) == 0;
}

}  // namespace

// A call after free() builds a fresh object with default values, which drops events until its own
// InitSettings has run.
CSettings* CSettings::instance()
{
    if (!g_instance)
        g_instance = new CSettings;
    return g_instance;
}

void CSettings::free()
{
    delete g_instance;
    g_instance = nullptr;
}

// Services passed in are only pointed to and must outlive this object; the fallback is owned
// through m_ownServices and goes away with it.
CSettings::CSettings(SettingsServices* services) : m_services(services)
{
    if (!m_services) {
        m_ownServices.reset(new SettingsServices);
        m_services = m_ownServices.get();
    }
    // Joins the bus last, when m_services is already set, because the handlers use it.
    KovEventMgr::GetInstance()->Attach(this);
}

CSettings::~CSettings()
{
    // Leaves the bus while the members still exist, so that no event reaches an object being
    // destroyed.
    KovEventMgr::GetInstance()->Detach(this);
    // An object built apart from instance() must not clear the shared pointer when it goes.
    if (g_instance == this)
        g_instance = nullptr;
}

// The signal takes its list by non-const reference, so its default argument needs a real object.
// That object is shared between calls and emptied each time, since a slot may have written to it.
qvecUserRes& CSettings::NoUserResults()
{
    static qvecUserRes empty;
    empty.clear();
    return empty;
}

// The hooks look the instance up when they are called instead of capturing a pointer, so they keep
// working after free() and a new instance(). A code that GetRetCodeText leaves alone, such as "4",
// gives an empty text here.
void CSettings::FillUserHooks(CUserHooks& hooks)
{
    hooks.loadServerSettings = [] { CSettings::instance()->InitSettings(); };
    hooks.retCodeText = [](const QString& code) {
        QString text;
        GetRetCodeText(code.toInt(), text);
        return text;
    };
}

// Loads the kept period first, so the windows have values before the server answers, then asks the
// server for the current rule. When the rows cannot be read, or one is absent, the member
// concerned keeps its value. A failed query is only logged and the local period stays in use.
void CSettings::InitSettings()
{
    RCS_FUNC_TRACE("CSettings::InitSettings");
    QList<ConfigPair> rows;
    if (DBUserConfig::DB_Config_GetConfig(rows)) {
        for (const ConfigPair& row : rows) {
            if (row.first == QLatin1String("dndstatus"))
                m_dndEnabled = row.second == QLatin1String(kEnabled);
            else if (row.first == QLatin1String("dndbtime"))
                m_dndBegin = row.second;
            else if (row.first == QLatin1String("dndetime"))
                m_dndEnd = row.second;
        }
    }
    // Must be set before the query goes out, because customEvent drops the answer while it is
    // false.
    m_bInitReady = true;
    if (!QuerySMSDNDRule())
        SETTINGS_LOG(0, "%s", "QuerySMSDNDRule failed!");
}

// Only closes the gate in customEvent: the object stays on the bus and keeps its values.
void CSettings::UnInit()
{
    m_bInitReady = false;
}

// Answers from the kept values without asking the server. Times come out short, "0000-00-00 22:00"
// as "22:00", and empty when no period is known.
bool CSettings::GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) const
{
    enabled = m_dndEnabled;
    begin = ShortTime(m_dndBegin);
    end = ShortTime(m_dndEnd);
    return true;
}

// Picks the operation that leads from the kept state to the wanted one and sends it. The members
// do not change here but in OnSetDND, once the server has confirmed. When nothing needs changing
// it returns true without a request, so no SigSMSDND follows and a caller must not wait for one.
bool CSettings::SetSMSDNDInfo(bool enable, const QString& begin, const QString& end)
{
    RCS_FUNC_TRACE("CSettings::SetSMSDNDInfo");
    if (m_services->IsOffline()) {
        SETTINGS_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    // Holds for switching off as well: the request carries both times whatever the operation.
    if (begin.isEmpty() || end.isEmpty()) {
        SETTINGS_LOG(1, "%s", "免打扰开始或者结束时间为空！");
        return false;
    }
    const bool same = begin == m_dndBegin && end == m_dndEnd;
    // Operation codes: 5 switches off, 1 switches on when no complete period is kept, 4 switches
    // on or stays on with a different period, 6 switches on again with the kept one. With the rule
    // off and no period kept, a first enable sends 1; switching off later sends 5.
    int operation = 0;
    if (!enable) {
        if (!m_dndEnabled)
            return true;
        operation = 5;
    } else if (m_dndEnabled) {
        if (same) {
            SETTINGS_LOG(2, "%s", "启用 未修改免打扰时间");
            return true;
        }
        operation = 4;
    } else if (m_dndBegin.isEmpty() || m_dndEnd.isEmpty()) {
        operation = 1;
    } else {
        operation = same ? 6 : 4;
    }
    // PostSMSDND overwrites its arguments with UTC texts, so it gets copies.
    QString b = begin, e = end;
    if (!PostSMSDND(b, e, operation)) {
        SETTINGS_LOG(0, "%s", "PostSMSDND failed!");
        return false;
    }
    return true;
}

// Operation 3 asks for the rule without changing it. The answer reaches OnQueryDND, which replaces
// the kept status and rule id.
bool CSettings::QuerySMSDNDRule()
{
    RCS_FUNC_TRACE("CSettings::QuerySMSDNDRule");
    if (m_services->IsOffline()) {
        SETTINGS_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    ShortMessageDND request;
    request.timeout = 30;
    request.operation = 3;
    request.userName = m_services->SysID();
    if (m_services->QueryFilterRule(kSeqId, request) == -1) {
        SETTINGS_LOG(0, "%s", "QueryFilterRule failed!");
        return false;
    }
    return true;
}

// At eight hours ahead of UTC, "22:00" becomes "0000-00-00 14:00" and "06:00" becomes "0000-00-00
// 22:00"; that the latter falls on the day before is lost, as only the time is kept. An unreadable
// text is left unchanged.
bool CSettings::LocalToUtc(QString& text)
{
    const QTime time = ReadTime(text);
    if (!time.isValid())
        return false;
    // The time needs a real date for the conversion: where clocks change in the year, the offset
    // depends on it. Today's date is used.
    const QDateTime local(m_services->Now().date(), time, Qt::LocalTime);
    text = TimeText(local.toUTC().time());
    return true;
}

// The reverse of LocalToUtc, with the same rule for unreadable text.
bool CSettings::UtcToLocal(QString& text)
{
    const QTime time = ReadTime(text);
    if (!time.isValid())
        return false;
    const QDateTime utc(m_services->Now().date(), time, Qt::UTC);
    text = TimeText(utc.toLocalTime().time());
    return true;
}

// Takes local times and hands back the UTC texts it sent. The arguments change once both times are
// readable, even if the send then fails; when offline or with an unreadable time they stay as they
// were.
bool CSettings::PostSMSDND(QString& begin, QString& end, int operation)
{
    RCS_FUNC_TRACE("CSettings::PostSMSDND");
    if (m_services->IsOffline()) {
        SETTINGS_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    // A time that cannot be read is not sent as a made-up one.
    QString utcBegin = begin, utcEnd = end;
    // Converts copies, so a bad end time does not leave the caller with a begin already in UTC.
    if (!LocalToUtc(utcBegin) || !LocalToUtc(utcEnd)) {
        SETTINGS_LOG(0, "%s", "do-not-disturb time is no hh:mm time");
        return false;
    }
    begin = utcBegin;
    end = utcEnd;
    ShortMessageDND request;
    request.timeout = 30;
    request.operation = operation;
    request.beginTime = begin;
    request.endTime = end;
    // Empty until an answer from the server has supplied an id.
    request.ruleId = m_ruleId;
    request.userName = m_services->SysID();
    if (m_services->SetShortMessageDND(kSeqId, request) == -1) {
        SETTINGS_LOG(0, "%s", "SetShortMessageDND failed!");
        return false;
    }
    return true;
}

// The result has three outcomes to tell apart: 0 when offline and nothing was sent, -1 when the
// send failed, otherwise the service's own value.
int CSettings::SetOffLineMsgPcReceivingProperty(bool receive)
{
    RCS_FUNC_TRACE("CSettings::SetOffLineMsgPcReceivingProperty");
    if (m_services->IsOffline()) {
        SETTINGS_LOG(1, "%s", "User is unavailable!");
        return 0;
    }
    MODIFY_MSG_POLICY request;
    request.timeout = 30;
    request.serverAddress = m_services->RifAddress();
    request.userName = m_services->UserID();
    // 5 has to match the value OnQueryMsgPolicy reads as receiving on the PC.
    request.policy = receive ? 5 : 3;
    const qint32 result = m_services->SetOffLineMsgProperty(kSeqId, request);
    if (result == -1)
        SETTINGS_LOG(0, "%s", "OSE_Set_OffLineMsg_Property failed!");
    return result;
}

int CSettings::QueryOffLineMsgPcReceivingProperty()
{
    RCS_FUNC_TRACE("CSettings::QueryOffLineMsgPcReceivingProperty");
    if (m_services->IsOffline()) {
        SETTINGS_LOG(1, "%s", "User is unavailable!");
        return 0;
    }
    QUERY_MSG_POLICY request;
    request.timeout = 30;
    request.serverAddress = m_services->RifAddress();
    request.userName = m_services->UserID();
    const qint32 result = m_services->QueryOffLineMsgProperty(kSeqId, request);
    if (result == -1)
        SETTINGS_LOG(0, "%s", "OSE_Query_OffLineMsg_Property failed!");
    return result;
}

bool CSettings::SetComConfig(int receiveFeeds, bool acceptStrangers, bool autoConfirm)
{
    RCS_FUNC_TRACE("CSettings::SetComConfig");
    OSE_CommonConfig config;
    config.account = m_services->UserID();
    // The wire field has the opposite sense: receiving (1) is sent as reject 0, not receiving (0)
    // as reject 1, and any negative value as -1, "not given".
    config.rejectFeed = receiveFeeds < 0 ? -1 : (receiveFeeds ? 0 : 1);
    config.acceptStrangerIM = acceptStrangers ? 1 : 0;
    config.autoConfirm = autoConfirm ? 1 : 0;
    // Here success is exactly 0, unlike the calls above, which fail only on -1.
    return m_services->SetCommonConfig(kSeqId, config) == 0;
}

bool CSettings::QueryComConfig()
{
    RCS_FUNC_TRACE("CSettings::QueryComConfig");
    return m_services->QueryCommonConfig(kSeqId, m_services->UserID()) == 0;
}

void CSettings::ParseTimeSlot(const QString& slot, QString& begin, QString& end)
{
    const int colon = slot.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    // Cuts at the first colon, because a date in the slot has hyphens of its own. For
    // "14:00-22:30" the colon is at 2: the first 5 characters are "14:00", position 5 is the
    // separator, and the rest from 6 is "22:30". With no colon the outputs stay untouched.
    QString b = slot.left(colon + 3);
    QString e = slot.mid(colon + 4);
    if (b.isEmpty() || e.isEmpty())
        return;
    // A slot whose times cannot be read leaves both outputs as they were.
    if (!UtcToLocal(b) || !UtcToLocal(e))
        return;
    begin = b;
    end = e;
}

// Writes the three rows that InitSettings reads back, so the names and the status words must agree
// with it. Times are expected in local form. Only a return of exactly 1 counts as saved.
bool CSettings::SaveLocalData(const QString& status, const QString& begin, const QString& end)
{
    const QList<ConfigPair> rows = {
        {QStringLiteral("dndstatus"), status},
        {QStringLiteral("dndbtime"), begin},
        {QStringLiteral("dndetime"), end},
    };
    if (DBUserConfig::DB_Config_SaveConfig(rows) != 1) {
        SETTINGS_LOG(0, "%s", "DBUserConfig::DB_Config_SaveConfig failed!");
        return false;
    }
    return true;
}

// Entry point for the bus. Events of another type, and any that arrive outside the ready period,
// are logged and dropped without a signal; unknown message ids are ignored silently.
void CSettings::customEvent(QEvent* event)
{
    auto* app = dynamic_cast<KovBaseEvent*>(event);
    if (!app) {
        SETTINGS_LOG(1, "%s", "NULL == duzBaseEvent");
        return;
    }
    if (!m_bInitReady) {
        SETTINGS_LOG(1, "%s", "m_bInitReady = false, can not deal with event!");
        return;
    }
    const QByteArray body = app->GetBody();
    const bool result = app->GetResult();
    switch (app->GetMsgId()) {
        case kInvite:
            OnInvite(result, body);
            break;
        case kModifyPwd:
            OnModifyPwd(result, body);
            break;
        case kBindIdentity:
            OnBindIdentity(result, body);
            break;
        case kBind:
            OnBind(result, body);
            break;
        case kCancelBind:
            OnCancelBind(result, body);
            break;
        case kSetDND:
            OnSetDND(result, body);
            break;
        case kQueryDND:
            OnQueryDND(result, body);
            break;
        case kSetMsgPolicy:
            OnSetMsgPolicy(result, body);
            break;
        case kQueryMsgPolicy:
            OnQueryMsgPolicy(result, body);
            break;
        case kSetComConfig:
        case kQueryComConfig:
            OnCommonConfig(app->GetMsgId(), body);
            break;
        default:
            break;
    }
}

// Takes over what the server echoes from the request, not what the window asked for, and stores it
// in the table and the members. The text of the signal is empty in both outcomes.
void CSettings::OnSetDND(bool result, const QByteArray& body)
{
    QString text = QLatin1String("");
    Msg_CAB2APP_ShortMessageDNDRst answer;
    if (!result || !FromBody(body, &answer)) {
        emit SigSMSDND(false, text);
        return;
    }
    // The echoed operation gives the new status: 5 is the one that switches off, so 1, 4 and 6
    // mean enabled.
    const bool enabled = answer.request.operation != 5;
    QString begin = answer.request.beginTime;
    QString end = answer.request.endTime;
    if (!UtcToLocal(begin) || !UtcToLocal(end)) {
        // An echo without readable times keeps the kept period.
        begin = m_dndBegin;
        end = m_dndEnd;
    }
    SaveLocalData(QLatin1String(enabled ? kEnabled : kDisabled), begin, end);
    m_dndEnabled = enabled;
    m_dndBegin = begin;
    m_dndEnd = end;
    // An id already known is kept; OnQueryDND is the place that replaces it.
    if (m_ruleId.isEmpty())
        m_ruleId = answer.ruleId;
    emit SigSMSDND(true, text);
}

void CSettings::OnQueryDND(bool result, const QByteArray& body)
{
    QString text = QLatin1String("");
    Msg_SMSDND_FilterRule answer;
    if (!result || !FromBody(body, &answer)) {
        emit SigQueryDNDRule(false, text);
        return;
    }
    const bool enabled = answer.status == QLatin1String(kEnabled);
    // Starts from the kept period, since ParseTimeSlot leaves both values alone when the slot
    // cannot be read.
    QString begin = m_dndBegin, end = m_dndEnd;
    ParseTimeSlot(answer.timeSlots, begin, end);
    SaveLocalData(QLatin1String(enabled ? kEnabled : kDisabled), begin, end);
    m_dndEnabled = enabled;
    m_dndBegin = begin;
    m_dndEnd = end;
    m_ruleId = answer.ruleId;
    emit SigQueryDNDRule(true, text);
}

void CSettings::OnSetMsgPolicy(bool result, const QByteArray& body)
{
    MODIFY_MSG_POLICY_RES answer;
    if (!result || !FromBody(body, &answer)) {
        emit SigModityMsgPlcyResult(false, QLatin1String(""));
        return;
    }
    // Success means the request was answered; the server's code is passed on unchanged for the
    // receiver to judge.
    emit SigModityMsgPlcyResult(true, answer.retCode);
}

void CSettings::OnQueryMsgPolicy(bool result, const QByteArray& body)
{
    QUERY_MSG_POLICY_RES answer;
    if (!result || !FromBody(body, &answer)) {
        emit SigQueryMsgPlcyResult(false, false);
        return;
    }
    emit SigQueryMsgPlcyResult(true, answer.policy == 5);
}

// The body can hold both the response and the request it answers. A set result takes the new
// values from the request part, a query result from the response itself. The event's result flag
// is not consulted. An empty body, or a query with a non-zero code, gives no signal, while a
// failed set emits false.
void CSettings::OnCommonConfig(int msgId, const QByteArray& body)
{
    if (body.isEmpty())
        return;
    CXML doc;
    doc.SetDoc(body.constData());
    std::string result;
    if (doc.FindByPath("/OSERespones/result"))
        result = doc.GetSubDoc();
    if (msgId == kSetComConfig) {
        OSE_SetCommonConfigResult answer;
        answer.parser(result.c_str());
        SETTINGS_LOG(2, "set comment config: resultCode:%d, resultDesc:%s", answer.resultCode,
                     answer.resultDesc.toUtf8().constData());
        if (answer.resultCode == 0) {
            std::string setting;
            // The search for the result moved the position in the document; the second path has to
            // start from the top again.
            doc.ResetPos();
            if (doc.FindByPath("/OSERequest/CommonSetting"))
                setting = doc.GetSubDoc();
            OSE_CommonConfig config;
            // The settings are applied only if they name the current user, so an answer for
            // another account does not change this one's values.
            if (!setting.empty() && config.parser(setting.c_str()) &&
                config.account == m_services->UserID()) {
                ApplyCommonConfig(config);
                emit SigSetComConfig(true);
                return;
            }
        }
        emit SigSetComConfig(false);
        return;
    }
    OSE_QueryCommonConfigResult answer;
    answer.parser(result.c_str());
    SETTINGS_LOG(2, "query comment config: resultCode:%d, resultDesc:%s", answer.resultCode,
                 answer.resultDesc.toUtf8().constData());
    if (answer.resultCode == 0) {
        ApplyCommonConfig(answer.config);
        emit SigSetComConfig(true);
    }
}

// A field of -1 was not given and leaves its member alone. The feed field is inverted back:
// rejectFeed 0 sets m_receiveFeeds to true, 1 sets it to false.
void CSettings::ApplyCommonConfig(const OSE_CommonConfig& config)
{
    if (config.rejectFeed != -1) {
        SETTINGS_LOG(2, "set comment config: RejectFeed:%d", config.rejectFeed);
        m_receiveFeeds = config.rejectFeed == 0;
    }
    if (config.acceptStrangerIM != -1) {
        SETTINGS_LOG(2, "set comment config: AcceptStrangerIM:%d", config.acceptStrangerIM);
        m_acceptStrangers = config.acceptStrangerIM == 1;
    }
    if (config.autoConfirm != -1) {
        SETTINGS_LOG(2, "set comment config: AutoConfirm:%d", config.autoConfirm);
        m_autoConfirm = config.autoConfirm == 1;
    }
}
