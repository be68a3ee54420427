#include "client/api/MessageCallback.h"

#include "client/api/ApiLog.h"
#include "client/api/MessageData.h"
#include "client/api/StanzaBatch.h"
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

// What a received message or receipt says that a later one of the same sender may say instead:
// a receipt by its sender, id and kind; a message with nothing to show and no receipt asked for
// (a typing state, say) by its sender alone. Empty for a message that shows something.
QString StateKey(int eventId, const CXML& document)
{
    CXML copy = document;
    if (eventId == MESSAGE_EVENT_READ_REPORT) {
        MessageRecvReadReport report;
        report.parser(&copy);
        return QStringLiteral("report\n") + report.m_strFrom + QLatin1Char('\n') + report.m_strId +
               QLatin1Char('\n') + report.m_strReport;
    }
    MessageRecvdMessage message;
    if (!message.parser(&copy) || !message.ShowsNothing() || !message.m_strReport.isEmpty())
        return QString();
    return QStringLiteral("state\n") + message.m_strFrom;
}

// Messages and receipts come as fast as a peer writes them: they reach the GUI thread through the
// batch, in turns.
static int Queue(int eventId, CXML* document)
{
    const CXML copy = document ? *document : CXML();
    const std::string& text = copy.GetDoc();
    API_LOG(API_LOG_INF, "MESSAGECALLBACK::Queue", "message velk callBack:%d,%s", eventId, text.c_str());
    const bool mayStandIn = eventId == MESSAGE_EVENT_RECV_MESSAGE || eventId == MESSAGE_EVENT_READ_REPORT;
    StanzaBatch::Instance().Add(eventId, QByteArray(text.data(), static_cast<int>(text.size())),
                                mayStandIn ? StateKey(eventId, copy) : QString());
    return 0;
}

// Every notification of the message service takes the batch, so that they keep their order
// among themselves (a send result before the receipt that follows it).
#define MESSAGE_CALLBACK(name, eventId)                     \
    int name(const char*, int, CXML* document)              \
    {                                                       \
        API_TRACE("MESSAGECALLBACK::" #name);               \
        return MESSAGECALLBACK::Queue((eventId), document); \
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
