#include "client/core/RcsLogHolder.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsString.h"

namespace {

const char* const kFileNames[4] = {"mirelTrace.log", "mirelFunc.log", "mirelVoIP.log", "mirelVoIPFun.log"};

}  // namespace

int RcsLogHolder::MessageLevelFor(int configured)
{
    switch (configured) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 0;
        default:
            return 3;
    }
}

RcsLogHolder::RcsLogHolder()
{
    const std::string folder = Rcs::WStrToStr(GetLogDir().toStdWString());
    for (int i = 0; i < 4; ++i)
        m_paths[i] = folder + kFileNames[i];
    Rcs::SetTraceLog(&m_logs[kMessage]);
    Rcs::SetFuncLog(&m_logs[kFunction]);
    const int configured = GetLogLevel();
    if (configured == 0)
        return;
    for (int i = 0; i < 4; ++i)
        m_logs[i] = CreateLog(m_paths[i].c_str());
    const int messageLevel = MessageLevelFor(configured);
    if (m_logs[kMessage])
        m_logs[kMessage]->SetLevel(messageLevel);
    if (m_logs[kVoipMessage])
        m_logs[kVoipMessage]->SetLevel(messageLevel);
}

RcsLogHolder::~RcsLogHolder()
{
    for (const std::string& path : m_paths)
        PauseLogByName(path.c_str());
}

LogOne** RcsMessageLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kMessage);
}

LogOne** RcsFunctionLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kFunction);
}

LogOne** VoipMessageLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kVoipMessage);
}

LogOne** VoipFunctionLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kVoipFunction);
}
