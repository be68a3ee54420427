// The chat input panel's answers in the program: whether the user is offline comes from the
// current user (CUser), so that a text typed while offline stays in the editor; the settings, the
// user's folder, devices, dialogs and clock stay with the services the panel had before. Installed
// by ProgramWiring for the life of the main window; GUI thread only.
#pragma once

#include "client/UI/Widget/Input/RichInputServices.h"

#include <QtCore/QString>

class ProgramRichInputServices : public KOVXU::RichInputServices
{
public:
    // Over the services in use when made (not owned; they outlive this object).
    ProgramRichInputServices();

    int GetShortCutKeyForMsg() override;
    void SetShortCutKeyForMsg(int value) override;
    int GetVideoFunctionOption() override;
    bool IsOffline() override;
    QString GetUserID() override;
    bool HasAudioInputDevice() override;
    bool HasVideoDevice() override;
    QStringList ShowPictureDialog() override;
    QDateTime ServerDateTime() override;

private:
    KOVXU::RichInputServices* m_base;
};
