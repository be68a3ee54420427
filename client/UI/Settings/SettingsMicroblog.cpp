#include "client/UI/Settings/SettingsMicroblog.h"

#include "client/core/MissingServices.h"

namespace KOVXU {

namespace {

SettingsMicroblog* g_microblog = nullptr;

}  // namespace

SettingsMicroblog::~SettingsMicroblog() = default;

SettingsMicroblog* SettingsMicroblog::instance()
{
    return &InstalledServices(g_microblog, "KOVXU::SettingsMicroblog");
}

void SettingsMicroblog::setInstance(SettingsMicroblog* microblog)
{
    g_microblog = microblog;
}

BindOrUnBindEvent::BindOrUnBindEvent(int result, const QString& platform)
    : QEvent(kType), m_nResult(result), m_strPlatform(platform)
{
}

BindOrUnBindEvent::~BindOrUnBindEvent() = default;

}  // namespace KOVXU
