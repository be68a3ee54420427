/*
 * Builds the body of the upload-address request and reads the server's answer. The XML document is
 * always the first part, and the flagged files follow in list order. Both directions move a cursor
 * through the XML, so each step into an element needs its matching step out, or later elements
 * land or are sought at the wrong level.
 */
#include "client/logic/Message/UploadFileReq.h"

#include "platform/mime/CMimeMessage.h"
#include "xml/CXML.h"

#include <QtCore/QFile>

#include <cstring>
#include <string>

const char* const kUploadBoundary = "---------------------------7d9950509b4";

namespace {

// The file name of a local path: after its last "/" or "\" (all of it when it has neither).
QString FileNamePart(const QString& path)
{
    // The later of the two separators wins, so "C:\a/b.jpg" gives "b.jpg". With neither, -1 + 1
    // starts at 0.
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

QByteArray UploadFileReq::Document() const
{
    CXML xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    xml.AddElem("uploadFileForURL");
    xml.AddChildElem("account", Utf8(m_strAccount).c_str());
    xml.AddChildULElem("operation", m_uOperation);
    // The count and total size are written as the caller set them; only the list's "length" below
    // is taken from m_contentList itself.
    xml.AddChildULElem("fileCount", m_uFileCount);
    xml.AddChildULElem("totalSize", m_uTotalSize);
    xml.AddChildElem("uploadContentList");
    xml.AddChildAttrib("length", m_contentList.size());
    xml.IntoElem();
    for (const UploadContentInfo& content : m_contentList) {
        xml.InsertChildElem("uploadContentInfo");
        xml.IntoElem();
        xml.AddChildElem("contentName", Utf8(FileNamePart(content.m_strPath)).c_str());
        xml.AddChildULElem("contentSize", content.m_uSize);
        xml.AddChildElem("contentDesc", Utf8(content.m_strDesc).c_str());
        xml.OutOfElem();
    }
    xml.OutOfElem();
    const std::string& doc = xml.GetDoc();
    return QByteArray(doc.data(), static_cast<int>(doc.size()));
}

const char* UploadFileReq::coder(int* length)
{
    CMimeMessage body(kUploadBoundary);
    CMimeBody document;
    CMimeHeader xmlType("Content-Type", "text/xml");
    xmlType.SetParameter("charset", "UTF-8");
    document.AddHeader(xmlType);
    document.AddHeader(CMimeHeader("Content-Transfer-Encoding", "8bit"));
    document.SetContent(Document().toStdString());
    body.AddPart(document);

    for (const UploadContentInfo& content : m_contentList) {
        // A file that is not flagged is still described in the document, but its bytes are not
        // sent here.
        if (!content.m_bAttach)
            continue;
        CMimeBody part;
        CMimeHeader type("Content-Type", "image/jpeg");
        QFile file(content.m_strPath);
        // A file that cannot be opened still yields a part, without name or content, so the number
        // of parts keeps matching the flagged files.
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            type.SetParameter("name", Utf8(FileNamePart(content.m_strPath)));
        part.AddHeader(type);
        part.AddHeader(CMimeHeader("Content-Transfer-Encoding", "8bit"));
        if (opened)
            part.SetContent(file.readAll().toStdString());
        body.AddPart(part);
    }

    const std::string bytes = body.Store();
    // File bytes may contain zeros, so the copy goes by size and the receiver must use *length;
    // the extra byte only ends the buffer.
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    if (length)
        *length = static_cast<int>(bytes.size());
    return buffer;
}

QString UploadFileReq::coder()
{
    return QString("");
}

bool UploadFileRep::parser(const char* text)
{
    if (!text)
        return false;
    CXML xml;
    xml.SetDoc(text);
    xml.FindElem("result");
    m_strResultCode = FromUtf8(xml.GetAttrib("resultCode"));
    // An answer without the array is still valid: the result code is set and no details are added.
    if (!xml.FindChildElem("array"))
        return true;
    bool ok = false;
    int count = QString::fromStdString(xml.GetChildAttrib("length")).toInt(&ok, 10);
    // A length that is missing, not a number or negative counts as 0: "abc" and "-3" both give no
    // details.
    if (!ok || count < 0)
        count = 0;
    xml.IntoElem();
    // The announced length is only an upper wish: 5000 stops at 1024 entries.
    for (int i = 0; i < count && m_details.size() < kMaxDetails; ++i) {
        UploadFileDetialInfo detail;
        if (xml.FindChildElem("uploadFileForURLResult")) {
            xml.IntoElem();
            if (xml.FindChildElem("contentName"))
                detail.m_strContentName = FromUtf8(xml.GetChildData());
            if (xml.FindChildElem("downloadUrl"))
                detail.m_strDownloadUrl = FromUtf8(xml.GetChildData());
            if (xml.FindChildElem("uploadTaskID"))
                detail.m_strUploadTaskId = FromUtf8(xml.GetChildData());
            if (xml.FindChildElem("redirectionUrl"))
                detail.m_strRedirectionUrl = FromUtf8(xml.GetChildData());
            // Back to the array's level, so that the next round looks for the following result and
            // not inside this one.
            xml.OutOfElem();
        }
        m_details.append(detail);
    }
    return true;
}
