/*
 * Runs the group commands in two halves joined by a message post. In the first half each handler
 * calls Run, which looks up the command's row in kRules, builds a record through the factory, lets
 * that record parse the input and write the output, and posts it under the command id. In the
 * second half OnMessage takes the record out of the message and Emit gives it to the signal of
 * that command. One owner holds the record at a time: Run, then the message data, then OnMessage,
 * then the slot. The handlers differ only in their rule row and factory method.
 */
#include "components/chatlink/group/GroupProcess.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/group/ParserFactory.h"
#include "components/chatlink/group/XMLParserImpl.h"

#include <memory>

namespace VELK_GROUP {

namespace {

// What a handler does when there is no XMPP thread.
enum ThreadCheck {
    kCheckFirst,       // before anything else: -1, nothing written
    kCheckAfterParse,  // after parsing: -1
    kLogAfterParse,    // after parsing: an error line, the usual result
    kSilent,           // after parsing: the usual result
};

// One row holds the differences between commands that Run has to honour. A new command needs a row
// here as well as an entry in s_commands and a case in OnMessage.
struct CommandRule
{
    int id;
    ThreadCheck threadCheck;
    bool returnsCode;     // the handler returns the parse code (else 0)
    bool nullInputFails;  // no input document: -1, nothing written
    // Used only in the warning logged when no record could be created; null means that failure is
    // returned without a log line.
    const char* recordName;
    // Logged once the record has been posted, so it says the command was queued, not that the
    // group service answered it. Null logs nothing.
    const char* doneLog;
};

// Looked up by id, so row order is free except for the first row, which RuleOf also uses as its
// fallback.
const CommandRule kRules[] = {
    {CMD_SERVICE_DISCOVERY, kCheckFirst, false, false, "pServiceDiscoveryParam", nullptr},
    {CMD_CREATE, kCheckFirst, false, false, "pCreateParam", nullptr},
    {CMD_INVITE, kSilent, false, false, "pGroupInviteParam", nullptr},
    {CMD_INVITE_ACCEPT, kSilent, false, false, "pGroupInviteAcceptParam", nullptr},
    {CMD_INVITE_DECLINE, kSilent, false, false, "pGroupInviteDeclineParam", nullptr},
    {CMD_APPLY, kSilent, false, false, "pGroupApplyParam", nullptr},
    {CMD_APPLY_DECLINE, kSilent, false, false, "pGroupApplyDeclineParam", nullptr},
    {CMD_APPLY_ACCEPT, kCheckFirst, false, false, "pGroupApplyAcceptParam", nullptr},
    {CMD_QUIT, kCheckAfterParse, false, true, "pGroupQuitParam", nullptr},
    {CMD_KICK_OUT, kSilent, false, false, "pGroupKickOutParam", "GroupKickOut fun complete"},
    {CMD_DELETE, kSilent, false, false, "pGroupDeleteParam", "GroupDelete fun complete"},
    {CMD_GET_LIST, kSilent, false, false, "pGroupGetListParam", nullptr},
    {CMD_SEARCH, kLogAfterParse, false, false, "pSearchParam", nullptr},
    {CMD_GET_MEMBER, kSilent, false, false, "pGroupGetMemberParam", nullptr},
    {CMD_SET_AFFILIATION, kCheckAfterParse, true, true, "pGrantAdminPrivilegeParam", nullptr},
    {CMD_GET_CONFIG, kCheckFirst, true, false, "pGetConfigInfoParam", nullptr},
    {CMD_CHANGE_SETTINGS, kCheckFirst, true, false, "pChangeSettingParam", nullptr},
    {CMD_CHANGE_NICK, kCheckFirst, false, false, "pChangeNickParam", nullptr},
    {CMD_CHANGE_MEMBER_DESC, kSilent, false, false, "pChangeMemberDescParam", nullptr},
    {CMD_GET_MEMBERS_PS, kSilent, false, false, nullptr, "GroupGetMembersPs fun complete"},
    {CMD_SEND_MESSAGE, kCheckFirst, true, false, nullptr, nullptr},
};

const CommandRule& RuleOf(int id)
{
    for (const CommandRule& rule : kRules) {
        if (rule.id == id)
            return rule;
    }
    // An id without a row gets the rule of 401: thread checked first, parse code not returned.
    // Each handler below has its own row, so this is reached only if a row is forgotten.
    return kRules[0];
}

// A record on its way to the XMPP thread.
class RecordData : public talk_base::MessageData
{
public:
    explicit RecordData(CGroupBaseParam* record) : m_record(record) {}
    std::unique_ptr<CGroupBaseParam> Take() { return std::move(m_record); }

private:
    // Owns the record until Take empties it; if Take is never called, deleting the data frees the
    // record too.
    std::unique_ptr<CGroupBaseParam> m_record;
};

// Hands the record to the signal's slot, which takes it; without a slot (or of the wrong kind)
// it is freed with `record`.
template <typename Record>
void Emit(sigslot::signal1<Record*>& signal, std::unique_ptr<CGroupBaseParam>& record)
{
    // The cast gives null for a missing record as well as for one of another type, so both end in
    // the same early return and the caller's pointer still owns whatever there is.
    Record* typed = dynamic_cast<Record*>(record.get());
    if (!typed || signal.is_empty())
        return;
    // Ownership is given up before the call because the slot takes it; keeping it here would
    // delete the record twice. For the same reason a signal should have one slot at most, as each
    // slot would receive the same pointer.
    record.release();
    signal(typed);
}

}  // namespace

// Stored in the order of the service's command map.
const ZVSCommandEntry CGroupProcess::s_commands[] = {
    ZVS_COMMAND(CMD_SERVICE_DISCOVERY, CGroupProcess::GroupServiceDiscovery),
    ZVS_COMMAND(CMD_CREATE, CGroupProcess::GroupCreate),
    ZVS_COMMAND(CMD_DELETE, CGroupProcess::GroupDelete),
    ZVS_COMMAND(CMD_KICK_OUT, CGroupProcess::GroupKickOut),
    ZVS_COMMAND(CMD_GET_MEMBERS_PS, CGroupProcess::GroupGetMembersPs),
    ZVS_COMMAND(CMD_SEARCH, CGroupProcess::GroupSearch),
    ZVS_COMMAND(CMD_GET_MEMBER, CGroupProcess::GroupGetMember),
    ZVS_COMMAND(CMD_GET_LIST, CGroupProcess::GroupGetList),
    ZVS_COMMAND(CMD_CHANGE_MEMBER_DESC, CGroupProcess::GroupChangeMemberDesc),
    ZVS_COMMAND(CMD_CHANGE_SETTINGS, CGroupProcess::GroupChangeSettings),
    ZVS_COMMAND(CMD_GET_CONFIG, CGroupProcess::GroupGetConfigInfo),
    ZVS_COMMAND(CMD_SEND_MESSAGE, CGroupProcess::GroupSendMessage),
    ZVS_COMMAND(CMD_APPLY, CGroupProcess::GroupApply),
    ZVS_COMMAND(CMD_QUIT, CGroupProcess::GroupQuit),
    ZVS_COMMAND(CMD_SET_AFFILIATION, CGroupProcess::GroupSetAffiliation),
    ZVS_COMMAND(CMD_APPLY_ACCEPT, CGroupProcess::GroupApplyAccept),
    ZVS_COMMAND(CMD_APPLY_DECLINE, CGroupProcess::GroupApplyDecline),
    ZVS_COMMAND(CMD_CHANGE_NICK, CGroupProcess::GroupChangeNick),
    ZVS_COMMAND(CMD_INVITE, CGroupProcess::GroupInvite),
    ZVS_COMMAND(CMD_INVITE_ACCEPT, CGroupProcess::GroupInviteAccept),
    ZVS_COMMAND(CMD_INVITE_DECLINE, CGroupProcess::GroupInviteDecline),
    ZVS_END_COMMANDS};
// Holds only the end marker: this object handles no notifications through the map.
const ZVSNotifyEntry CGroupProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CGroupProcess, CZVSObject)

