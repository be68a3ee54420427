#include "client/api/MessageCallback.h"

#include "client/api/ApiLog.h"
#include "client/core/KovEventMgr.h"
#include "xml/CXML.h"

namespace MESSAGECALLBACK {

int PostDataToAPP(int msgId, int seqId, CXML* document)
{
    const CXML copy = document ? *document : CXML();
    const std::string& text = copy.GetDoc();
    API_LOG(API_LOG_INF, "MESSAGECALLBACK::PostDataToAPP", "message velk callBack:%d,%s", msgId,
            text.c_str());
    PostEventToAPP(msgId, seqId, text.data(), static_cast<qint32>(text.size()));
    return 0;
}

#define MESSAGE_CALLBACK(name, eventId)                                   \
    int name(const char*, int, CXML* document)                            \
    {                                                                     \
        API_TRACE("MESSAGECALLBACK::" #name);                             \
        return MESSAGECALLBACK::PostDataToAPP((eventId), 1000, document); \
    }

MESSAGE_CALLBACK(SendMessageNtfCallBack, MESSAGE_EVENT_SEND_RESULT)
MESSAGE_CALLBACK(RecvNoticeNtfCallBack, MESSAGE_EVENT_NOTICE)
MESSAGE_CALLBACK(RecvMessageNtfCallBack, MESSAGE_EVENT_RECV_MESSAGE)
MESSAGE_CALLBACK(RecvReadReportNtfCallBack, MESSAGE_EVENT_READ_REPORT)
MESSAGE_CALLBACK(RecvFILE_INVITEAcceptCallBack, MESSAGE_EVENT_FILE_ACCEPTED)
MESSAGE_CALLBACK(RecvFILE_STATECallBack, MESSAGE_EVENT_FILE_STATE)
MESSAGE_CALLBACK(RecvFILE_INVITECallBack, MESSAGE_EVENT_FILE_INVITE)
MESSAGE_CALLBACK(RecvFILE_FTClosedCallBack, MESSAGE_EVENT_FILE_CLOSED)
MESSAGE_CALLBACK(RecvFILE_DeclinedCallBack, MESSAGE_EVENT_FILE_DECLINED)
MESSAGE_CALLBACK(RecvEmailNotify, MESSAGE_EVENT_EMAIL)

#undef MESSAGE_CALLBACK

int Recommend(const char*, int, CXML*)
{
    return -1;
}

}  // namespace MESSAGECALLBACK
