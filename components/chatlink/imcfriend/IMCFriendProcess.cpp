/*
 * Receives friend commands from the host and passes their parsed parameters on as signals. The
 * message map leads each command id to a method that calls RunCommand with a function creating the
 * right parser. OnCommand later gets the id with the parsed object and raises the matching signal,
 * or frees the object when it cannot be delivered.
 */
#include "components/chatlink/imcfriend/IMCFriendProcess.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/imcfriend/FriendParam.h"
#include "components/chatlink/imcfriend/IMCFriendEntry.h"

namespace IMCFRIEND {

namespace {

// Add and remove may come without a query, since the sending side builds one when it is absent.
// Confirm uses the variant below, created with true.
CXMLCFriendOperateParam* NewOptionalQueryParam()
{
    return IMCFriendParserFactory()->CreateCFriendOperateParam(false);
}

CXMLCFriendOperateParam* NewRequiredQueryParam()
{
    return IMCFriendParserFactory()->CreateCFriendOperateParam(true);
}

}  // namespace

const ZVSCommandEntry CIMCFriendProcess::s_commands[] = {
    ZVS_COMMAND(CMD_FRIEND_ADD, CIMCFriendProcess::FriendAdd),
    ZVS_COMMAND(CMD_FRIEND_REMOVE, CIMCFriendProcess::FriendRemove),
    ZVS_COMMAND(CMD_FRIEND_ADD_CONFIRM, CIMCFriendProcess::FriendAddConfirm), ZVS_END_COMMANDS};
// Holds nothing but the end marker: no notification is mapped to a method here.
const ZVSNotifyEntry CIMCFriendProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CIMCFriendProcess, CZVSObject)

int CIMCFriendProcess::FriendAdd(CXML* input, CXML* output)
{
    return RunCommand<CXMLCFriendOperateParam>(CMD_FRIEND_ADD, &NewOptionalQueryParam, input, output);
}

int CIMCFriendProcess::FriendRemove(CXML* input, CXML* output)
{
    return RunCommand<CXMLCFriendOperateParam>(CMD_FRIEND_REMOVE, &NewOptionalQueryParam, input, output);
}

int CIMCFriendProcess::FriendAddConfirm(CXML* input, CXML* output)
{
    return RunCommand<CXMLCFriendOperateParam>(CMD_FRIEND_ADD_CONFIRM, &NewRequiredQueryParam, input, output);
}

// Owns the parameters until a signal takes them: an unknown id, an object of another type and a
// signal without a slot all end in a delete here. After the signal is raised the slot owns them,
// so each signal may have only one receiver; a second would use an object already consumed.
void CIMCFriendProcess::OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters)
{
    sigslot::signal1<CFriendOperateParam*>* signal = nullptr;
    switch (commandId) {
        case CMD_FRIEND_ADD:
            signal = &SignalFriendAdd;
            break;
        case CMD_FRIEND_REMOVE:
            signal = &SignalFriendRemove;
            break;
        case CMD_FRIEND_ADD_CONFIRM:
            signal = &SignalFriendAddConfirm;
            break;
        default:
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "no such cmd id [id = %d]", static_cast<int>(commandId));
            delete parameters;
            return;
    }
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CIMCFriendProcess::OnMessage [message_id = %d]",
                 static_cast<int>(commandId));
    // The cast gives null for a null pointer as well as for another type, and deleting null does
    // nothing, so both cases can share the branch below.
    CFriendOperateParam* typed = dynamic_cast<CFriendOperateParam*>(parameters);
    // Nobody takes it while the stream is not open: it has no effect.
    if (!typed || signal->is_empty()) {
        delete parameters;
        return;
    }
    (*signal)(typed);
}

}  // namespace IMCFRIEND
