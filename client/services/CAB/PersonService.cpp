#include "client/services/CAB/PersonService.h"

#include "client/core/KovEventMgr.h"
#include "client/services/CAB/CABRequester.h"
#include "client/services/CAB/PersonManager.h"

namespace eLum {

PersonService& PersonService::GetInstance()
{
    // The bus is made first, so it outlives the service (whose bridge detaches from it at exit).
    KovEventMgr::GetInstance();
    static PersonService service;
    return service;
}

PersonService::PersonService()
{
    Stop();
}

PersonService::~PersonService()
{
    Stop();
}

void PersonService::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_strangers = new StrangerManager();
    m_response = new CABResponse();
}

void PersonService::Stop()
{
    m_started = false;
    StrangerManager* strangers = m_strangers;
    m_strangers = nullptr;
    delete strangers;
    CABResponse* response = m_response;
    m_response = nullptr;
    delete response;
}

}  // namespace eLum
