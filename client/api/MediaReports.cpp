#include "client/api/MediaReports.h"

#include "client/api/DocumentText.h"
#include "client/api/MessageData.h"
#include "xml/CXML.h"

#include <string>

namespace {

// Into the root "media"; false when the document is absent or lacks it.
bool EnterMedia(CXML* document)
{
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem("media"))
        return false;
    document->IntoElem();
    return true;
}

void ReadFile(CXML* document, QString& file)
{
    if (document->FindElem("file"))
        file = mirelapi::FromDocument(document->GetData());
}

void ReadType(CXML* document, int& type)
{
    if (document->FindElem("type"))
        type = MediaTypeFromText(document->GetData());
}

// A number element: set from its text unless the text is empty (or `evenEmpty`).
void ReadNumber(CXML* document, const char* name, int& field, bool evenEmpty = false)
{
    if (!document->FindElem(name))
        return;
    const std::string text = document->GetData();
    if (!text.empty() || evenEmpty)
        field = MessageDataLeadingInt(text);
}

}  // namespace

int MediaTypeFromText(const std::string& text)
{
    if (text == "1")
        return 2;
    if (text == "2")
        return 3;
    return 0;
}

bool ReportMediaPlayStatus::Parse(CXML* document)
{
    if (!EnterMedia(document))
        return false;
    ReadFile(document, m_strFile);
    ReadNumber(document, "progress", m_progress);
    ReadNumber(document, "total", m_total);
    ReadNumber(document, "level", m_level);
    ReadType(document, m_type);
    return m_total >= 0 && m_progress >= 0;
}

bool ReportMediaPlayFinish::Parse(CXML* document)
{
    if (!EnterMedia(document))
        return false;
    ReadFile(document, m_strFile);
    ReadType(document, m_type);
    return true;
}

bool ReportMediaRecordStatus::Parse(CXML* document)
{
    if (!EnterMedia(document))
        return false;
    ReadFile(document, m_strFile);
    ReadType(document, m_type);
    ReadNumber(document, "first-capture", m_firstCapture);
    ReadNumber(document, "time-start", m_timeStart);
    return !(m_firstCapture < 0 && m_timeStart < 0);
}

bool ReportMediaRecordFinish::Parse(CXML* document)
{
    if (!EnterMedia(document))
        return false;
    ReadFile(document, m_strFile);
    ReadType(document, m_type);
    ReadNumber(document, "time", m_time);
    return true;
}

bool ReportPreviewStatus::Parse(CXML* document)
{
    if (!EnterMedia(document))
        return false;
    ReadType(document, m_type);
    ReadNumber(document, "level", m_level, true);
    ReadNumber(document, "first-capture", m_firstCapture);
    ReadNumber(document, "time-out", m_timeout);
    return true;
}
