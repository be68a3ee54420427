// The main program's binding to chatlink's services and to the media component: at start the log
// folder goes to chatlink (command 1) and every notification callback of the register, presence,
// message, media and group components is subscribed; at stop the subscriptions go again. The
// callbacks run on the component's thread and only post application events to the bus; the two
// posting helpers here are what they share.
#pragma once

#include <QtCore/QByteArray>

class CXML;

// Component identifiers, exactly as the host knows them.
#define XMPP_CHATLINK_ID "{0FF88D42-62E0-3db8-F0A9-5D1DA76E6479}"
#define XMPP_REGISTER_ID "{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}"
#define XMPP_PRESENCE_ID "{B83C043D-7E80-0C90-19C1-535D6C8BE0FC}"
#define XMPP_MESSAGE_ID "{869708E6-2222-f6b7-0CB1-18E284867B6A}"
#define XMPP_GROUP_ID "{A55DF4CE-A99F-431c-32A0-10A44AD8FC68}"
#define MEDIA_AVDECK_ID "{63A0A594-2554-5ac0-22EA-1B6945B7139C}"

// Every subscribed callback: (component identifier, notification id, document valid during the
// call) -> 0.
typedef int (*NotifyCallback)(const char* componentId, int notifyId, CXML* document);

// One row of the subscription table.
struct NotifySubscription
{
    const char* componentId;
    int notifyId;
    NotifyCallback callback;
};

extern "C" {

// initBraidFrame, registerComponent, registerNotify; always 0.
int xmppApi_Init();
// unregisterNotify, unregisterComponent, freeBraidFrame; always 0.
int xmppApi_Uninit();

// The frame belongs to start-up: these hooks only answer true.
bool initBraidFrame();
bool freeBraidFrame();
bool unregisterComponent();

// Sends the log folder to chatlink (command 1); true whatever chatlink answers.
bool registerComponent();
// Subscribes every row of the table; true when the last subscription succeeded.
bool registerNotify();
// Removes every row of the table; true when the last removal succeeded.
bool unregisterNotify();

// Posts the document's text as an application event (result true); 0.
int PostDataToAPP(int msgId, int seqId, CXML* document);
// Posts `length` bytes of `body` as an application event and frees the buffer (array delete);
// false, with nothing posted or freed, for a null buffer or a length below 1.
bool PostRequestToAPP(int msgId, int seqId, char* body, int length);
// Serialises the int (Qt data stream, big-endian) into a new zeroed buffer one byte longer than the
// stream, for PostRequestToAPP; 0.
int IntToByteStream(const int* value, char** buffer, int* length);

}  // extern "C"
