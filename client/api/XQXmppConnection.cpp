/*
 * Builds the register service's command documents, runs them through the host and turns failures
 * into application events. Both login forms, XQXmppConnection::Register and RegisterToChatlink,
 * pass through RunRegister: it writes the common part, asks ProxyMode for the road, lets the
 * form's own lambda add the server address, and has SendRegister run the command and decode the
 * answer. The forms differ in where the address comes from: the bound holder's lists at m_index,
 * or the server address functions. SetServerManager has to come before Register, which without a
 * holder finds no list, and NextServer moves m_index between attempts.
 */
#include "client/api/XQXmppConnection.h"

#include "client/api/ApiLog.h"
#include "client/api/DocumentText.h"
#include "client/api/RegisterCallback.h"
#include "client/api/XQServer.h"
#include "client/api/XQServerManager.h"
#include "client/api/XmppApi.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovEventMgr.h"
#include "client/db/KovSetting.h"
#include "client/db/ServerAddressMap.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <functional>
#include <string>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

enum { kCmdRegister = 101, kCmdUnregister = 102, kCmdNetCheck = 106 };
// Both are sent in the error-code element of a login event. They must stay different from 0, which
// tells RunRegister to go on with the command.
enum { kNoServer = -4, kBadProxyType = -3 };
enum { kProxyNone = 0, kProxyHttp = 1, kProxySystem = 4 };

void PostRegResult(int eventId, int code)
{
    const QByteArray text = QStringLiteral("<reg><error-code>%1</error-code></reg>").arg(code).toUtf8();
    PostEventToAPP(eventId, XMPP_REGISTER_SEQ_ID, text.constData(), text.size());
}

// The command document with the texts of "auth-token" and "pwd" blanked, for the log.
std::string BlankedForLog(const CXML& input)
{
    // Works on a copy of the text, so the document itself keeps its values. With "abc" in pwd,
    // `from` is 5 characters past the start of the opening tag, and erasing up to the closing tag
    // leaves an empty element that still shows the field was there.
    std::string text = input.GetDoc();
    for (const char* name : {"auth-token", "pwd"}) {
        const std::string open = std::string("<") + name + ">";
        const std::string close = std::string("</") + name + ">";
        const size_t start = text.find(open);
        // A missing element is normal: a direct login carries no pwd.
        if (start == std::string::npos)
            continue;
        const size_t from = start + open.size();
        const size_t end = text.find(close, from);
        if (end != std::string::npos)
            text.erase(from, end - from);
    }
    return text;
}

void LogCommand(const char* function, const char* prefix, const CXML& input, const CXML& output)
{
    mirelapi::LogDocument(function, prefix, BlankedForLog(input));
    mirelapi::LogDocument(function, prefix, output.GetDoc());
}

// The 101 document up to "max-heartbeat-count".
void BeginRegisterDocument(CXML* input, const QString& account, const QString& token)
{
    input->AddElem("reg");
    input->AddChildElem("jid", ToDocument(account + GetZorvclientXmppDomain()).c_str());
    input->AddChildElem("auth-token", ToDocument(token).c_str());
    input->AddChildElem("client-type", ToDocument(GetXmppClientType()).c_str());
    input->AddChildElem("use-tls", ToDocument(GetXmppUseTls()).c_str());
    input->AddChildElem("use-zlib", ToDocument(GetXmppUseZlib()).c_str());
    input->AddChildElem("max-heartbeat-count", ToDocument(GetXmppMaxHeartbeatCount()).c_str());
    // The CA the operator's certificates are checked against (the stream is switched to TLS
    // before the token goes out); the system's store when none is configured.
    const QString caFile = ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString());
    if (!caFile.isEmpty())
        input->AddChildElem("ca-file", ToDocument(caFile).c_str());
}

void AddServer(CXML* input, const QString& host, const QString& port)
{
    input->AddChildElem("server-ip", ToDocument(host).c_str());
    input->AddChildElem("server-port", ToDocument(port).c_str());
}

