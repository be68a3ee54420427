/*
 * Turns the component's commands into calls on the one stack manager. A command's XML goes through
 * a parser from the factory, the manager does the work, and the start and configuration commands
 * write a result code to the output XML. The object also owns the component log, into which the
 * manager's lines flow through an installed callback; m_logMutex guards the log pointer because
 * those lines come from several threads.
 */
#include "components/callsig/SipStackProcess.h"

#include "client/core/log/LogOne.h"
#include "components/ZvsContract.h"
#include "platform/sipwire/sipwire.h"
#include "xml/CXML.h"

#include <memory>

// With no log open, the arguments are not evaluated. The do-while makes the macro one statement,
// so it can stand in an if without braces.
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

CSipStackProcess::CSipStackProcess()
{
    // The callback captures this object, so the destructor has to replace it before the object
    // goes. It locks m_logMutex, so code holding that mutex must not log through the manager.
    CSipStackMgr::Instance().SetLogger([this](const std::string& line) {
        std::lock_guard<std::mutex> guard(m_logMutex);
        CALLSIG_LOG(m_log, 3, "%s", line.c_str());
    });
    // Has to follow SetLogger, which switches logging on for a callback that is not null.
    CSipStackMgr::Instance().SetLogging(false);  // until the log command opens the log
}

CSipStackProcess::~CSipStackProcess()
{
    // Waits for a line still being written, because the manager calls the logger and replaces it
    // under the same mutex.
    CSipStackMgr::Instance().SetLogger(CSipStackMgr::Logger());
}

// Switching off closes the log; switching on opens it, or adjusts it if it is already open. The
// library's own log follows the switch when the log is opened or closed, and the manager remembers
// its setting for the next start.
int CSipStackProcess::OnLogSwitch(CXML* input, CXML*)
{
    std::unique_ptr<CXMLCSipStackLogSwitch> created(Factory() ? Factory()->CreateCSipStackLogSwitch()
                                                              : nullptr);
    if (!created)
        return -1;
    CXMLCSipStackLogSwitch& parser = *created;
    if (!parser.Parse(input)) {
        CALLSIG_LOG(m_log, 0, "CSipStackProcess::Parse Failed!");
        return kLogRejected;
    }
    // The library log goes beside the component log: a relative folder is below the program's.
    std::string libraryDirectory = parser.m_directory;
    if (libraryDirectory.front() != '/')
        libraryDirectory = CSipStackMgr::Instance().ProgramFolder() + "/" + libraryDirectory;
    m_libraryLogOn = parser.m_switch;
    m_libraryLogDirectory = libraryDirectory;
    CSipStackMgr::Instance().SetLibraryLog(parser.m_switch, libraryDirectory);
    if (!parser.m_switch) {
        sipwire_enable_log(0, libraryDirectory.c_str());
        if (m_log) {
            CALLSIG_LOG(m_log, 2, "Close log");
            CloseLog();
        }
        return 0;
    }
    // An open log keeps its path, size and file count; changing those takes an off command first.
    // A negative level, or a pause value other than 0 and 1, leaves that part as it is.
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
        // Only sets an atomic flag, so it can be called with m_logMutex held. If the log could not
        // be created, the manager does not build datagram and event lines.
        CSipStackMgr::Instance().SetLogging(m_log != nullptr);
    }
    sipwire_enable_log(1, libraryDirectory.c_str());
    CALLSIG_LOG(m_log, 2, "CSipStackProcess::LogOne_Open!");
    if (!m_log)
        return -1;
    // MiB to KB: 5 becomes 5120.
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

CSipStackParserFactory* CSipStackProcess::Factory()
{
    return CSipStackParserFactoryObj::GetParserFactory(0);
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
    std::unique_ptr<CXMLCSipStackInit> parser(Factory() ? Factory()->CreateCSipStackInit() : nullptr);
    if (!parser)
        return -1;
    // A restart closes the socket, so a configuration command has to follow before traffic flows
    // again.
    const int result = CSipStackMgr::Instance().Initial() == 0 ? 0 : -1;
    WriteResult(output, result);
    return result;
}

int CSipStackProcess::SipStackConfig(CXML* input, CXML* output)
{
    std::unique_ptr<CXMLCSipStackConfig> parser(Factory() ? Factory()->CreateCSipStackConfig() : nullptr);
    if (!parser)
        return -1;
    CXMLCSipStackConfig& setting = *parser;
    if (!setting.Parse(input))
        CALLSIG_LOG(m_log, 0, "input param is null");
    // The caller reads the outcome from "ret".
    WriteResult(output, CSipStackMgr::Instance().UpdateSetting(&setting) == 0 ? 0 : -1);
    // Gives 0 even when the update failed; -1 is returned only when there is no parser.
    return 0;
}

void CSipStackProcess::CloseLog()
{
    // Pausing and clearing under one lock means the manager's callback finds either the open log
    // or none.
    std::lock_guard<std::mutex> guard(m_logMutex);
    PauseLog(&m_log);
    m_log = nullptr;
    CSipStackMgr::Instance().SetLogging(false);
}

}  // namespace CALLSIG
