#include "components/chatlink/ChatlinkProcess.h"

#include "components/ZvsContract.h"
#include "components/chatlink/ChatlinkGlobal.h"
#include "components/chatlink/LogSwitch.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "xml/CXML.h"

#include <memory>

namespace CHATLINK {

const ZVSCommandEntry CChatlinkProcess::s_commands[] = {
    ZVS_COMMAND(1, CChatlinkProcess::LogConfig),
    ZVS_COMMAND(65546, CChatlinkProcess::ChatlinkLogInfo),
    ZVS_COMMAND(65547, CChatlinkProcess::ChatlinkLogWarnning),
    ZVS_COMMAND(65548, CChatlinkProcess::ChatlinkLogError),
    ZVS_COMMAND(65549, CChatlinkProcess::ChatlinkLogOff),
    ZVS_COMMAND(65540, CChatlinkProcess::OnLogSwitch),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CChatlinkProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CChatlinkProcess, CZVSObject)

std::string ResolveLogPath(const std::string& path)
{
    static const char kFileName[] = "Chatlink.log";
    if (path.empty())
        return kFileName;
    const size_t separator = path.find_last_of("/\\");
    const size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > baseStart)
        return path;
    return path.substr(0, baseStart) + kFileName;
}

void ApplyLogSettings(const LogSettings& settings)
{
    if (ComponentLog()) {
        if (settings.on)
            ComponentLog()->SetLevel(settings.level);
        else
            PauseComponentLog();
        return;
    }
    if (!settings.on)
        return;
    LogOne* log = CreateLog(ResolveLogPath(settings.path).c_str());
    if (log) {
        log->SetModuleName("Chatlink");
        log->SetOutputFlags(settings.outputFlags);
        log->SetFileCount(settings.fileCount);
        log->SetMaxSizeKB(settings.maxSizeMiB << 10);
        log->SetLevel(settings.level);
    }
    SetComponentLog(log);
}

namespace {
LogSettings DefaultLogAt(int level)
{
    LogSettings s;
    s.on = true;
    s.level = level;
    return s;
}
}  // namespace

int CChatlinkProcess::LogConfig(CXML* input, CXML* output)
{
    ZVS_XMPP::CXMLObj answer;
    answer.SetOutputXml(output);
    CXML* document = nullptr;
    if (!AttachInput(input, &document)) {
        answer.WriteCodeElement("xmpp", ZVS_RET_NO_INPUT, "ret");
        return ZVS_RET_NO_INPUT;
    }
    int result = ZVS_RET_OK;
    document->ResetPos();
    if (!FindField("xmpp", true)) {
        result = ZVS_RET_BAD_INPUT;
    } else {
        document->IntoElem();
        std::string logPath;
        if (GetStringField(logPath, "log-path", true, true)) {
            PauseComponentLog();
            // This log keeps the library's defaults.
            SetComponentLog(CreateLog(ResolveLogPath(logPath).c_str()));
        }
    }
    answer.WriteCodeElement("xmpp", result, "ret");
    return result;
}

int CChatlinkProcess::ChatlinkLogInfo(CXML*, CXML*)
{
    ApplyLogSettings(DefaultLogAt(LOG_INFO));
    return 0;
}

int CChatlinkProcess::ChatlinkLogWarnning(CXML*, CXML*)
{
    ApplyLogSettings(DefaultLogAt(LOG_WARNING));
    return 0;
}

int CChatlinkProcess::ChatlinkLogError(CXML*, CXML*)
{
    ApplyLogSettings(DefaultLogAt(LOG_ERROR));
    return 0;
}

int CChatlinkProcess::ChatlinkLogOff(CXML*, CXML*)
{
    PauseComponentLog();
    return 0;
}

int CChatlinkProcess::OnLogSwitch(CXML* input, CXML* output)
{
    CChatlinkGlobal* global = CChatlinkGlobal::Instance();
    std::unique_ptr<CXMLLogSwitch> parser(global->m_factory ? global->m_factory->CreateCLogSwitch()
                                                            : new CXMLLogSwitch);
    if (parser->Parse(input) != 0) {
        parser->m_result = ZVS_RET_NO_INPUT;
    } else {
        if (parser->m_switch != 0)
            PauseComponentLog();
        LogSettings s;
        s.on = parser->m_switch == 1;
        s.level = parser->m_level;
        s.path = parser->m_path;
        s.maxSizeMiB = parser->m_maxSize;
        s.fileCount = parser->m_fileCount;
        ApplyLogSettings(s);
    }
    parser->Result(output);
    return 0;
}

int CChatlinkProcess::ChatlinkUnInitialize()
{
    CHATLINK_LOG(LOG_INFO, "ChatlinkUnInitialize, Log Close!");
    PauseComponentLog();
    return 0;
}

}  // namespace CHATLINK
