// The command object of the message service: 312 send message and 313 send receipt are parsed and
// answered on the host's calling thread and handed to the XMPP thread, where the two send signals
// pass them to the message core; 321 replaces the core's type list at once, on the calling thread,
// and works before any login. The file commands 301 to 305 are answered after their synchronous
// work with the file-transfer manager (done on the XMPP thread while the caller waits) and reach
// the manager as the five file signals.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsCommand.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <functional>
#include <string>

class CXML;

namespace CHATLINK {
class XmppThread;
}

namespace MESSAGE {

class CFileTransManager;
class CMessage;
class CMessageSendMessageParam;
class CMessageSendReportParam;

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CMessageProcess : public CZVSObject,
                        public talk_base::MessageHandler,
                        public sigslot::has_slots,
                        public ZvsCommandSink
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_SEND_MESSAGE = 312, CMD_SEND_REPORT = 313, CMD_MESSAGE_CONFIG = 321 };
    enum {
        CMD_FILE_SEND = 301,
        CMD_FILE_ACCEPT = 302,
        CMD_FILE_REJECT = 303,
        CMD_FILE_CANCEL = 304,
        CMD_FILE_CLEAR_SESSIONS = 305,
    };

    int SendMessageA(CXML* input, CXML* output);
    int SendReport(CXML* input, CXML* output);
    int MessageConfig(CXML* input, CXML* output);
    int MessageFileSend(CXML* input, CXML* output);
    int MessageFileAccept(CXML* input, CXML* output);
    int MessageFileReject(CXML* input, CXML* output);
    int MessageFileCancel(CXML* input, CXML* output);
    int MessageFileClearSessions(CXML* input, CXML* output);

    // Takes the XMPP thread from chatlink's client object and connects the signals to the core.
    void MessageInitialize(CMessage* core, CFileTransManager* files = nullptr);
    // Forgets the XMPP thread: later commands 312 and 313 answer -1.
    void MessageUnInitialize();

    void OnMessage(talk_base::Message* msg) override;
    void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) override;

    CHATLINK::XmppThread* Thread() const { return m_thread.load(); }

    sigslot::signal1<const std::string&> SignalMessageConfig;
    // The receiver takes over the parameters; with no receiver connected they are dropped.
    sigslot::signal1<CMessageSendMessageParam*> SignalSendMessage;
    sigslot::signal1<CMessageSendReportParam*> SignalSendReport;
    // The file commands on the XMPP thread, with the session id.
    sigslot::signal1<int> SignalFileSend;
    sigslot::signal1<int> SignalFileAccept;
    sigslot::signal1<int> SignalFileReject;
    sigslot::signal1<int> SignalFileCancel;
    sigslot::signal0<> SignalFileClearSessions;

private:
    void PostFileCommand(int command, int id);
    void OnFileCommand(talk_base::Message* msg);
    // Runs fn on the XMPP thread under the file-transfer manager; false without either.
    bool WithFiles(const std::function<void(CFileTransManager*)>& fn);

    std::atomic<CHATLINK::XmppThread*> m_thread{nullptr};
    std::atomic<CFileTransManager*> m_files{nullptr};
};

}  // namespace MESSAGE
