#include "client/logic/Login/UpgradeProgram.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"

#include "platform/win/Process.h"

#include <unistd.h>

#include <string>
#include <vector>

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
        RCS_LOG(2, "StartUpgradeProgram", "no updater at %s", program.c_str());
        return true;
    }
    std::vector<std::string> arguments;
    for (const QString& argument : BuildUpgradeArguments(style))
        arguments.push_back(argument.toLocal8Bit().toStdString());
    if (!win::RunAndWait(program, arguments))
        RCS_LOG(0, "StartUpgradeProgram", "cannot start %s", program.c_str());
    return false;
}