CGroupProcess::CGroupProcess(CParserFactory* factory) : m_factory(factory) {}

CGroupProcess::~CGroupProcess() = default;

// Shared body of the command handlers. Parser must derive from CGroupBaseParam, since the parsed
// object itself is the record that gets posted. Example without a thread and with input that
// parses: 402 returns -1 with the output untouched, 413 returns -1 after the output is written,
// 422 logs an error and returns 0, and 405 returns 0 without a log line.
template <typename Parser>
int CGroupProcess::Run(int commandId, Parser* (CParserFactory::*create)(), CXML* input, CXML* output)
{
    const CommandRule& rule = RuleOf(commandId);
    // Read once, so the checks and the post below use the same pointer even if SetXmppThread
    // stores another one meanwhile.
    CHATLINK::XmppThread* thread = m_pXmppThread.load();
    if (rule.threadCheck == kCheckFirst && !thread) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "m_pXmppThread is NULL!");
        return ZVS_RET_UNHANDLED;
    }
    // Applies to 413 and 424; for the other commands a null input goes on to Parse.
    if (rule.nullInputFails && !input) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "NULL == xmlIn");
        return ZVS_RET_UNHANDLED;
    }
    // A null factory and a factory method that returns null end the same way: -1, with nothing
    // written to the output.
    std::unique_ptr<Parser> parser(m_factory ? (m_factory->*create)() : nullptr);
    if (!parser) {
        if (rule.recordName)
            CHATLINK_LOG(CHATLINK::LOG_WARNING, "%s is NULL!", rule.recordName);
        return ZVS_RET_UNHANDLED;
    }
    const int code = parser->Parse(input);
    // Called before the code is looked at, so a failed parse is answered in the output too. It
    // also has to come before the post, because afterwards the record belongs to the other side
    // and may already be freed.
    parser->Result(output);
    // Only 424, 425, 426 and 433 pass the parse code on; for the others a failed parse still
    // returns 0.
    const int result = rule.returnsCode ? code : ZVS_RET_OK;
    // A record that failed to parse is never posted; the unique_ptr frees it on return.
    if (code != ZVS_RET_OK)
        return result;
    // Commands with kCheckFirst have already returned in this case. The record is freed on each
    // path out of this block.
    if (!thread) {
        if (rule.threadCheck == kCheckAfterParse) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "NULL == m_pXmppThread");
            return ZVS_RET_UNHANDLED;
        }
        if (rule.threadCheck == kLogAfterParse)
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread is NULL");
        return result;
    }
    // From here the RecordData owns the record, so neither parser nor record may be used after the
    // post. The command id travels as the message id, and OnMessage selects the signal by it.
    CGroupBaseParam* record = parser.release();
    thread->Post(this, static_cast<uint32_t>(commandId), new RecordData(record));
    if (rule.doneLog)
        CHATLINK_LOG(CHATLINK::LOG_INFO, "%s", rule.doneLog);
    return result;
}

