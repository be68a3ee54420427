#include "client/logic/Panel/PanelServices.h"

#include "client/core/KovPathFunctions.h"
#include "client/db/KovSetting.h"
#include "client/logic/Login/UpgradeProgram.h"

namespace {

PanelServices* g_services = nullptr;

}  // namespace

PanelServices::~PanelServices() = default;

PanelServices* PanelServices::instance()
{
    static DefaultPanelServices* fallback = new DefaultPanelServices;  // lives as long as the program
    return g_services ? g_services : fallback;
}

void PanelServices::setInstance(PanelServices* services)
{
    g_services = services;
}

QString DefaultPanelServices::AppIconFolder()
{
    return GetClientPath(kPathPublicApp, QString());
}

QString DefaultPanelServices::GetMsgMultiMediaFilePath(const CMultiMediaInfo& media)
{
    return CMessage::GetMsgMultiMediaFilePath(media);
}

QString DefaultPanelServices::GetUserString(const QString& key, const QString& configDefault)
{
    KovSetting* settings = KovSetting::GetInstance();
    return settings->GetStringValue(key, settings->GetConfigString(key, configDefault), 1);
}

bool DefaultPanelServices::StartUpgradeProgram(int style, bool* checkFailed)
{
    return ::StartUpgradeProgram(style, checkFailed);
}
