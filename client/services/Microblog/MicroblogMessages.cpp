#include "client/services/Microblog/MicroblogMessages.h"

#include "client/services/Microblog/MicroblogPlatList.h"
#include "xml/CXML.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <cstdlib>
#include <string>
#include <utility>

namespace eLum {

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char kTerminal[] = "PC_TERMINAL";
const char kBadAnswer[] = "响应xml数据有误。";

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

qint32 Decimal(const std::string& text)
{
    return static_cast<qint32>(std::strtol(text.c_str(), nullptr, 10));
}

// A request document: the declaration, then "mb" with one child per (name, text) in order.
QString Document(const QList<QPair<const char*, QString>>& children)
{
    CXML xml;
    xml.SetDoc(kDeclaration);
    xml.AddElem("mb");
    for (const auto& child : children)
        xml.AddChildElem(child.first, child.second.toUtf8().constData());
    return FromUtf8(xml.GetDoc());
}

// retn and desc of a bind or list answer; false (code -1 and the bad-answer text) without retn.
bool ReadResult(CXML& xml, qint32& code, QString& desc)
{
    std::string text;
    if (!xml.GetDataByPath("/mb/retn", text)) {
        code = -1;
        desc = QString::fromUtf8(kBadAnswer);
        return false;
    }
    code = Decimal(text);
    text.clear();
    desc = xml.GetDataByPath("/mb/desc", text) ? FromUtf8(text) : QString();
    return true;
}

}  // namespace

RequestBindOrUnbingThirdMicroblog::RequestBindOrUnbingThirdMicroblog(
    const QString& weiboid, const QString& mbaccount, const QString& mbpassword, const QString& mbindstat,
    std::shared_ptr<ThirdMicroblogInfo> platform)
    : m_weiboid(weiboid),
      m_mbaccount(mbaccount),
      m_mbpassword(mbpassword),
      m_mbindstat(mbindstat),
      m_platform(std::move(platform))
{
}

RequestBindOrUnbingThirdMicroblog::~RequestBindOrUnbingThirdMicroblog()
{
    // The record's password text is overwritten before its memory goes back (a text still shared
    // with the caller keeps the caller's copy).
    m_mbpassword.fill(QLatin1Char(' '));
}

QString RequestBindOrUnbingThirdMicroblog::coder()
{
    return Document({{"weiboid", m_weiboid},
                     {"kovaccount", m_kovaccount},
                     {"kovtoken", m_kovtoken},
                     {"terminalid", QString::fromLatin1(kTerminal)},
                     {"mbaccount", m_mbaccount},
                     {"mbpassword", m_mbpassword},
                     {"mbindstat", m_mbindstat}});
}

bool ResponseBindOrUnbingThirdMicroblog::parser(const char* text)
{
    CXML xml(text ? text : "");
    xml.ResetPos();
    if (!ReadResult(xml, resultCode, desc))
        return true;
    std::string id;
    if (xml.GetDataByPath("/mb/weibouserid", id))
        weibouserid = FromUtf8(id);
    return true;
}

QString RequestSearchThirdMicroblog::coder()
{
    return Document({{"weiboid", weiboid},
                     {"kovaccount", m_kovaccount},
                     {"kovtoken", m_kovtoken},
                     {"terminalid", QString::fromLatin1(kTerminal)}});
}

bool ReponseSearchThirdMicroblog::parser(const char* text)
{
    CXML xml(text ? text : "");
    xml.ResetPos();
    ReadResult(xml, resultCode, desc);
    if (!xml.FindByPath("/mb/statuses"))
        return true;
    xml.IntoElem();
    while (xml.FindElem("status")) {
        ThirdMicroblogStatus status;
        xml.IntoElem();
        // Each child is looked for after the one found before it, in this order; a child that
        // stands earlier in the document is not seen.
        if (xml.FindElem("type"))
            status.type = FromUtf8(xml.GetData());
        if (xml.FindElem("bindinged"))
            status.bindinged = xml.GetData() == "true";
        if (xml.FindElem("weibouserid"))
            status.weibouserid = FromUtf8(xml.GetData());
        if (xml.FindElem("weiboid"))
            status.weiboid = FromUtf8(xml.GetData());
        if (xml.FindElem("weiboname"))
            status.weiboname = FromUtf8(xml.GetData());
        if (xml.FindElem("weiboicon"))
            status.weiboicon = FromUtf8(xml.GetData());
        if (xml.FindElem("weibobindurl"))
            status.weibobindurl = FromUtf8(xml.GetData());
        if (xml.FindElem("weibobindStringerface"))
            status.weibobindStringerface = FromUtf8(xml.GetData());
        if (xml.FindElem("weiboregisterurl"))
            status.weiboregisterurl = FromUtf8(xml.GetData());
        if (xml.FindElem("mbaccount"))
            status.mbaccount = FromUtf8(xml.GetData());
        xml.OutOfElem();
        platforms.append(status);
    }
    return true;
}

