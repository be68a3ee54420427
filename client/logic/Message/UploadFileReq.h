// The upload-address request and its answer, the first step of every upload: UploadFileReq writes
// the document "uploadFileForURL" and wraps it, with the files flagged for attaching, in a
// multipart body; UploadFileRep reads the server's "result" answer into one UploadFileDetialInfo
// per described file. The answer comes from the upload server: whatever it holds, the parser ends
// with a result and bounded memory.
//
// Texts of both documents are UTF-8.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The boundary of the request's multipart body (27 "-" and "7d9950509b4"); the HTTP header of the
// request declares it.
extern const char* const kUploadBoundary;

// One file described in (and possibly attached to) the request.
struct UploadContentInfo
{
    quint32 m_uSize = 0;
    QString m_strPath;
    QString m_strDesc;       // sent as contentDesc
    bool m_bAttach = false;  // the file's bytes travel inside the request body
};

class UploadFileReq : public XmlObj
{
public:
    // The request body, followed by one zero byte, in a new[] buffer the caller frees with
    // delete[]; *length is the body's length without that byte.
    const char* coder(int* length) override;
    // The request has no text form: empty.
    QString coder() override;

    // The document alone (the body's first part).
    QByteArray Document() const;

    quint32 m_uTimeout = 30;  // seconds; the timeout of the address request
    QString m_strAccount;
    quint32 m_uOperation = 0;
    quint32 m_uFileCount = 0;
    quint32 m_uTotalSize = 0;
    QList<UploadContentInfo> m_contentList;
};

class UploadFileDetialInfo : public XmlObj
{
public:
    QString m_strUploadTaskId;
    QString m_strContentName;
    QString m_strRedirectionUrl;
    QString m_strDownloadUrl;
};

class UploadFileRep : public XmlObj
{
public:
    // Fills the result code and the details from the answer; false only for a null text. An
    // answer that announces more details than it holds gives empty details for the missing ones,
    // at most kMaxDetails in all.
    bool parser(const char* text) override;

    static constexpr int kMaxDetails = 1024;

    QString m_strResultCode;
    QList<UploadFileDetialInfo> m_details;
};
