// The chat input panel's answers in the program: the send key is the user's setting (else the
// configuration file's, else Ctrl+Enter), whether the user is offline comes from the current user
// (CUser), so that a text typed while offline stays in the editor; the devices are the media
// manager's, the picture dialog and the server clock the program's. Installed by ProgramWiring for
// the life of the main window; GUI thread only.
#pragma once

#include "client/UI/Widget/Input/RichInputServices.h"

#include <QtCore/QString>

class ProgramRichInputServices : public KOVXU::RichInputServices
{
public:
    int GetShortCutKeyForMsg() override;
    void SetShortCutKeyForMsg(int value) override;
    int GetVideoFunctionOption() override;
    bool IsOffline() override;
    QString GetUserID() override;
    bool HasAudioInputDevice() override;
    bool HasVideoDevice() override;
    QStringList ShowPictureDialog() override;
    QDateTime ServerDateTime() override;
};
