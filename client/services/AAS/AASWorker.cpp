#include "client/services/AAS/AASWorker.h"

#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"

AASWorker::AASWorker() : CIMEffectiveManager(kStackSize, kCapacity), m_aasUrl(UrlConfigMap::GetAASUrl()) {}

AASWorker::~AASWorker()
{
    JoinThread();
}

int AASWorker::OnMessage(MessageItem* item)
{
    if (!item || !item->pData || item->iLength < GetMsgHeaderSize())
        return -1;
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    // No authentication request has a handler yet.
    return -1;
}

QString AASWorker::BuildAuth()
{
    return QString();
}
