/*
 * Carries the send commands from the calling thread to the XMPP thread and applies the message
 * configuration directly. ZvsRunCommand parses with an object from the factory functions;
 * PostCommand wraps the parameters in CommandData, and OnMessage unwraps them and emits the
 * matching signal. Ownership of the parameters moves along this path, and each branch that cannot
 * pass them on deletes them. MessageInitialize has to run first, since it supplies the thread and
 * the connections; the atomic pointers let one thread clear what another reads.
 */
#include "components/chatlink/message/MessageProcess.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/Message.h"
#include "components/chatlink/message/MessageEntry.h"
#include "components/chatlink/message/MessageParams.h"
#include "xml/CXML.h"

#include <memory>

namespace MESSAGE {

namespace {

// A parsed command on its way to the XMPP thread.
class CommandData : public talk_base::MessageData
{
public:
    explicit CommandData(ZVS_XMPP::CParserObj* parameters) : m_parameters(parameters) {}
    // Deleting data whose parameters were never taken frees them too.
    ~CommandData() override { delete m_parameters; }
    // Clears the member, so the destructor that follows does not delete what the caller now owns.
    ZVS_XMPP::CParserObj* Take()
    {
        ZVS_XMPP::CParserObj* p = m_parameters;
        m_parameters = nullptr;
        return p;
    }

private:
    ZVS_XMPP::CParserObj* m_parameters;
};

// A plain function, so that its address can be given to ZvsRunCommand as the creator of the
// parameters.
CXMLCMessageSendMessageParam* NewSendMessageParam()
{
    return MessageParserFactory()->CreateCMessageSendMessageParam();
}

CXMLCMessageSendReportParam* NewSendReportParam()
{
    return MessageParserFactory()->CreateCMessageSendReportParam();
}

// Hands the parameters to the one receiver of the signal, or frees them when nobody listens (the
// session closed after the command was accepted).
template <typename Param, typename Signal>
void Deliver(Signal& signal, ZVS_XMPP::CParserObj* parameters)
{
    // The parser object and the parameter class are separate bases of the concrete command class,
    // so this casts across the object and needs dynamic_cast. Null parameters also end up in the
    // branch below, where the delete does nothing.
    Param* p = dynamic_cast<Param*>(parameters);
    if (!p) {
        delete parameters;
        return;
    }
    // Emitting to no slot would leave the parameters without an owner.
    if (signal.is_empty()) {
        delete parameters;
        return;
    }
    signal(p);
}

}  // namespace

// Maps command ids to handlers. A new command needs its entry before the closing ZVS_END_COMMANDS.
const ZVSCommandEntry CMessageProcess::s_commands[] = {
    ZVS_COMMAND(CMD_SEND_MESSAGE, CMessageProcess::SendMessageA),
    ZVS_COMMAND(CMD_SEND_REPORT, CMessageProcess::SendReport),
    ZVS_COMMAND(CMD_MESSAGE_CONFIG, CMessageProcess::MessageConfig),
    ZVS_COMMAND(CMD_FILE_SEND, CMessageProcess::MessageFileSend),
    ZVS_COMMAND(CMD_FILE_ACCEPT, CMessageProcess::MessageFileAccept),
    ZVS_COMMAND(CMD_FILE_REJECT, CMessageProcess::MessageFileReject),
    ZVS_COMMAND(CMD_FILE_CANCEL, CMessageProcess::MessageFileCancel),
    ZVS_COMMAND(CMD_FILE_CLEAR_SESSIONS, CMessageProcess::MessageFileClearSessions),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CMessageProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CMessageProcess, CZVSObject)

int CMessageProcess::SendMessageA(CXML* input, CXML* output)
{
    LogOne* log = CHATLINK::ComponentLog();
    // Without an XMPP thread the sink is null and there is nowhere to post the command. The thread
    // may still be cleared after this test, which is why PostCommand loads it again.
    ZvsCommandSink* sink = m_thread.load() ? this : nullptr;
    return ZvsRunCommand<CXMLCMessageSendMessageParam>(sink, &log, CMD_SEND_MESSAGE, &NewSendMessageParam,
                                                       input, output);
}

int CMessageProcess::SendReport(CXML* input, CXML* output)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsCommandSink* sink = m_thread.load() ? this : nullptr;
    return ZvsRunCommand<CXMLCMessageSendReportParam>(sink, &log, CMD_SEND_REPORT, &NewSendReportParam, input,
                                                      output);
}