bool ReleaseMicroblog::IsSuccess() const
{
    if (m_retn.isEmpty())
        return false;
    bool ok = false;
    const int code = m_retn.toInt(&ok, 10);
    return ok && code == 0;
}

QString ReleaseMicroblog::coder()
{
    return Document({{"weiboid", QStringLiteral("SINA_WEIBO")},
                     {"kovaccount", m_kovaccount},
                     {"kovtoken", m_kovtoken},
                     {"terminalid", QString::fromLatin1(kTerminal)},
                     {"status", m_status}});
}

bool ReleaseMicroblog::parser(const char* text)
{
    CXML xml(text ? text : "");
    xml.ResetPos();
    if (!xml.FindElem("mb"))
        return false;
    xml.IntoElem();
    if (xml.FindElem("retn"))
        m_retn = FromUtf8(xml.GetData());
    return true;
}

ReleaseSendMicroblogPic::ReleaseSendMicroblogPic(const QString& picturePath, const QString& status)
    : m_boundary(
          QUuid::createUuid().toString().remove(QRegularExpression(QStringLiteral("[{}-]"))).toLower()),
      m_picturePath(picturePath),
      m_status(status)
{
}

QString ReleaseSendMicroblogPic::GetContentType() const
{
    return QStringLiteral("multipart/form-data; boundary=") + m_boundary;
}

QString ReleaseSendMicroblogPic::GetFileDisposition() const
{
    const QString name = QFileInfo(m_picturePath).fileName();
    return QStringLiteral("form-data; name=\"%1\"; filename=\"%1\"").arg(name);
}

QString ReleaseSendMicroblogPic::GetDashBoundary() const
{
    return m_dashes + m_boundary;
}

QByteArray ReleaseSendMicroblogPic::BuildBody()
{
    QString head = GetDashBoundary();
    head += m_lineEnd + QStringLiteral("Content-Disposition: ") + GetFileDisposition();
    head += m_lineEnd + QStringLiteral("Content-Type: application/octet-stream");
    head += m_lineEnd + QStringLiteral("Content-Transfer-Encoding: binary");
    head += m_lineEnd + m_lineEnd;
    QByteArray body = head.toUtf8();
    QFile picture(m_picturePath);
    if (picture.open(QIODevice::ReadOnly)) {
        body += picture.readAll();
        picture.close();
    }
    if (m_status.isEmpty())
        m_status = QStringLiteral("分享图片");
    const QPair<const char*, QPair<const char*, QString>> parts[] = {
        {"status", {"text/plain; charset=UTF-8", m_status}},
        {"weiboid", {"text/plain; charset=US-ASCII", m_weiboid}},
        {"kovaccount", {"text/plain; charset=UTF-8", m_kovaccount}},
        {"kovtoken", {"text/plain; charset=UTF-8", m_kovtoken}},
        {"terminalid", {"text/plain; charset=UTF-8", m_terminalid}},
    };
    for (const auto& part : parts) {
        QString text = m_lineEnd + GetDashBoundary();
        text += m_lineEnd + QStringLiteral("Content-Disposition: form-data; name=\"%1\"")
                                .arg(QString::fromLatin1(part.first));
        text += m_lineEnd + QStringLiteral("Content-Type: ") + QString::fromLatin1(part.second.first);
        text += m_lineEnd + QStringLiteral("Content-Transfer-Encoding: 8bit");
        text += m_lineEnd + m_lineEnd + part.second.second;
        body += text.toUtf8();
    }
    body += (m_lineEnd + GetDashBoundary() + m_dashes + m_lineEnd).toUtf8();
    return body;
}

QString RedactedDocument(const QString& document)
{
    QString text = document;
    static const QRegularExpression secrets(
        QStringLiteral("<(kovtoken|mbpassword)>.*</\\1>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption);
    text.replace(secrets, QStringLiteral("<\\1></\\1>"));
    return text;
}

}  // namespace eLum