void AddProxy(CXML* input, const ProxyInfo& proxy)
{
    input->AddChildElem("proxy");
    // Makes the new proxy element the parent, so that the fields below land inside it and not
    // beside server-ip. The OutOfElem at the end undoes this and has to stay paired with it.
    input->IntoElem();
    input->AddChildElem("type", "http");
    // The texts of the proxy record are GBK bytes, so they are decoded to a QString first and only
    // then converted for the document.
    input->AddChildElem("host", ToDocument(GbkText::FromBytes(std::string(proxy.server))).c_str());
    input->AddChildElem("port", proxy.port);
    input->AddChildElem("user", ToDocument(GbkText::FromBytes(std::string(proxy.userName))).c_str());
    input->AddChildElem("pwd", ToDocument(GbkText::FromBytes(std::string(proxy.password))).c_str());
    input->OutOfElem();
}

// Whether the login goes through an HTTP proxy, and which record describes it; -3 for a type
// that is neither direct, HTTP nor the system's settings.
int ProxyMode(KovSetting* settings, ProxyInfo* proxy)
{
    // The record behind `proxy` is filled only when the answer is 1; with 0 or -3 it stays as the
    // caller made it and must not be used.
    const int type = settings->GetProxyType();
    if (type == kProxyNone)
        return 0;
    if (type == kProxyHttp) {
        settings->GetProxyInfo(*proxy);
        return 1;
    }
    if (type == kProxySystem) {
        // System settings with their proxy switched off count as a direct login, so the XMPP
        // address is used and no proxy element is written.
        if (!settings->IsIEProxyEnabled())
            return 0;
        settings->GetIEProxyServer(*proxy);
        return 1;
    }
    return kBadProxyType;
}

// Runs 101 and posts a failure of the command or of its "ret" as event 0x6001.
int SendRegister(CXML* input)
{
    CXML output;
    input->OutOfElem();
    const int result = XSExecuteCommand(XMPP_REGISTER_ID, kCmdRegister, input, &output);
    LogCommand("XQXmppConnection::Register", "RegisterToChatlink", *input, output);
    // An answer without a ret decodes as -1, so an empty output document is reported as a failed
    // login too.
    const int code = DecodeRegCxmlReturnCode(&output);
    if (result != 0 || code != 0)
        PostRegResult(XMPP_EVENT_LOGIN_RESULT, code);
    return result;
}

// The 101 road of both login forms: the document, the proxy mode, the server the caller adds (its
// stop code, 0 to go on), then either the stop as a login-result event (answering `stopResult`)
// or the command.
int RunRegister(const QString& account, const QString& token, int stopResult,
                const std::function<int(int mode, CXML* input, const ProxyInfo& proxy)>& addServer)
{
    CXML input;
    BeginRegisterDocument(&input, account, token);
    ProxyInfo proxy;
    const int mode = ProxyMode(KovSetting::GetInstance(), &proxy);
    // With an unsupported proxy type the lambda isn't called at all and -3 becomes the stop code.
    // Otherwise the lambda sees only mode 0 or 1, which is why both lambdas test for 0 and treat
    // the rest as proxy.
    const int stop = mode == kBadProxyType ? static_cast<int>(kBadProxyType) : addServer(mode, &input, proxy);
    // Nothing has been sent at this point. The caller gets its own `stopResult` (-1 from Register,
    // 1 from RegisterToChatlink), while the real reason, such as -4, is found only in the event.
    if (stop != 0) {
        PostRegResult(XMPP_EVENT_LOGIN_RESULT, stop);
        return stopResult;
    }
    return SendRegister(&input);
}

// Runs 102: 0, or the code of the failure (posted as event 0x6002); `result` gets the host's.
int SendUnregister(int* result)
{
    CXML input;
    CXML output;
    input.AddElem("reg");
    *result = XSExecuteCommand(XMPP_REGISTER_ID, kCmdUnregister, &input, &output);
    LogCommand("DeregisterToChatlink", "DeregisterToChatlink", input, output);
    // The host's result gives a provisional code, which the service's ret replaces as soon as
    // there is an answer document. A host failure with no document is thus posted as -1, and a
    // document without a ret gives -1 even when the host answered 0.
    int code = *result == 0 ? 0 : -1;
    if (!output.GetDoc().empty())
        code = DecodeRegCxmlReturnCode(&output);
    if (code != 0)
        PostRegResult(XMPP_EVENT_LOGOUT_RESULT, code);
    return code;
}

}  // namespace

