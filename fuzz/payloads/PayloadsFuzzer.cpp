// Fuzz target of the main program's readers of chatlink's documents: the first byte picks the
// reader, the rest is the document (or the mail notice's body line). Besides the sanitizers it
// checks that the mail-notice reader fills seven fields from what it accepts and that the presence
// reader never sets what it does not read.
#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/api/PresenceData.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <typename Record>
void ReadWith(CXML* document)
{
    Record record;
    record.parser(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 12;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CXML document(text.c_str());
    switch (reader) {
        case 0:
            ReadWith<MessageRecvdMessage>(&document);
            break;
        case 1:
            ReadWith<NoticeRecvdNotice>(&document);
            break;
        case 2:
            ReadWith<MessageSendMessageResponse>(&document);
            break;
        case 3:
            ReadWith<GroupMessageSendMessageResponse>(&document);
            break;
        case 4:
            ReadWith<MessageRecvReadReport>(&document);
            break;
        case 5:
            ReadWith<VoIPMessage>(&document);
            break;
        case 6:
            ReadWith<MessageFileInvite>(&document);
            ReadWith<MessageCloseFileTransNotify>(&document);
            break;
        case 7:
            ReadWith<MessageNtfEMail>(&document);
            ReadWith<MessageSendFileResult>(&document);
            break;
        case 8:
            ReadWith<MessageFileState>(&document);
            ReadWith<StruSetXmppLogOut>(&document);
            break;
        case 9: {
            MailNoticeInfo info;
            const QString body = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
            if (ParseMailNoticeBody(info, body)) {
                int length = 0;
                for (const QString& field : info.m_fields)
                    length += field.size();
                if (length > body.size())
                    std::abort();
            }
            break;
        }
        case 10: {
            std::unique_ptr<PresenceInfo> info = PresenceInfoFromXml(&document);
            if (info->m_subscriptionType != -1 || !info->m_strVoipAudio.isNull())
                std::abort();
            break;
        }
        default: {
            MessageRecvdMessage message;
            message.parser(&document);
            // What was read, written again as a command, must read back as a document.
            MessageSendMsgRequest request;
            request.m_strBody = message.m_strBody;
            request.m_strType = message.m_strType;
            request.m_strNick = message.m_strNick;
            request.m_strPerson = message.m_strPerson;
            CXML written;
            request.coder(&written);
            CXML reread(written.GetDoc().c_str());
            MessageRecvdMessage back;
            if (!back.parser(&reread) || back.m_strBody != message.m_strBody)
                std::abort();
            break;
        }
    }
    return 0;
}
