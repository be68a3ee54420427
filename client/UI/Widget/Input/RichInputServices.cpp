#include "client/UI/Widget/Input/RichInputServices.h"

#include "client/api/MediaManager.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/desktop/KovFileDialog.h"
#include "client/db/KovSetting.h"
#include "client/db/SettingKeys.h"

namespace KOVXU {

namespace {

const QString kShortCutKey = QStringLiteral("ShortCutKeyForMsg");

class DefaultRichInputServices : public RichInputServices
{
public:
    int GetShortCutKeyForMsg() override { return ReadSettingInt(kShortCutKey); }
    void SetShortCutKeyForMsg(int value) override
    {
        KovSetting* store = KovSetting::GetInstance();
        store->SetIntValue(kShortCutKey, value, KovSetting::kUserScope);
        store->WriteAllSetting2DB();
    }
    int GetVideoFunctionOption() override { return ::GetVideoFunctionOption(); }
    // Until the session logic signs the user in, the panel counts as online so that its owner
    // decides (the chat windows only open for a logged-in user).
    bool IsOffline() override { return false; }
    QString GetUserID() override { return KovSetting::GetInstance()->GetUserID(); }
    // Asks the media manager, which records the clip: it knows the sound device the program was
    // started with (a sound card, or a pair of WAV files), as the broadcast composer does.
    bool HasAudioInputDevice() override { return MediaManager::GetInstance()->HasAudioInputDevice(); }
    // The cameras the media component can open (V4L2 cameras and the synthetic one that
    // MIREL_VIDEO_DEVICE chooses), not the device nodes present.
    bool HasVideoDevice() override { return MediaManager::GetInstance()->HasVideoDevice(); }
    QStringList ShowPictureDialog() override { return ShowFileDialog(2); }
    QDateTime ServerDateTime() override
    {
        const QDateTime server = GetServerDateTime();
        return server.isValid() ? server : QDateTime::currentDateTime();
    }
};

RichInputServices*& Current()
{
    static RichInputServices* current = nullptr;
    return current;
}

}  // namespace

RichInputServices::~RichInputServices() = default;

RichInputServices* RichInputServices::instance()
{
    static DefaultRichInputServices fallback;
    return Current() ? Current() : &fallback;
}

void RichInputServices::setInstance(RichInputServices* services)
{
    Current() = services;
}

}  // namespace KOVXU
