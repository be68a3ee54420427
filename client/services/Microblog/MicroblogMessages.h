// The request and answer records of the microblog gateway and their wire forms: "mb" XML documents
// for binding, unbinding, the platform list and text posts, and a multipart/form-data body for
// picture posts. Requests travel through the worker queue as object pointers (ELumObject); the
// HTTP connection asks a request for its document with coder and hands the answer to parser.
//
// Texts go into the documents as Unicode and out as UTF-8 (the documents declare UTF-8), so no
// character is lost on the way. The microblog password lives only in its bind request record; the
// worker destroys the record after the exchange.
#pragma once

#include "client/core/ELumObject.h"
#include "client/core/XmlObj.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace eLum {

class ThirdMicroblogInfo;

// One platform as the gateway lists it.
struct ThirdMicroblogStatus
{
    QString weiboid;  // the key of the list ("SINA_WEIBO")
    QString weiboname;
    QString weiboicon;
    QString weibobindurl;
    QString weibobindStringerface;
    QString weiboregisterurl;
    QString weibouserid;
    bool bindinged = false;
    QString mbaccount;
    QString type;
};

// The texts every request carries after it was made: the user id and the login token.
class MicroblogCredentials
{
public:
    void SetKovAccount(const QString& account) { m_kovaccount = account; }
    void SetKovToken(const QString& token) { m_kovtoken = token; }

protected:
    ~MicroblogCredentials() = default;
    QString m_kovaccount;
    QString m_kovtoken;
};

// Bind (mbindstat "1") or unbind ("2") of a microblog account. The platform record it names stays
// alive as long as the request does (shared with the platform list).
class RequestBindOrUnbingThirdMicroblog : public XmlObj, public ELumObject, public MicroblogCredentials
{
public:
    RequestBindOrUnbingThirdMicroblog(const QString& weiboid, const QString& mbaccount,
                                      const QString& mbpassword, const QString& mbindstat,
                                      std::shared_ptr<ThirdMicroblogInfo> platform);
    ~RequestBindOrUnbingThirdMicroblog() override;

    QString coder() override;
    int CustomEvent(QEvent*) override { return 1; }

    const QString& GetMbAccount() const { return m_mbaccount; }
    const QString& GetBindState() const { return m_mbindstat; }
    // Hands the platform record over (the result is applied to it on the GUI thread).
    std::shared_ptr<ThirdMicroblogInfo> TakePlatform() { return std::move(m_platform); }

private:
    QString m_weiboid;
    QString m_mbaccount;
    QString m_mbpassword;
    QString m_mbindstat;
    std::shared_ptr<ThirdMicroblogInfo> m_platform;
};

class ResponseBindOrUnbingThirdMicroblog : public XmlObj
{
public:
    bool parser(const char* text) override;

    qint32 resultCode = -1;
    QString desc;
    QString weibouserid;
};

class RequestSearchThirdMicroblog : public XmlObj, public ELumObject, public MicroblogCredentials
{
public:
    QString coder() override;
    int CustomEvent(QEvent*) override { return 1; }

    QString weiboid;  // sent empty
};

class ReponseSearchThirdMicroblog : public XmlObj
{
public:
    bool parser(const char* text) override;

    qint32 resultCode = -1;
    QString desc;
    QList<ThirdMicroblogStatus> platforms;
};

// The text-post request (its texts, one post each) and the holder of each answer (retn).
class ReleaseMicroblog : public XmlObj, public ELumObject, public MicroblogCredentials
{
public:
    static QString NeedBindCode() { return QStringLiteral("0203"); }

    void AddText(const QString& text) { m_texts.append(text); }
    QStringList GetTexts() const { return m_texts; }
    void SetStatus(const QString& status) { m_status = status; }
    const QString& GetStatus() const { return m_status; }
    const QString& GetRetn() const { return m_retn; }
    // True when the answer held a retn reading as the decimal integer 0.
    bool IsSuccess() const;

    QString coder() override;
    // False when the document has no root "mb" (fields untouched).
    bool parser(const char* text) override;
    int CustomEvent(QEvent*) override { return 1; }

private:
    QStringList m_texts;
    QString m_status;
    QString m_retn;
};

// The picture-post request: a multipart body with the picture part and five text parts.
class ReleaseSendMicroblogPic : public ELumObject, public MicroblogCredentials
{
public:
    ReleaseSendMicroblogPic(const QString& picturePath, const QString& status);

    QString GetContentType() const;
    QString GetFileDisposition() const;
    QString GetDashBoundary() const;
    // The whole body; an empty status becomes "分享图片".
    QByteArray BuildBody();

    const QString& GetBoundary() const { return m_boundary; }
    const QString& GetStatus() const { return m_status; }
    int CustomEvent(QEvent*) override { return 1; }

private:
    QString m_boundary;
    QString m_dashes = QStringLiteral("--");
    QString m_lineEnd = QStringLiteral("\r\n");
    QString m_picturePath;
    QString m_status;
    QString m_weiboid = QStringLiteral("SINA_WEIBO");
    QString m_terminalid = QStringLiteral("PC_TERMINAL");
};

// The request document with the texts of "kovtoken" and "mbpassword" left out, for the log.
QString RedactedDocument(const QString& document);

}  // namespace eLum