XQXmppConnection* XQXmppConnection::s_instance = nullptr;

XQXmppConnection* XQXmppConnection::GetInstance()
{
    if (!s_instance)
        s_instance = new XQXmppConnection;
    return s_instance;
}

void XQXmppConnection::DestroyInstance()
{
    delete s_instance;
    // The next GetInstance makes a connection with index 0 and no holder, so SetServerManager has
    // to be called again before Register.
    s_instance = nullptr;
}

XQXmppConnection::~XQXmppConnection() = default;

void XQXmppConnection::SetServerManager(XQServerManager* holder)
{
    // The pointer is borrowed: the connection never deletes it and doesn't learn of its end. The
    // holder therefore has to live as long as this connection is used, and a new holder is
    // accepted only by a new connection.
    if (!m_holder)
        m_holder = holder;
}

int XQXmppConnection::Register(QString account, QString token)
{
    API_TRACE("XQXmppConnection::Register");
    // Capturing `this` is fine because RunRegister calls the lambda before it returns. The casts
    // of kNoServer are needed: the return type is deduced, so every return has to be an int like
    // the plain 0.
    return RunRegister(account, token, -1, [this](int mode, CXML* input, const ProxyInfo& proxy) {
        if (mode == 0) {
            XQXmppServer* list = m_holder ? m_holder->GetXmppServer() : nullptr;
            if (!list)
                return static_cast<int>(kNoServer);
            const XQServerAddress address = list->GetAddress(m_index);
            AddServer(input, address.host, address.port);
            return 0;
        }
        XQBoshServer* list = m_holder ? m_holder->GetBoshServer() : nullptr;
        const XQServerAddress address = list ? list->GetAddress(m_index) : XQServerAddress();
        // Checked before anything is added to the document. Without a list, the default address
        // only stands in so that GetAddress isn't called on null.
        if (!list || !address.IsValid())
            return static_cast<int>(kNoServer);
        AddServer(input, address.host, address.port);
        // An https address: the session's requests go over TLS (through the proxy's tunnel).
        if (address.secure)
            input->AddChildElem("server-https", "1");
        AddProxy(input, proxy);
        return 0;
    });
}

int XQXmppConnection::UnRegister()
{
    API_TRACE("XQXmppConnection::UnRegister");
    int result = 0;
    SendUnregister(&result);
    return 0;
}

bool XQXmppConnection::NextServer()
{
    KovSetting* settings = KovSetting::GetInstance();
    const int type = settings->GetProxyType();
    // Stops on the last entry and leaves the index there. With 3 addresses the index goes 0, 1, 2,
    // and the next call answers false with the index still 2. An empty list answers false at once,
    // since 0 is not below -1.
    auto advance = [this](const XQServer* list) {
        if (!list || m_index >= list->GetCount() - 1)
            return false;
        ++m_index;
        return true;
    };
    XQServer* xmpp = m_holder ? m_holder->GetXmppServer() : nullptr;
    XQServer* bosh = m_holder ? m_holder->GetBoshServer() : nullptr;
    switch (type) {
        case kProxyNone:
            return advance(xmpp);
        case kProxyHttp:
            return advance(bosh);
        case kProxySystem:
            if (settings->IsIEProxyEnabled() && advance(bosh))
                return true;
            return advance(xmpp);
        default:
            return false;
    }
}

