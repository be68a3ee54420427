#include "client/api/MessageApi.h"

#include "client/api/ApiLog.h"
#include "client/api/DocumentText.h"
#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/api/SentMessageIds.h"
#include "client/api/XmppApi.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

using mirelapi::FromDocument;

namespace {

enum {
    kSendMessage = 312,
    kSendReport = 313,
    kSendResponse = 314,
    kSendFile = 301,
    kAcceptFile = 302,
    kRejectFile = 303,
    kCancelFile = 304,
};

int Run(const char* function, int commandId, CXML* input, CXML* output)
{
    const int result = XSExecuteCommand(XMPP_MESSAGE_ID, commandId, input, output);
    mirelapi::LogDocument(function, function, input->GetDoc());
    mirelapi::LogDocument(function, function, output->GetDoc());
    return result;
}

// 313 and 314: the reply is not read and the answer is always 1.
template <typename Record>
int RunUnanswered(const char* function, int commandId, const Record& record)
{
    API_TRACE(function);
    CXML input;
    CXML output;
    record.coder(&input);
    Run(function, commandId, &input, &output);
    return 1;
}

// 302 to 304: the host's failure, else the reply's code.
int RunFileAnswer(const char* function, int commandId, MessageXmlObj& request)
{
    API_TRACE(function);
    CXML input;
    CXML output;
    request.coder(&input);
    const int result = Run(function, commandId, &input, &output);
    if (result != 0)
        return result;
    MessageFileRequestOutParam answer;
    answer.parser(&output);
    return answer.m_strRet.toInt(nullptr, 10);
}

}  // namespace

extern "C" {

int Message_SendMessage(int, MessageSendMsgRequest request, QString* messageId)
{
    static const char kFn[] = "Message_SendMessage";
    API_TRACE(kFn);
    CXML input;
    CXML output;
    request.coder(&input);
    const int result = XSExecuteCommand(XMPP_MESSAGE_ID, kSendMessage, &input, &output);
    API_LOG(API_LOG_ERR, kFn, "DuanWang FaSong Msg %s", output.GetDoc().c_str());
    if (result != 0)
        return -1;
    output.ResetPos();
    if (!output.FindByPath("im/ret") || output.GetData() != "0")
        return -1;
    output.ResetPos();
    if (!output.FindByPath("im/id"))
        return -1;
    const QString id = FromDocument(output.GetData());
    // Receipts may come for it from now on.
    SentMessageIds::Instance().Add(id);
    if (messageId)
        *messageId = id;
    return 0;
}

int Message_SendReadReport(int, MessageSendReadReport report)
{
    return RunUnanswered("Message_SendReadReport", kSendReport, report);
}

int Message_SendMessageResponse(int, MessageSendReadResponse response)
{
    return RunUnanswered("Message_SendMessageResponse", kSendResponse, response);
}

int Message_SendFile(int, const MessageSendFile& request, MessageSendFileResultEvent* result)
{
    static const char kFn[] = "Message_SendFile";
    API_TRACE(kFn);
    CXML input;
    CXML output;
    MessageSendFile copy = request;
    copy.coder(&input);
    const int hostResult = Run(kFn, kSendFile, &input, &output);
    MessageSendFileResult answer;
    answer.parser(&output);
    if (result) {
        result->m_strRet = answer.m_strRet;
        result->m_strSessionId = answer.m_strSessionId;
        result->m_strFileSize = answer.m_strFileSize;
        result->m_strMsgToId = request.m_strTo;
        result->m_strFilename = request.m_strFile;
    }
    return hostResult;
}

int Message_AcceptFileTrans(int, const MessageAcceptFileTrans& request)
{
    MessageAcceptFileTrans copy = request;
    return RunFileAnswer("Message_AcceptFileTrans", kAcceptFile, copy);
}

int Message_RejectFileTrans(int, const MessageRejectFileTrans& request)
{
    MessageRejectFileTrans copy = request;
    return RunFileAnswer("Message_RejectFileTrans", kRejectFile, copy);
}

int Message_CancelFileTrans(int, const MessageCancelFileTrans& request)
{
    MessageCancelFileTrans copy = request;
    return RunFileAnswer("Message_CancelFileTrans", kCancelFile, copy);
}

int Message_FileServiceDiscover(int)
{
    return 0;
}

}  // extern "C"