int CGroupProcess::GroupServiceDiscovery(CXML* input, CXML* output)
{
    return Run(CMD_SERVICE_DISCOVERY, &CParserFactory::CreateCGroupServiceDiscoveryParam, input, output);
}
int CGroupProcess::GroupCreate(CXML* input, CXML* output)
{
    return Run(CMD_CREATE, &CParserFactory::CreateCGroupCreateParam, input, output);
}
int CGroupProcess::GroupInvite(CXML* input, CXML* output)
{
    return Run(CMD_INVITE, &CParserFactory::CreateCGroupInviteParam, input, output);
}
int CGroupProcess::GroupInviteAccept(CXML* input, CXML* output)
{
    return Run(CMD_INVITE_ACCEPT, &CParserFactory::CreateCGroupInviteAcceptParam, input, output);
}
int CGroupProcess::GroupInviteDecline(CXML* input, CXML* output)
{
    return Run(CMD_INVITE_DECLINE, &CParserFactory::CreateCGroupInviteDeclineParam, input, output);
}
int CGroupProcess::GroupApply(CXML* input, CXML* output)
{
    return Run(CMD_APPLY, &CParserFactory::CreateCGroupApplyParam, input, output);
}
int CGroupProcess::GroupApplyDecline(CXML* input, CXML* output)
{
    return Run(CMD_APPLY_DECLINE, &CParserFactory::CreateCGroupApplyDeclineParam, input, output);
}
int CGroupProcess::GroupApplyAccept(CXML* input, CXML* output)
{
    return Run(CMD_APPLY_ACCEPT, &CParserFactory::CreateCGroupApplyAcceptParam, input, output);
}
// A null input is refused before the record is created, and a missing thread is reported only
// after the output has been written.
int CGroupProcess::GroupQuit(CXML* input, CXML* output)
{
    return Run(CMD_QUIT, &CParserFactory::CreateCGroupQuitParam, input, output);
}
int CGroupProcess::GroupKickOut(CXML* input, CXML* output)
{
    return Run(CMD_KICK_OUT, &CParserFactory::CreateCGroupKickOutParam, input, output);
}
int CGroupProcess::GroupDelete(CXML* input, CXML* output)
{
    return Run(CMD_DELETE, &CParserFactory::CreateCGroupDeleteParam, input, output);
}
int CGroupProcess::GroupGetList(CXML* input, CXML* output)
{
    return Run(CMD_GET_LIST, &CParserFactory::CreateCGroupGetListParam, input, output);
}
// Without a thread the caller still gets 0; only the error line shows that the search was not
// posted.
int CGroupProcess::GroupSearch(CXML* input, CXML* output)
{
    return Run(CMD_SEARCH, &CParserFactory::CreateCGroupSearchParam, input, output);
}
int CGroupProcess::GroupGetMember(CXML* input, CXML* output)
{
    return Run(CMD_GET_MEMBER, &CParserFactory::CreateCGroupGetMemberParam, input, output);
}
// Follows the same checks as 413 but also returns the parse code, so a nonzero result can come
// from the parse or be the -1 of a failed check.
int CGroupProcess::GroupSetAffiliation(CXML* input, CXML* output)
{
    return Run(CMD_SET_AFFILIATION, &CParserFactory::CreateCGrantAdminPrivilegeParam, input, output);
}
int CGroupProcess::GroupGetConfigInfo(CXML* input, CXML* output)
{
    return Run(CMD_GET_CONFIG, &CParserFactory::CreateCGroupGetConfigInfoParam, input, output);
}
int CGroupProcess::GroupChangeSettings(CXML* input, CXML* output)
{
    return Run(CMD_CHANGE_SETTINGS, &CParserFactory::CreateCGroupChangeSettingParam, input, output);
}
int CGroupProcess::GroupChangeNick(CXML* input, CXML* output)
{
    return Run(CMD_CHANGE_NICK, &CParserFactory::CreateCGroupChangeNickParam, input, output);
}
int CGroupProcess::GroupChangeMemberDesc(CXML* input, CXML* output)
{
    return Run(CMD_CHANGE_MEMBER_DESC, &CParserFactory::CreateCGroupChangeMemberDescParam, input, output);
}
// Has no record name in its row, so a failed creation returns -1 silently.
int CGroupProcess::GroupGetMembersPs(CXML* input, CXML* output)
{
    return Run(CMD_GET_MEMBERS_PS, &CParserFactory::CreateCGroupGetMembersPsParam, input, output);
}
// The thread is checked before parsing, so without one the caller gets -1 and no output. Otherwise
// the parse code is returned, and 0 means the message was queued, not delivered.
int CGroupProcess::GroupSendMessage(CXML* input, CXML* output)
{
    return Run(CMD_SEND_MESSAGE, &CParserFactory::CreateCGroupSendMessageParam, input, output);
}

