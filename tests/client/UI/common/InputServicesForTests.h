// The chat input's services for the suites whose chat windows take text without checking what the
// input asks: a user who is online, the settings store's send key and video option, the media
// manager's devices.
#pragma once

#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/api/MediaManager.h"
#include "client/core/ClientConfig.h"
#include "client/db/KovSetting.h"
#include "client/db/SettingKeys.h"

#include <QtCore/QDateTime>

namespace uitest {

class OnlineInputServices : public KOVXU::RichInputServices
{
public:
    int GetShortCutKeyForMsg() override { return ReadSettingInt(QStringLiteral("ShortCutKeyForMsg")); }
    void SetShortCutKeyForMsg(int value) override
    {
        KovSetting::GetInstance()->SetIntValue(QStringLiteral("ShortCutKeyForMsg"), value,
                                               KovSetting::kUserScope);
    }
    int GetVideoFunctionOption() override { return ::GetVideoFunctionOption(); }
    bool IsOffline() override { return false; }
    QString GetUserID() override { return KovSetting::GetInstance()->GetUserID(); }
    bool HasAudioInputDevice() override { return MediaManager::GetInstance()->HasAudioInputDevice(); }
    bool HasVideoDevice() override { return MediaManager::GetInstance()->HasVideoDevice(); }
    // No file dialog in a test: nothing chosen.
    QStringList ShowPictureDialog() override { return QStringList(); }
    QDateTime ServerDateTime() override { return QDateTime::currentDateTime(); }
};

}  // namespace uitest
