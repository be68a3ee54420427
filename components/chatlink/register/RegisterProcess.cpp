#include "components/chatlink/register/RegisterProcess.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/register/Register.h"
#include "components/chatlink/register/RegisterConfig.h"
#include "components/chatlink/register/RegisterEntry.h"

namespace REGISTER {

namespace {

// A parsed command on its way to the XMPP thread.
class CommandData : public talk_base::MessageData
{
public:
    explicit CommandData(ZVS_XMPP::CParserObj* parameters) : m_parameters(parameters) {}
    ~CommandData() override { delete m_parameters; }
    ZVS_XMPP::CParserObj* Take()
    {
        ZVS_XMPP::CParserObj* p = m_parameters;
        m_parameters = nullptr;
        return p;
    }

private:
    ZVS_XMPP::CParserObj* m_parameters;
};

CXMLRegisterConfig* NewRegisterConfig()
{
    return RegisterParserFactory()->CreateCRegisterConfig();
}

CXMLNetStateParam* NewNetStateParam()
{
    return RegisterParserFactory()->CreateCNetStateParam();
}

// Ids without parameters still go through the same queue.
class EmptyParameters : public ZVS_XMPP::CXMLObj
{
};

}  // namespace

const ZVSCommandEntry CRegisterProcess::s_commands[] = {
    ZVS_COMMAND(CMD_REGISTER, CRegisterProcess::Register),
    ZVS_COMMAND(CMD_DEREGISTER, CRegisterProcess::Deregister),
    ZVS_COMMAND(CMD_NET_CHECK, CRegisterProcess::NetMonitor), ZVS_END_COMMANDS};
const ZVSNotifyEntry CRegisterProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CRegisterProcess, CZVSObject)

int CRegisterProcess::Register(CXML* input, CXML* output)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsCommandSink* sink = m_thread.load() ? this : nullptr;
    const int rc =
        ZvsRunCommand<CXMLRegisterConfig>(sink, &log, CMD_REGISTER, &NewRegisterConfig, input, output);
    return !sink ? rc : 0;
}

int CRegisterProcess::Deregister(CXML*, CXML* output)
{
    if (!m_thread.load()) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread == NULL");
        return ZVS_RET_UNHANDLED;
    }
    EmptyParameters answer;
    if (answer.SetOutputXml(output))
        answer.WriteCodeElement("reg", 0, "ret");
    PostCommand(CMD_DEREGISTER, nullptr);
    return 0;
}

int CRegisterProcess::NetMonitor(CXML* input, CXML* output)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsCommandSink* sink = m_thread.load() ? this : nullptr;
    return ZvsRunCommand<CXMLNetStateParam>(sink, &log, CMD_NET_CHECK, &NewNetStateParam, input, output);
}

void CRegisterProcess::PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters)
{
    CHATLINK::XmppThread* thread = m_thread.load();
    if (!thread) {
        delete parameters;
        return;
    }
    thread->Post(this, static_cast<uint32_t>(messageId), new CommandData(parameters));
}

void CRegisterProcess::OnMessage(talk_base::Message* msg)
{
    CommandData* data = static_cast<CommandData*>(msg->pdata);
    msg->pdata = nullptr;
    ZVS_XMPP::CParserObj* parameters = data ? data->Take() : nullptr;
    delete data;
    switch (msg->message_id) {
        case CMD_REGISTER:
            SignalRegister(dynamic_cast<CRegisterConfig*>(parameters));
            return;
        case CMD_DEREGISTER:
            delete parameters;
            SignalDeregister();
            return;
        case CMD_NET_CHECK:
            SignalNetCheck(dynamic_cast<CNetStateParam*>(parameters));
            return;
        default:
            delete parameters;
            return;
    }
}

void CRegisterProcess::RegisterInitialize(CRegister* core)
{
    CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient();
    m_thread.store(client ? client->Thread() : nullptr);
    if (client)
        client->SignalStateChangeDetail.connect(core, &CRegister::OnRegisterStateChange);
    SignalRegister.connect(core, &CRegister::Register);
    SignalDeregister.connect(core, &CRegister::Deregister);
    SignalNetCheck.connect(core, &CRegister::NetMonitor);
}

void CRegisterProcess::RegisterUnInitialize()
{
    m_thread.store(nullptr);
}

}  // namespace REGISTER
