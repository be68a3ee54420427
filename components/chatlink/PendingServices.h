// The protocol services of chatlink that do not carry their protocol yet. Each one is a full
// service towards the host: it gives its information record, initialises (binding to the XMPP
// thread), answers the logged-in gate with its root element and 1104 while the stream is not
// open, and answers -1 (no command entry) to every command once the stream is open.
#pragma once

#include "platform/compframe/XSFrame.h"

int PRESENCE_XSCFillEntries(XSCEntryPoint* table);
int MESSAGE_XSCFillEntries(XSCEntryPoint* table);
