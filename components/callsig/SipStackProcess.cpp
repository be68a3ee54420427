#include "components/callsig/SipStackProcess.h"

#include "client/core/log/LogOne.h"
#include "components/ZvsContract.h"
#include "platform/sipwire/sipwire.h"
#include "xml/CXML.h"

#define CALLSIG_LOG(log, level, ...)                                                        \
    do {                                                                                    \
        if (log)                                                                            \
            (log)->LogWithLocation((level), __FUNCTION__, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

namespace CALLSIG {

const ZVSCommandEntry CSipStackProcess::s_commands[] = {
    ZVS_COMMAND(VELK_SIPSTACK_CMD_LOG_SWITCH, CSipStackProcess::OnLogSwitch),
    ZVS_COMMAND(VELK_SIPSTACK_CMD_INIT, CSipStackProcess::SipStackInit),
    ZVS_COMMAND(VELK_SIPSTACK_CMD_CONFIG, CSipStackProcess::SipStackConfig), ZVS_END_COMMANDS};
const ZVSNotifyEntry CSipStackProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CSipStackProcess, CZVSObject)

bool CXMLCSipStackLogSwitch::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return false;
    document->ResetPos();
    if (!FindField("log", true))
        return false;
    document->IntoElem();
    int on = 0;
    GetBoolField(on, "log-switch", true, true);
    m_switch = on != 0;
    if (!m_switch)
        return true;
    std::string path;
    if (GetStringAttrib(path, "path", true)) {
        if (path.back() != '/')
            path += '/';
        m_directory = path;
        m_path = path + "callsig.log";
    }
    int value = 0;
    if (GetIntAttrib(value, "max-size", true) && value > 0)
        m_maxSizeMiB = value;
    if (GetIntAttrib(value, "file-count", true) && value > 0)
        m_fileCount = value;
    if (GetIntAttrib(value, "level", true) && value >= 0)
        m_level = value;
    if (GetIntAttrib(value, "pause", true) && (value == 0 || value == 1))
        m_pause = value;
    return true;
}

bool CXMLCSipStackConfig::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return false;
    document->ResetPos();
    if (!FindField("system-settings", true))
        return true;
    document->IntoElem();
    auto text = [this](std::string& field, const char* name) {
        field.clear();
        GetStringField(field, name, true, true);
    };
    auto number = [this](const char* name) {
        int value = 0;
        if (!GetIntField(value, name, true, true))
            value = 0;
        return value;
    };
    text(m_localIp, "local-ip");
    int on = 0;
    GetBoolField(on, "log-on", true, true);
    m_logOn = on != 0;
    m_localSipPort = static_cast<uint16_t>(number("local-sip-port"));
    text(m_protocol, "protocol");
    text(m_proxyIp, "proxy-ip");
    m_proxyPort = static_cast<uint16_t>(number("proxy-port"));
    m_localType = static_cast<int16_t>(number("local-type"));
    text(m_userUri, "user-uri");
    text(m_impi, "impi");
    text(m_password, "password");
    text(m_proxyDomain, "proxy-domain");
    text(m_akaK, "aka-k");
    text(m_akaOpc, "aka-opc");
    text(m_authMode, "auth-mode");
    m_netSocketType = number("net-socket-type");
    int qos = 0;
    if (GetIntField(qos, "qos", true, true))
        m_qos = static_cast<uint16_t>(qos) > 63 ? 46 : qos;
    return true;
}

CSipStackProcess::CSipStackProcess()
{
    CSipStackMgr::Instance().SetLogger([this](const std::string& line) {
        std::lock_guard<std::mutex> guard(m_logMutex);
        CALLSIG_LOG(m_log, 3, "%s", line.c_str());
    });
}

CSipStackProcess::~CSipStackProcess()
{
    CSipStackMgr::Instance().SetLogger(CSipStackMgr::Logger());
}

int CSipStackProcess::OnLogSwitch(CXML* input, CXML*)
{
    CXMLCSipStackLogSwitch parser;
    if (!parser.Parse(input)) {
        CALLSIG_LOG(m_log, 0, "CSipStackProcess::Parse Failed!");
        return kLogRejected;
    }
    m_libraryLogOn = parser.m_switch;
    m_libraryLogDirectory = parser.m_directory;
    CSipStackMgr::Instance().SetLibraryLog(parser.m_switch, parser.m_directory);
    if (!parser.m_switch) {
        sipwire_enable_log(0, parser.m_directory.c_str());
        if (m_log) {
            CALLSIG_LOG(m_log, 2, "Close log");
            CloseLog();
        }
        return 0;
    }
    if (m_log) {
        CALLSIG_LOG(m_log, 2, "Change log param");
        if (parser.m_level >= 0)
            m_log->SetLevel(parser.m_level);
        if (parser.m_pause == 1)
            m_log->Pause();
        else if (parser.m_pause == 0)
            m_log->Resume();
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(m_logMutex);
        m_log = CreateLog(parser.m_path.c_str());
    }
    sipwire_enable_log(1, parser.m_directory.c_str());
    CALLSIG_LOG(m_log, 2, "CSipStackProcess::LogOne_Open!");
    if (!m_log)
        return -1;
    m_log->SetMaxSizeKB(parser.m_maxSizeMiB << 10);
    m_log->SetFileCount(parser.m_fileCount);
    m_log->SetModuleName("callsig");
    m_log->SetOutputFlags(3);
    if (parser.m_level >= 0) {
        m_log->SetLevel(parser.m_level);
    } else {
        m_log->SetLevel(3);
        CALLSIG_LOG(m_log, 3, "CCallProcess::E_LOG_DEBUG!");
    }
    CALLSIG_LOG(m_log, 2, "CSipStackProcess::Open log sucess");
    return 0;
}

void CSipStackProcess::WriteResult(CXML* output, int code)
{
    if (!SetOutputXml(output))
        return;
    WriteCodeElement("sipwire", code, "ret");
    output->ResetPos();
}

int CSipStackProcess::SipStackInit(CXML*, CXML* output)
{
    const int result = CSipStackMgr::Instance().Initial() == 0 ? 0 : -1;
    WriteResult(output, result);
    return result;
}

int CSipStackProcess::SipStackConfig(CXML* input, CXML* output)
{
    CXMLCSipStackConfig setting;
    if (!setting.Parse(input))
        CALLSIG_LOG(m_log, 0, "input param is null");
    // The caller reads the outcome from "ret".
    WriteResult(output, CSipStackMgr::Instance().UpdateSetting(&setting) == 0 ? 0 : -1);
    return 0;
}

void CSipStackProcess::CloseLog()
{
    std::lock_guard<std::mutex> guard(m_logMutex);
    PauseLog(&m_log);
    m_log = nullptr;
}

}  // namespace CALLSIG
