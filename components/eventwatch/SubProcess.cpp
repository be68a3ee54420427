#include "components/eventwatch/SubProcess.h"

#include "client/core/log/LogOne.h"
#include "components/eventwatch/EventwatchLog.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"
#include "xml/CXML.h"

#include <memory>
#include <mutex>

namespace EVENTWATCH {

const ZVSCommandEntry CSubProcess::s_commands[] = {
    ZVS_COMMAND(kCmdReloadConfig, CSubProcess::ReloadConfig),
    ZVS_COMMAND(kCmdSubscribe, CSubProcess::OnSubcribe),
    ZVS_COMMAND(kCmdDeSubscribe, CSubProcess::OnDeSubscribe),
    ZVS_COMMAND(kCmdQuery, CSubProcess::OnQuerySubState),
    ZVS_COMMAND(kCmdSystemSettings, CSubProcess::SubSystemSettings),
    ZVS_COMMAND(kCmdLogSwitch, CSubProcess::OnLogSwitch),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CSubProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CSubProcess, CZVSObject)

CSubProcess::CSubProcess(CEventwatchParserFactory* factory, CSubSipProcess* sip)
    : m_factory(factory), m_sip(sip)
{
}

CSubProcess::~CSubProcess()
{
    EwWithLog([](LogOne*& log) {
        PauseLog(&log);
        log = nullptr;
    });
}

int CSubProcess::ReloadConfig(CXML*, CXML*)
{
    if (m_cfg)
        m_cfg->ReadConfFromFile();
    return 0;
}

int CSubProcess::OnSubcribe(CXML* input, CXML* output)
{
    std::unique_ptr<CXMLCSubMsg> parameters(m_factory ? m_factory->CreateSubMsg() : nullptr);
    if (!parameters || !m_sip)
        return -1;
    if (parameters->Parse(input) != 0) {
        EW_LOG(0, "Parse failed.\n");
        return -1;
    }
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> registry(m_sip->RegistryLock());
    std::lock_guard<std::recursive_mutex> subscription(CSubscribe::SubLock());
    int id = 0;
    CSubscribe* sub = m_sip->CreateSubObj(id);
    if (!sub) {
        EW_LOG(0, "build CSubcribe object fail\n");
        return -1;
    }
    if (sub->Subscribe(*parameters) != 0) {
        EW_LOG(0, "send sub request fail!\n");
        m_sip->DeleteSubObj(id);
        return -1;
    }
    m_sip->IndexSid(id);
    parameters->id = id;
    parameters->Result(output);
    return 0;
}

int CSubProcess::OnDeSubscribe(CXML* input, CXML* output)
{
    std::unique_ptr<CXMLCDeSubCribe> parameters(m_factory ? m_factory->CreateDeSubCribe() : nullptr);
    if (!parameters || !m_sip || parameters->Parse(input) != 0)
        return -1;
    const HoldSipSends held;
    std::lock_guard<std::recursive_mutex> registry(m_sip->RegistryLock());
    std::lock_guard<std::recursive_mutex> subscription(CSubscribe::SubLock());
    CSubscribe* sub = m_sip->GetSubObj(parameters->id);
    if (!sub)
        return -1;
    parameters->ret = sub->DeSubscribe();
    parameters->Result(output);
    return parameters->ret;
}

int CSubProcess::OnQuerySubState(CXML* input, CXML* output)
{
    std::unique_ptr<CXMLCSubQuary> parameters(m_factory ? m_factory->CreateSubQuary() : nullptr);
    if (!parameters || !m_sip)
        return -1;
    if (parameters->Parse(input) != 0)
        return 0;
    std::lock_guard<std::recursive_mutex> registry(m_sip->RegistryLock());
    CSubscribe* sub = m_sip->GetSubObj(parameters->id);
    if (!sub) {
        EW_LOG(0, "build CSubcribe object fail\n");
        return -1;
    }
    parameters->state = sub->State();
    parameters->Result(output);
    return 0;
}

int CSubProcess::SubSystemSettings(CXML* input, CXML*)
{
    std::unique_ptr<CXMLCSubSystemSetting> parameters(m_factory ? m_factory->CreateSystemSetting() : nullptr);
    if (!parameters)
        return -1;
    if (parameters->Parse(input) != 0) {
        EW_LOG(0, "CSubProcess::Parse Failed!");
        return kRejected;
    }
    if (m_cfg)
        m_cfg->SetCfgPath(parameters->workDir);
    return 0;
}

int CSubProcess::OnLogSwitch(CXML* input, CXML*)
{
    std::unique_ptr<CXMLCEventwatchLogSwitch> parameters(m_factory ? m_factory->CreateLogSwitch() : nullptr);
    if (!parameters)
        return -1;
    if (parameters->Parse(input) != 0) {
        EW_LOG(0, "CSubProcess::Parse Failed!");
        return kRejected;
    }
    const CEventwatchLogSwitch& set = *parameters;
    int result = 0;
    EwWithLog([&set, &result](LogOne*& log) {
        if (!set.m_switch) {
            if (log) {
                log->LogWithLocation(2, __FUNCTION__, __FILE__, __LINE__, "CSubProcess::Close log");
                PauseLog(&log);
                log = nullptr;
            }
            return;
        }
        if (log) {
            log->LogWithLocation(2, __FUNCTION__, __FILE__, __LINE__, "CSubProcess::Change log param");
            if (set.m_lLogLevel >= 0)
                log->SetLevel(set.m_lLogLevel);
            if (set.pause == 1)
                log->Pause();
            else if (set.pause == 0)
                log->Resume();
            return;
        }
        log = CreateLog(set.logPath.c_str());
        if (!log) {
            result = -1;
            return;
        }
        log->SetMaxSizeKB(set.maxSizeKB);
        log->SetFileCount(set.m_ulFileCount);
        log->SetModuleName("Eventwatch");
        log->SetOutputFlags(3);
        if (set.m_lLogLevel >= 0) {
            log->SetLevel(set.m_lLogLevel);
        } else {
            log->SetLevel(3);
            log->LogWithLocation(3, __FUNCTION__, __FILE__, __LINE__, "CCallProcess::E_LOG_DEBUG!");
        }
    });
    return result;
}

}  // namespace EVENTWATCH
