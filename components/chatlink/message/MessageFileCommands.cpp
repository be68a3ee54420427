// The file commands 301 to 305 of the message service: their documents are read on the host's
// calling thread; the work on the session table (creating a sending session and opening its
// file, preparing an accept) runs on the XMPP thread, which owns the sessions, while the caller
// waits for the code it answers.
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/FileTransSession.h"
#include "components/chatlink/message/MessageNotify.h"
#include "components/chatlink/message/MessageProcess.h"
#include "platform/talkbase/Filesystem.h"
#include "xml/CXML.h"

#include <string>

namespace MESSAGE {

namespace {

// The text of the first child `name` of the root "im"; false when there is none.
bool ImChild(CXML* input, const char* name, std::string* value)
{
    // Both positions are reset on every call, so lookups do not depend on each other or on the
    // order of the children. A child that is present but empty still counts as found, which is why
    // the callers test for empty text themselves.
    input->ResetPos();
    if (!input->FindElem("im"))
        return false;
    input->ResetChildPos();
    if (!input->FindChildElem(name))
        return false;
    *value = input->GetChildData();
    return true;
}

int WriteRet(CXML* output, int code)
{
    if (output) {
        // The document is started afresh, so WriteRet must run before any other child is added. It
        // returns the code so that a handler can answer and return in one statement.
        output->SetDoc(nullptr);
        output->AddElem("im");
        output->AddChildElem("ret", code);
    }
    return code;
}

// A session id from the required child "id": false when it is missing or empty.
bool SessionIdOf(CXML* input, int* id)
{
    // Only the leading number counts: "12abc" gives 12, and "abc" gives 0 and still succeeds.
    // Whether such a session exists is for the caller to find out.
    std::string text;
    if (!ImChild(input, "id", &text) || text.empty())
        return false;
    *id = LeadingNumber(text);
    return true;
}

}  // namespace

bool CMessageProcess::WithFiles(const std::function<void(CFileTransManager*)>& fn)
{
    CHATLINK::XmppThread* thread = m_thread.load();
    CFileTransManager* files = m_files.load();
    if (!thread || !files)
        return false;
    // Invoke returns only after the function has run, which is what lets callers capture their
    // locals by reference. On a false return the function was not run at all.
    thread->Invoke([&] { fn(files); });
    return true;
}

// The command number travels as the message id and the session id as a heap-allocated payload,
// which OnFileCommand deletes.
void CMessageProcess::PostFileCommand(int command, int id)
{
    if (CHATLINK::XmppThread* thread = m_thread.load())
        thread->Post(this, static_cast<uint32_t>(command), new talk_base::TypedMessageData<int>(id));
}

void CMessageProcess::OnFileCommand(talk_base::Message* msg)
{
    auto* data = dynamic_cast<talk_base::TypedMessageData<int>*>(msg->pdata);
    // The id is copied out before the payload is freed, and the pointer is then cleared so that
    // nothing can use or free it again. A missing or different payload gives id 0.
    const int id = data ? data->data() : 0;
    delete msg->pdata;
    msg->pdata = nullptr;
    switch (msg->message_id) {
        case CMD_FILE_SEND:
            SignalFileSend(id);
            break;
        case CMD_FILE_ACCEPT:
            SignalFileAccept(id);
            break;
        case CMD_FILE_REJECT:
            SignalFileReject(id);
            break;
        case CMD_FILE_CANCEL:
            SignalFileCancel(id);
            break;
        case CMD_FILE_CLEAR_SESSIONS:
            SignalFileClearSessions();
            break;
        default:
            break;
    }
}

int CMessageProcess::MessageFileSend(CXML* input, CXML* output)
{
    if (!input)
        return WriteRet(output, ZVS_RET_NO_INPUT);
    std::string to;
    std::string file;
    input->ResetPos();
    if (input->FindElem("im")) {
        if (!ImChild(input, "to", &to) || to.empty() || !ImChild(input, "file", &file) || file.empty()) {
            CHATLINK_LOG_INPUT("MessageFileSend", input);
            return WriteRet(output, ZVS_RET_BAD_INPUT);
        }
    }
    // A path that is no file, or whose size cannot be read, passes this check and is left for
    // FileSendCreatSession to judge.
    size_t size = 0;
    if (talk_base::Filesystem::IsFile(file) && talk_base::Filesystem::GetFileSize(file, &size)) {
        // Nothing to send, or more than the 32-bit sizes of the transfer can carry.
        if (size == 0 || static_cast<uint64_t>(size) > kMaxTransferSize)
            return WriteRet(output, 1208);
    }
    int code = -1;
    int id = 0;
    uint64_t sent = 0;
    if (!WithFiles(
            [&](CFileTransManager* files) { code = files->FileSendCreatSession(to, file, &id, &sent); }))
        return WriteRet(output, ZVS_RET_UNHANDLED);
    // The code is written first because WriteRet resets the document; the id and size are then
    // added to the same "im" element.
    WriteRet(output, code);
    if (code != 0)
        return code;
    if (output) {
        output->AddChildElem("id", id);
        output->AddChildElem("size", std::to_string(sent).c_str());
    }
    // Posted only once the session has been created, so its id already exists when the signal
    // fires. The 0 returned here means that the sending was queued, not that the file arrived.
    PostFileCommand(CMD_FILE_SEND, id);
    return 0;
}

int CMessageProcess::MessageFileAccept(CXML* input, CXML* output)
{
    if (!input)
        return WriteRet(output, ZVS_RET_NO_INPUT);
    // The file is checked before the other children, so a document lacking both file and id
    // answers 1207 rather than the bad-input code.
    std::string file;
    if (!ImChild(input, "file", &file) || file.empty())
        return WriteRet(output, 1207);
    int id = 0;
    std::string offsetText;
    if (!SessionIdOf(input, &id) || !ImChild(input, "offset", &offsetText) || offsetText.empty()) {
        CHATLINK_LOG_INPUT("MessageFileAccept", input);
        return WriteRet(output, ZVS_RET_BAD_INPUT);
    }
    const uint32_t offset = static_cast<uint32_t>(LeadingNumber(offsetText));
    int code = -1;
    if (!WithFiles([&](CFileTransManager* files) { code = files->PrepareAccept(id, file, offset); }))
        return WriteRet(output, ZVS_RET_UNHANDLED);
    WriteRet(output, code);
    // The accept itself is queued only after PrepareAccept has returned 0; any other code goes
    // back to the host and nothing is posted.
    if (code == 0)
        PostFileCommand(CMD_FILE_ACCEPT, id);
    return code;
}

int CMessageProcess::MessageFileReject(CXML* input, CXML* output)
{
    if (!input)
        return WriteRet(output, ZVS_RET_NO_INPUT);
    int id = 0;
    if (!SessionIdOf(input, &id))
        return WriteRet(output, ZVS_RET_BAD_INPUT);
    // The session is looked up at once so that an unknown id can be answered with 1201. The reject
    // itself runs later on the XMPP thread, so 0 does not mean that the peer has been told.
    CFileTransManager* files = m_files.load();
    if (!files || !files->HasSession(id))
        return WriteRet(output, 1201);
    PostFileCommand(CMD_FILE_REJECT, id);
    return WriteRet(output, 0);
}

int CMessageProcess::MessageFileCancel(CXML* input, CXML* output)
{
    if (!input)
        return WriteRet(output, ZVS_RET_NO_INPUT);
    int id = 0;
    if (!SessionIdOf(input, &id))
        return WriteRet(output, ZVS_RET_BAD_INPUT);
    // As with a reject, the answer comes before the cancel has run.
    CFileTransManager* files = m_files.load();
    if (!files || !files->HasSession(id))
        return WriteRet(output, 1201);
    PostFileCommand(CMD_FILE_CANCEL, id);
    return WriteRet(output, 0);
}

int CMessageProcess::MessageFileClearSessions(CXML*, CXML* output)
{
    // The 0 only fills the payload: OnFileCommand passes no id on for this command.
    PostFileCommand(CMD_FILE_CLEAR_SESSIONS, 0);
    return WriteRet(output, 0);
}

}  // namespace MESSAGE
