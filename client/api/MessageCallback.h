// The callbacks of the message service's notifications: each posts its notification as one
// application event (sequence id 1000, the document's text as payload) for the message manager or
// the file-transfer manager, which parse it on the GUI thread. They run on chatlink's XMPP thread.
// They go through StanzaBatch: in turns, in their order, the states among the received messages
// and receipts coalesced.
#pragma once

#include <QtCore/QString>

class CXML;

enum {
    MESSAGE_EVENT_SEND_RESULT = 0x4003,
    MESSAGE_EVENT_NOTICE = 0x4006,
    MESSAGE_EVENT_RECV_MESSAGE = 0x4007,
    MESSAGE_EVENT_READ_REPORT = 0x4008,
    MESSAGE_EVENT_FILE_ACCEPTED = 0x400D,
    MESSAGE_EVENT_FILE_STATE = 0x400F,
    MESSAGE_EVENT_FILE_INVITE = 0x4010,
    MESSAGE_EVENT_FILE_DECLINED = 0x4011,
    MESSAGE_EVENT_FILE_CLOSED = 0x4012,
    MESSAGE_EVENT_EMAIL = 0x4013,
};

namespace MESSAGECALLBACK {

int SendMessageNtfCallBack(const char* componentId, int notifyId, CXML* document);         // 4111
int RecvNoticeNtfCallBack(const char* componentId, int notifyId, CXML* document);          // 4112
int RecvMessageNtfCallBack(const char* componentId, int notifyId, CXML* document);         // 4106, 4113
int RecvReadReportNtfCallBack(const char* componentId, int notifyId, CXML* document);      // 4107
int RecvFILE_INVITEAcceptCallBack(const char* componentId, int notifyId, CXML* document);  // 4097
int RecvFILE_STATECallBack(const char* componentId, int notifyId, CXML* document);         // 4098
int RecvFILE_INVITECallBack(const char* componentId, int notifyId, CXML* document);        // 4096
int RecvFILE_FTClosedCallBack(const char* componentId, int notifyId, CXML* document);      // 4099
int RecvFILE_DeclinedCallBack(const char* componentId, int notifyId, CXML* document);      // 4100
int RecvEmailNotify(const char* componentId, int notifyId, CXML* document);                // 4110
// Subscribed for nothing: posts nothing and answers -1.
int Recommend(const char* componentId, int notifyId, CXML* document);

// The message callbacks' own posting: as PostDataToAPP, with one log line at information level.
int PostDataToAPP(int msgId, int seqId, CXML* document);

// The key under which a received message or receipt notification replaces a queued one (see
// StanzaBatch); empty for a message that shows something.
QString StateKey(int eventId, const CXML& document);

}  // namespace MESSAGECALLBACK
