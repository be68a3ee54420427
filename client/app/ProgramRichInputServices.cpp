#include "client/app/ProgramRichInputServices.h"

#include "client/api/MediaManager.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/desktop/KovFileDialog.h"
#include "client/db/KovSetting.h"
#include "client/db/SettingKeys.h"
#include "client/logic/Login/CUser.h"

namespace {

const QString kShortCutKey = QStringLiteral("ShortCutKeyForMsg");

}  // namespace

int ProgramRichInputServices::GetShortCutKeyForMsg()
{
    return ReadSettingInt(kShortCutKey);
}

void ProgramRichInputServices::SetShortCutKeyForMsg(int value)
{
    KovSetting* store = KovSetting::GetInstance();
    store->SetIntValue(kShortCutKey, value, KovSetting::kUserScope);
    store->WriteAllSetting2DB();
}

int ProgramRichInputServices::GetVideoFunctionOption()
{
    return ::GetVideoFunctionOption();
}

bool ProgramRichInputServices::IsOffline()
{
    return CUser::GetInstance()->IsOffline();
}

QString ProgramRichInputServices::GetUserID()
{
    return KovSetting::GetInstance()->GetUserID();
}

// The media manager records the clip: it knows the sound device the program was started with (a
// sound card, or a pair of WAV files), as the broadcast composer does.
bool ProgramRichInputServices::HasAudioInputDevice()
{
    return MediaManager::GetInstance()->HasAudioInputDevice();
}

// The cameras the media component can open (V4L2 cameras and the synthetic one that
// MIREL_VIDEO_DEVICE chooses), not the device nodes present.
bool ProgramRichInputServices::HasVideoDevice()
{
    return MediaManager::GetInstance()->HasVideoDevice();
}

QStringList ProgramRichInputServices::ShowPictureDialog()
{
    return ShowFileDialog(2);
}

QDateTime ProgramRichInputServices::ServerDateTime()
{
    const QDateTime server = GetServerDateTime();
    return server.isValid() ? server : QDateTime::currentDateTime();
}
