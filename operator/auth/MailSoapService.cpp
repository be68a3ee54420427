#include "operator/auth/MailSoapService.h"

#include "operator/common/BodyDocument.h"

namespace mirelpeers {

const char MailSoapService::kNamespace[] = "http://mail.mirel.invalid/";

QByteArray MailSoapService::Envelope(const QString& code, const QString& description,
                                     const QString& parameter)
{
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
        "<CheckUserUnreadMailNumResponse xmlns=\"" +
        QByteArray(kNamespace) +
        "\"><CheckUserUnreadMailNumResult>"
        "<Result><Code>" +
        code.toHtmlEscaped().toUtf8() + "</Code><Description>" + description.toHtmlEscaped().toUtf8() +
        "</Description></Result><Parameters>";
    if (!parameter.isNull())
        out += "<Parameter>" + parameter.toHtmlEscaped().toUtf8() + "</Parameter>";
    out +=
        "</Parameters></CheckUserUnreadMailNumResult></CheckUserUnreadMailNumResponse></soapenv:Body></"
        "soapenv:Envelope>";
    return out;
}

HttpPeerAnswer MailSoapService::Handle(const HttpPeerRequest& request) const
{
    HttpPeerAnswer answer;
    if (!request.path.endsWith("/NorvaneZorvContactsAPI.asmx")) {
        answer.status = 404;
        answer.body = "not found";
        return answer;
    }
    const QByteArray action = QByteArray(kNamespace) + "CheckUserUnreadMailNum";
    if (request.method != "POST" || request.headers.value("soapaction") != action) {
        answer.status = 500;
        answer.body = Envelope(QStringLiteral("2"), QStringLiteral("unknown operation"), QString());
        return answer;
    }
    // zorvId and token of the operation element, whatever the envelope's prefixes.
    QString zorvId;
    QString token;
    const XmlBody body(request.body);
    bool ok = body.Ok();
    for (int i = 0; ok && i < body.Count(); ++i) {
        const XmlBody::Element& element = body.At(i);
        if (element.localName != QLatin1String("zorvId") && element.localName != QLatin1String("token"))
            continue;
        // Each is a text: one with elements inside is no such field.
        ok = element.firstChild < 0;
        (element.localName == QLatin1String("zorvId") ? zorvId : token) = element.text;
    }
    AuthAccount account;
    if (!ok || !m_auth || !m_auth->IsTokenValid(zorvId, token) || !m_auth->FindAccount(zorvId, &account)) {
        answer.body = Envelope(QStringLiteral("1"), QStringLiteral("token invalid"), QString());
        return answer;
    }
    answer.body =
        Envelope(QStringLiteral("0"), QStringLiteral("success"), QString::number(account.unreadMails));
    return answer;
}

}  // namespace mirelpeers
