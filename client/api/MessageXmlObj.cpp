#include "client/api/MessageXmlObj.h"

#include "client/api/DocumentText.h"
#include "client/core/KovTextFunctions.h"
#include "xml/CXML.h"

#include <initializer_list>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

struct Field
{
    const char* child;
    QString* value;
};

// The root with one child per field, in order; empty fields as empty elements.
bool WriteFields(CXML* document, const char* root, std::initializer_list<Field> fields)
{
    if (!document)
        return true;
    document->InsertElem(root);
    document->IntoElem();
    for (const Field& f : fields)
        document->AddElem(f.child, ToDocument(*f.value).c_str());
    document->OutOfElem();
    return true;
}

// Into the root; false when the document is absent or lacks it.
bool EnterRoot(CXML* document, const char* root)
{
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem(root))
        return false;
    document->IntoElem();
    return true;
}

// Each child is looked for after the last one found; a missing one leaves its field.
void ReadFields(CXML* document, std::initializer_list<Field> fields)
{
    for (const Field& f : fields) {
        if (document->FindElem(f.child))
            *f.value = FromDocument(document->GetData());
    }
}

bool ReadRecord(CXML* document, const char* root, std::initializer_list<Field> fields)
{
    if (!EnterRoot(document, root))
        return false;
    ReadFields(document, fields);
    return true;
}

}  // namespace

bool MessageXmlObj::parser(const char*)
{
    return false;
}

bool MessageXmlObj::parser(CXML*)
{
    return true;
}

bool MessageXmlObj::coder(CXML*)
{
    return true;
}

std::string MessageXmlObj::buildStr()
{
    return std::string();
}

#define MESSAGE_RECORD(Class, root, ...)                   \
    bool Class::parser(CXML* document)                     \
    {                                                      \
        return ReadRecord(document, root, {__VA_ARGS__});  \
    }                                                      \
    bool Class::coder(CXML* document)                      \
    {                                                      \
        return WriteFields(document, root, {__VA_ARGS__}); \
    }

MESSAGE_RECORD(MessageSendFile, "im", {"from", &m_strFrom}, {"to", &m_strTo}, {"file", &m_strFile})
MESSAGE_RECORD(MessageSendFileResult, "im", {"ret", &m_strRet}, {"id", &m_strSessionId},
               {"size", &m_strFileSize})
MESSAGE_RECORD(MessageAcceptFileTrans, "im", {"id", &m_strSessionId}, {"file", &m_strFileName},
               {"offset", &m_strOffset})
MESSAGE_RECORD(MessageRejectFileTrans, "im", {"id", &m_strSessionId})
MESSAGE_RECORD(MessageCancelFileTrans, "im", {"id", &m_strSessionId})
MESSAGE_RECORD(MessageFileRequestOutParam, "im", {"ret", &m_strRet})
MESSAGE_RECORD(MessageFileAcceptedNotify, "im", {"id", &m_strSessionId}, {"offset", &m_strOffset})
MESSAGE_RECORD(MessageFileState, "im", {"id", &m_strSessionId}, {"bytes", &m_strBytes})
MESSAGE_RECORD(MessageCloseFileTransNotify, "im", {"id", &m_strSessionId}, {"status-code", &m_strStatusCode},
               {"reason", &m_strReason})
MESSAGE_RECORD(MessageFileOffersDeclined, "im", {"from", &m_strFrom})
MESSAGE_RECORD(StruSetXmppLog, "xmpp", {"log-path", &m_strLogPath})
MESSAGE_RECORD(StruSetXmppLogOut, "xmpp", {"ret", &m_strRet})

bool MessageFileInvite::parser(CXML* document)
{
    if (!EnterRoot(document, "im"))
        return false;
    ReadFields(document, {{"from", &m_strFrom}, {"to", &m_strTo}, {"id", &m_strSessionId}});
    if (document->FindElem("file")) {
        // The name is the sender's choice: shown, stored and saved in its plain form only.
        m_strFileName = PlainFileName(FromDocument(document->GetAttrib("name")));
        m_strFileSize = FromDocument(document->GetAttrib("size"));
        m_strFileDate = FromDocument(document->GetAttrib("date"));
        m_strFileHash = FromDocument(document->GetAttrib("hash"));
    }
    return true;
}

bool MessageFileInvite::coder(CXML* document)
{
    if (!document)
        return true;
    document->InsertElem("im");
    document->IntoElem();
    document->AddElem("from", ToDocument(m_strFrom).c_str());
    document->AddElem("to", ToDocument(m_strTo).c_str());
    document->AddElem("id", ToDocument(m_strSessionId).c_str());
    document->AddElem("file");
    document->AddAttrib("name", ToDocument(m_strFileName).c_str());
    document->AddAttrib("size", ToDocument(m_strFileSize).c_str());
    document->AddAttrib("date", ToDocument(m_strFileDate).c_str());
    document->AddAttrib("hash", ToDocument(m_strFileHash).c_str());
    document->OutOfElem();
    return true;
}

bool MessageNtfEMail::parser(CXML* document)
{
    if (!EnterRoot(document, "im"))
        return false;
    ReadFields(document, {{"from", &m_strFrom}, {"to", &m_strTo}, {"id", &m_strId}});
    if (!document->FindElem("message"))
        return true;
    document->IntoElem();
    if (document->FindElem("body"))
        m_strBody = FromDocument(document->GetData());
    return true;
}

bool MessageNtfEMail::coder(CXML* document)
{
    if (!document)
        return true;
    document->InsertElem("im");
    document->IntoElem();
    document->AddElem("from", ToDocument(m_strFrom).c_str());
    document->AddElem("to", ToDocument(m_strTo).c_str());
    document->AddElem("id", ToDocument(m_strId).c_str());
    document->AddElem("message");
    document->IntoElem();
    document->AddElem("body", ToDocument(m_strBody).c_str());
    document->OutOfElem();
    document->OutOfElem();
    return true;
}

QString NextMailField(QString& rest)
{
    int from = 0;
    for (;;) {
        const int comma = rest.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            QString field = rest;
            rest.clear();
            return field;
        }
        if (comma > 0 && rest.at(comma - 1) == QLatin1Char('\\')) {
            from = comma + 1;
            continue;
        }
        QString field = rest.left(comma);
        rest.remove(0, comma + 1);
        return field;
    }
}

bool ParseMailNoticeBody(MailNoticeInfo& info, const QString& body)
{
    if (body.isEmpty())
        return false;
    const int comma = body.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return false;
    QString rest = body;
    for (QString& field : info.m_fields)
        field = NextMailField(rest);
    return true;
}