// Expects the list at im/receive/type-list and enters one level at a time; a missing level gives
// ZVS_RET_BAD_INPUT. It runs wholly on the calling thread, without m_thread, so it needs no
// session.
int CMessageProcess::MessageConfig(CXML* input, CXML* output)
{
    ZVS_XMPP::CXMLObj parser;
    int result = ZVS_RET_OK;
    std::string list;
    CXML* document = nullptr;
    if (!parser.AttachInput(input, &document)) {
        result = ZVS_RET_NO_INPUT;
    } else {
        document->ResetPos();
        if (!parser.FindField("im", true)) {
            result = ZVS_RET_BAD_INPUT;
        } else {
            document->IntoElem();
            if (!parser.FindField("receive", true)) {
                result = ZVS_RET_BAD_INPUT;
            } else {
                document->IntoElem();
                if (!parser.GetStringField(list, "type-list", true, true))
                    result = ZVS_RET_BAD_INPUT;
            }
        }
    }
    // The slots run inside this call, so the core has the new list before the answer is written. A
    // refused document leaves the old list in place.
    if (result == ZVS_RET_OK)
        SignalMessageConfig(list);
    if (parser.SetOutputXml(output))
        parser.WriteCodeElement("im", result, "ret");
    return result;
}

// Owns the parameters from the call on: they are either deleted here or travel in the message. The
// command id doubles as the message id, so 312 arrives in OnMessage as CMD_SEND_MESSAGE.
void CMessageProcess::PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters)
{
    CHATLINK::XmppThread* thread = m_thread.load();
    if (!thread) {
        delete parameters;
        return;
    }
    thread->Post(this, static_cast<uint32_t>(messageId), new CommandData(parameters));
}

void CMessageProcess::OnMessage(talk_base::Message* msg)
{
    // File commands must branch off before the cast below, which holds only for messages posted by
    // PostCommand. The range test relies on the file ids 301 to 305 staying contiguous.
    if (msg->message_id >= CMD_FILE_SEND && msg->message_id <= CMD_FILE_CLEAR_SESSIONS) {
        OnFileCommand(msg);
        return;
    }
    CommandData* data = static_cast<CommandData*>(msg->pdata);
    // The message gives up its data before the delete below, so that no dangling pointer stays in
    // it.
    msg->pdata = nullptr;
    ZVS_XMPP::CParserObj* parameters = data ? data->Take() : nullptr;
    delete data;
    switch (msg->message_id) {
        case CMD_SEND_MESSAGE:
            Deliver<CMessageSendMessageParam>(SignalSendMessage, parameters);
            return;
        case CMD_SEND_REPORT:
            Deliver<CMessageSendReportParam>(SignalSendReport, parameters);
            return;
        default:
            delete parameters;
            return;
    }
}

void CMessageProcess::MessageInitialize(CMessage* core, CFileTransManager* files)
{
    CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient();
    // With no client object the thread stays null and commands 312 and 313 are not posted.
    m_thread.store(client ? client->Thread() : nullptr);
    m_files.store(files);
    // The file-transfer manager hears a login or logout before the message core.
    if (client && files)
        client->SignalStateChange.connect(files, &CFileTransManager::OnRegisterStateChange);
    if (client)
        client->SignalStateChange.connect(core, &CMessage::OnRegisterStateChange);
    // Connected even without a client, so that the type list can be set before any login.
    SignalMessageConfig.connect(core, &CMessage::MessageConfig);
}

void CMessageProcess::MessageUnInitialize()
{
    // Only the pointers are cleared. Command 321 reads neither of them and goes on answering.
    m_thread.store(nullptr);
    m_files.store(nullptr);
}

}  // namespace MESSAGE
