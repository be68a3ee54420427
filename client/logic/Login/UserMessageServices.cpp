#include "client/logic/Login/UserMessageServices.h"

#include "client/logic/Login/CUser.h"

int UserMessageServices::MyStatus() const
{
    return CUser::GetInstance()->GetMyStatus();
}

QString UserMessageServices::MyHomeLocation() const
{
    return CUser::GetInstance()->GetHomeLocation();
}

bool UserMessageServices::IsMyNumRNSection() const
{
    return CUser::GetInstance()->IsMyNumRNSection();
}

void UserMessageServices::Install()
{
    static UserMessageServices services;
    MessageManagerServices::Set(&services);
}
