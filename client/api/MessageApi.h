// The main program's side of chatlink's message service: a chat message (312), a receipt (313), a
// message answer (314), a file offer (301) and the three answers to a transfer: accept (302), reject
// (303), cancel (304). Each builds its "im" document from the record, runs the command through the
// host and reads the reply; what follows comes back later as notifications (MessageCallback.h).
// The leading int of every function is the caller's and is not used.
#pragma once

#include <QtCore/QString>

class MessageAcceptFileTrans;
class MessageCancelFileTrans;
class MessageRejectFileTrans;
class MessageSendFile;
class MessageSendMsgRequest;
class MessageSendReadReport;
class MessageSendReadResponse;
struct MessageSendFileResultEvent;

extern "C" {

// 0 and the service's message id in `messageId`, or -1 (host failure, "ret" not exactly "0", no
// "id"); `messageId` changes only on success.
int Message_SendMessage(int unused, MessageSendMsgRequest request, QString* messageId);
// Always 1: the reply is not read.
int Message_SendReadReport(int unused, MessageSendReadReport report);
// Always 1 (the service has no command 314).
int Message_SendMessageResponse(int unused, MessageSendReadResponse response);
// The host's result; the service's code, session id and size go into `result` with the
// receiver and file name of the request.
int Message_SendFile(int unused, const MessageSendFile& request, MessageSendFileResultEvent* result);
// The host's failure, else the reply's code as an int (0 when absent or not a number).
int Message_AcceptFileTrans(int unused, const MessageAcceptFileTrans& request);
int Message_RejectFileTrans(int unused, const MessageRejectFileTrans& request);
int Message_CancelFileTrans(int unused, const MessageCancelFileTrans& request);
// Nothing defines a discovery command: 0.
int Message_FileServiceDiscover(int unused);

}  // extern "C"