// Second half of a command. The record type is deduced from the signal named in each case, so it
// must match what the factory method used by that handler creates; on a mismatch Emit drops the
// record without a log line.
void CGroupProcess::OnMessage(talk_base::Message* msg)
{
    RecordData* data = static_cast<RecordData*>(msg->pdata);
    // Cleared because the data is deleted below, so the message keeps no pointer to it.
    msg->pdata = nullptr;
    // The record is moved out first, so deleting the data does not free it. This local then frees
    // the record at the end of the function unless Emit released it to a slot.
    std::unique_ptr<CGroupBaseParam> record = data ? data->Take() : nullptr;
    delete data;
    switch (msg->message_id) {
        case CMD_SERVICE_DISCOVERY:
            Emit(SignalServiceDiscovery, record);
            break;
        case CMD_CREATE:
            Emit(SignalCreate, record);
            break;
        case CMD_INVITE:
            Emit(SignalInvite, record);
            break;
        case CMD_INVITE_ACCEPT:
            Emit(SignalInviteAccept, record);
            break;
        case CMD_INVITE_DECLINE:
            Emit(SignalInviteDecline, record);
            break;
        case CMD_APPLY:
            Emit(SignalApply, record);
            break;
        case CMD_APPLY_DECLINE:
            Emit(SignalApplyDecline, record);
            break;
        case CMD_APPLY_ACCEPT:
            Emit(SignalApplyAccept, record);
            break;
        case CMD_QUIT:
            Emit(SignalQuit, record);
            break;
        case CMD_KICK_OUT:
            Emit(SignalKickOut, record);
            break;
        case CMD_DELETE:
            Emit(SignalDelete, record);
            break;
        case CMD_GET_LIST:
            Emit(SignalGetList, record);
            break;
        case CMD_SEARCH:
            Emit(SignalSearch, record);
            break;
        case CMD_GET_MEMBER:
            Emit(SignalGetMember, record);
            break;
        // The one command whose signal is named differently: 424 carries a
        // CGrantAdminPrivilegeParam to SignalGrantAdmin.
        case CMD_SET_AFFILIATION:
            Emit(SignalGrantAdmin, record);
            break;
        case CMD_GET_CONFIG:
            Emit(SignalGetConfigInfo, record);
            break;
        case CMD_CHANGE_SETTINGS:
            Emit(SignalChangeSettings, record);
            break;
        case CMD_CHANGE_NICK:
            Emit(SignalChangeNick, record);
            break;
        case CMD_CHANGE_MEMBER_DESC:
            Emit(SignalChangeMemberDesc, record);
            break;
        case CMD_GET_MEMBERS_PS:
            Emit(SignalGetMembersPs, record);
            break;
        case CMD_SEND_MESSAGE:
            Emit(SignalSendMessage, record);
            break;
        // An id outside the command set emits nothing, and its record is freed on return.
        default:
            break;
    }
}

}  // namespace VELK_GROUP
