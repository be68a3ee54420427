#include "client/core/RcsLogHolder.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/log/LogOne.h"
#include "client/core/log/LogOneImpl.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsString.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

const char* const kFileNames[4] = {"mirelTrace.log", "mirelFunc.log", "mirelVoIP.log", "mirelVoIPFun.log"};

// The start-up check of the log folders runs once per process, whichever holder comes first.
std::atomic<bool> g_foldersChecked{false};

bool IsWritableFolder(const std::string& folder)
{
    struct stat st;
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool RcsLogHolder::WarnWhenNoFolderWritable(const std::vector<std::string>& folders, std::FILE* out)
{
    std::string tried;
    for (const std::string& folder : folders) {
        if (IsWritableFolder(folder))
            return false;
        if (tried.find(folder) == std::string::npos)
            tried += (tried.empty() ? "" : ", ") + folder;
    }
    if (folders.empty())
        return false;
    std::fprintf(out, "Mirel: no log folder is writable (%s); the program runs without a log\n",
                 tried.c_str());
    std::fflush(out);
    return true;
}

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
    if (!g_foldersChecked.exchange(true)) {
        // A log whose folder cannot be made falls back to another one; check where they ended up.
        std::vector<std::string> folders;
        for (LogOne* log : m_logs)
            if (auto* file = dynamic_cast<LogOneImpl*>(log))
                folders.push_back(file->Directory());
        WarnWhenNoFolderWritable(folders, stderr);
    }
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
