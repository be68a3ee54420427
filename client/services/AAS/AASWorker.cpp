#include "client/services/AAS/AASWorker.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/ProxyTestInfo.h"
#include "client/services/AAS/XMLHttpTransport.h"
#include "client/services/AAS/struGetUnReadEmail.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kUserAgent[] = "Mozilla/5.0";

void Post(qint32 msgId, qint32 seqId, const QByteArray& payload, bool result)
{
    KovEventMgr::Post(new KovBaseEvent(msgId, seqId, payload, result));
}

QString JoinUrl(const QString& base, const char* path)
{
    return QStringLiteral("%1/%2").arg(base, QString::fromLatin1(path));
}

}  // namespace

AASWorker::AASWorker() : CIMEffectiveManager(kStackSize, kCapacity), m_aasUrl(UrlConfigMap::GetAASUrl()) {}

AASWorker::~AASWorker()
{
    JoinThread();
}

QString AASWorker::GetLoginUrl() const
{
    return JoinUrl(m_aasUrl, "quelor/login.do");
}

QString AASWorker::GetRefreshUrl() const
{
    return JoinUrl(m_aasUrl, "quelor/authTokenRefresh.do");
}

QString AASWorker::GetLogoutUrl() const
{
    return JoinUrl(m_aasUrl, "quelor/logout.do");
}

QString AASWorker::GetVerifyCodeUrl() const
{
    return JoinUrl(m_aasUrl, "quelor/verfycode.do");
}

int AASWorker::OnMessage(MessageItem* item)
{
    const int headerSize = GetMsgHeaderSize();
    if (!item || !item->pData || item->iLength < headerSize)
        return -1;
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    const qint32 msgId = static_cast<qint32>(header.msgId);
    const qint32 seqId = static_cast<qint32>(header.seqId);
    // The dispatch line goes to standard output; flushed, so that it is not held back behind a
    // pipe's buffer until the program ends.
    std::printf("AASWorker::OnMessage, MsgID = %d, SeqId = %d\n", msgId, seqId);
    std::fflush(stdout);
    // The body as the header counts it, never past the end of the item.
    const int available = item->iLength - headerSize;
    const int length =
        static_cast<int>(std::min<quint32>(header.bodyLength, static_cast<quint32>(available)));
    const QByteArray body(item->pData + headerSize, length);
    switch (msgId) {
        case kMsgAASLogin:
            return _On_AAS_Login(seqId, body);
        case kMsgAASRefresh:
            return _On_AAS_Refresh(seqId, body);
        case kMsgAASLogout:
            return _On_AAS_Logout(seqId, body);
        case kMsgAASVerifyCode:
            return _On_Get_Graphic_VerifyCode(seqId, body);
        case kMsgAASUnreadMail:
            return _On_Get_Email_Num(seqId, body);
        case kMsgAASProxyTest:
            return _On_Test_ProxyConnection(seqId, body);
        default:
            return 0;
    }
}

QString AASWorker::BuildAuth()
{
    return QString();
}

int AASWorker::_On_AAS_Login(qint32 seqId, const QByteArray& body)
{
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(kRequestTimeoutMs);
    QByteArray answer;
    transport.requestAAS(GetLoginUrl(), body, answer, XMLHttpTransport::kPost);
    if (answer.isEmpty()) {
        Post(kMsgAASLogin, seqId, body, false);
        return 0;
    }
    // Request and answer are joined as they stand, without escaping.
    QByteArray payload;
    payload.reserve(body.size() + answer.size() + 64);
    payload += "<AASRequest>\r\n";
    payload += body;
    payload += "</AASRequest>\r\n<AASRespones>";
    payload += answer;
    payload += "</AASRespones>";
    Post(kMsgAASLogin, seqId, payload, true);
    return 0;
}

int AASWorker::_On_AAS_Refresh(qint32 seqId, const QByteArray& body)
{
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(kRequestTimeoutMs);
    QByteArray answer;
    // The refresh goes out with GET and still carries its XML body.
    transport.requestAAS(GetRefreshUrl(), body, answer, XMLHttpTransport::kGet);
    Post(kMsgAASRefresh, seqId, answer, !answer.isEmpty());
    return 0;
}

int AASWorker::_On_AAS_Logout(qint32 seqId, const QByteArray& body)
{
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(kRequestTimeoutMs);
    QByteArray answer;
    transport.requestAAS(GetLogoutUrl(), body, answer, XMLHttpTransport::kPost);
    Post(kMsgAASLogout, seqId, answer, !answer.isEmpty());
    return 0;
}

int AASWorker::_On_Get_Graphic_VerifyCode(qint32 seqId, const QByteArray& body)
{
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(kRequestTimeoutMs);
    QByteArray picture;
    const int status = transport.request(GetVerifyCodeUrl(), body, picture, XMLHttpTransport::kPost);
    if (status == 200)
        Post(kMsgAASVerifyCode, seqId, picture, true);
    return 0;
}

int AASWorker::_On_Get_Email_Num(qint32 seqId, const QByteArray& body)
{
    struGetUnReadEmail request;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    const quint64 timeoutMs = static_cast<quint64>(request.timeOut) * 1000u;
    transport.SetTimeout(static_cast<qint32>(std::min<quint64>(timeoutMs, 0x7FFFFFFFu)));
    transport.SetRequestHeader(QStringLiteral("SOAPAction"), request.soapAction);
    const QString url = JoinUrl(UrlConfigMap::GetEmailUrl(), kMailServiceEndpoint);
    struGetUnReadEmailRes answer;
    const int result = transport.requestAAS(url, &request, &answer, XMLHttpTransport::kPost);
    if (result == 0 && answer.code == QLatin1String("0")) {
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(answer, &bytes, &length);
        Post(kMsgAASUnreadMail, seqId, QByteArray(bytes, length), true);
        delete[] bytes;
    }
    return 0;
}

int AASWorker::_On_Test_ProxyConnection(qint32 seqId, const QByteArray& body)
{
    ProxyTestInfo proxy;
    ObjectFromByteStream(body.constData(), body.size(), &proxy);
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(kRequestTimeoutMs);
    transport.SetProxy(proxy.proxyMode, proxy.server, static_cast<qint32>(proxy.port), proxy.user,
                       proxy.password);
    const int status = transport.request(UrlConfigMap::GetPortalURL(), XMLHttpTransport::kGet);
    Post(kMsgAASProxyTest, seqId, QByteArray(), status == 200);
    return 0;
}
