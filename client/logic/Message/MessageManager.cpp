#include "client/logic/Message/MessageManager.h"

#include "client/core/KovEventMgr.h"

MessageManager* MessageManager::GetInstance()
{
    static MessageManager instance;
    return &instance;
}

MessageManager::MessageManager()
{
    KovEventMgr::GetInstance()->Attach(this);
}

MessageManager::~MessageManager()
{
    KovEventMgr::GetInstance()->Detach(this);
}
