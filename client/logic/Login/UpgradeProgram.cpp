#include "client/logic/Login/UpgradeProgram.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts `program` with `arguments` (no shell) and waits until it ends; false when it cannot start.
bool RunAndWait(const std::string& program, const QStringList& arguments)
{
    std::vector<std::string> texts{program};
    for (const QString& argument : arguments)
        texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(&text[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

QStringList BuildUpgradeArguments(int style)
{
    // One argument per setting; the URL needs no quotes in an argument list.
    return {"-a:server_type:TEVLO_OMNI", "-a:check_time:30", "-a:local_version:" + GetProgramVersion(),
            "-a:server_url:" + UrlConfigMap::GetOUSUrl(),
            style == 1 ? "-a:upgrade_style:auto" : "-a:upgrade_style:manual"};
}

bool StartUpgradeProgram(int style)
{
    const std::string program = (GetProgramDir() + "upgrade/upgrade").toLocal8Bit().toStdString();
    if (access(program.c_str(), F_OK) != 0) {
        RCS_LOG_AT(2, "StartUpgradeProgram", "no updater at %s", program.c_str());
        return true;
    }
    if (!RunAndWait(program, BuildUpgradeArguments(style)))
        RCS_LOG_AT(0, "StartUpgradeProgram", "cannot start %s", program.c_str());
    return false;
}
