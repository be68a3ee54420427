#include "client/app/ProgramRichInputServices.h"

#include "client/logic/Login/CUser.h"

ProgramRichInputServices::ProgramRichInputServices() : m_base(KOVXU::RichInputServices::instance()) {}

int ProgramRichInputServices::GetShortCutKeyForMsg()
{
    return m_base->GetShortCutKeyForMsg();
}

void ProgramRichInputServices::SetShortCutKeyForMsg(int value)
{
    m_base->SetShortCutKeyForMsg(value);
}

int ProgramRichInputServices::GetVideoFunctionOption()
{
    return m_base->GetVideoFunctionOption();
}

bool ProgramRichInputServices::IsOffline()
{
    return CUser::GetInstance()->IsOffline();
}

QString ProgramRichInputServices::GetUserID()
{
    return m_base->GetUserID();
}

bool ProgramRichInputServices::HasAudioInputDevice()
{
    return m_base->HasAudioInputDevice();
}

bool ProgramRichInputServices::HasVideoDevice()
{
    return m_base->HasVideoDevice();
}

QStringList ProgramRichInputServices::ShowPictureDialog()
{
    return m_base->ShowPictureDialog();
}

QDateTime ProgramRichInputServices::ServerDateTime()
{
    return m_base->ServerDateTime();
}