int XQXmppConnection::MonitorNetState(QString netcheck)
{
    static const char kFn[] = "XMPP_Monitor_NetState";
    API_TRACE(kFn);
    // Kept in a named variable because both log calls below take a pointer into it.
    const QByteArray text = netcheck.toUtf8();
    API_LOG(API_LOG_INF, kFn, "XMPP_Monitor_NetState, strNetcheck;%s", text.constData());
    CXML input;
    CXML output;
    XMPPMonitorNetStateReq request;
    request.m_strNetcheck = netcheck;
    request.coder(&input);
    API_LOG(API_LOG_INF, kFn, "XMPPMonitorNetStateReq::coder, m_strNetcheck:%s", text.constData());
    const int result = XSExecuteCommand(XMPP_REGISTER_ID, kCmdNetCheck, &input, &output);
    LogCommand(kFn, "XMPP_Monitor_NetState", input, output);
    XMPPMonitorNetStateRsp answer;
    // The parser's own answer can be ignored: when it gives up early, m_iRet keeps its initial -1
    // and the test below reports the failure.
    answer.parser(&output);
    if (result != 0 || answer.m_iRet != 0) {
        API_LOG(API_LOG_ERR, kFn, "XMPP_Monitor_NetState failed!iRet:%d, rspStruct.m_iRet:%d", result,
                answer.m_iRet);
        return -1;
    }
    API_LOG(API_LOG_INF, kFn, "%s", "XMPP_Monitor_NetState success!");
    return 0;
}

bool XMPPMonitorNetStateReq::coder(CXML* document) const
{
    // For "start" this gives a reg element with one net-check child holding "start". IntoElem has
    // to come before AddElem, or net-check would be placed beside reg instead of inside it.
    document->InsertElem("reg");
    document->IntoElem();
    document->AddElem("net-check", ToDocument(m_strNetcheck).c_str());
    document->OutOfElem();
    return true;
}

bool XMPPMonitorNetStateRsp::parser(CXML* document)
{
    static const char kFn[] = "XMPPMonitorNetStateRsp::parser";
    if (!document) {
        API_LOG(API_LOG_ERR, kFn, "%s", "XMPPMonitorNetStateRsp::parser, xmlOut is NULL!");
        return false;
    }
    // Rewinds first, so that the search for reg begins at the top wherever the document's position
    // was left.
    document->ResetMainPos();
    if (!document->FindElem("reg")) {
        API_LOG(API_LOG_ERR, kFn, "%s", "XMPPMonitorNetStateRsp::parser, xmlOut does't contain reg element!");
        return false;
    }
    document->IntoElem();
    if (!document->FindElem("ret")) {
        API_LOG(API_LOG_ERR, kFn, "%s",
                "XMPPMonitorNetStateRsp::parser, xmlOut does't contain ret subElement!");
        return false;
    }
    m_iRet = FromDocument(document->GetData()).toInt(nullptr, 10);
    API_LOG(API_LOG_INF, kFn, "XMPPMonitorNetStateRsp::parser, m_iRet:%d", m_iRet);
    return true;
}

// The value -1 stands for a null document, a document without the path, and a ret that is itself
// -1; callers can't tell these apart.
int DecodeRegCxmlReturnCode(CXML* output)
{
    if (!output)
        return -1;
    output->ResetPos();
    if (!output->FindByPath("/reg/ret"))
        return -1;
    return FromDocument(output->GetData()).toInt(nullptr, 10);
}

extern "C" {

int RegisterToChatlink(QString account, QString token)
{
    API_TRACE("RegisterToChatlink");
    // Captures nothing: this form needs neither a connection object nor a holder, and NextServer
    // has no effect on the address it uses.
    return RunRegister(account, token, 1, [](int mode, CXML* input, const ProxyInfo& proxy) {
        if (mode == 0) {
            std::string host;
            std::string port;
            GetServerXmppAddr(host, port);
            AddServer(input, FromDocument(host), FromDocument(port));
            return 0;
        }
        const QString url = GbkText::FromBytes(GetServerBoshUrl());
        if (url.isEmpty())
            return static_cast<int>(kNoServer);
        const int colon = url.indexOf(QLatin1Char(':'));
        AddServer(input, colon >= 0 ? url.left(colon) : QString(),
                  colon >= 0 ? url.mid(colon + 1) : QString());
        AddProxy(input, proxy);
        return 0;
    });
}

int DeregisterToChatlink()
{
    API_TRACE("DeregisterToChatlink");
    // Receives the host's result, which is what the caller gets. A refusal in the service's ret,
    // with the host answering 0, therefore returns 0 and shows only in the logout event.
    int result = 0;
    SendUnregister(&result);
    return result;
}

int XMPP_Monitor_NetState(QString netcheck)
{
    return XQXmppConnection::MonitorNetState(netcheck);
}

}  // extern "C"
