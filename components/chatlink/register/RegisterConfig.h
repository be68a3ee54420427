// Parameters of the register command (101) and of the network-check command (106), with their
// parsers and the service's parser factory.
//
// Register document: <reg> with jid, server-ip, server-port, auth-token and client-type (required,
// non-empty), and optionally use-tls, server-https (the HTTP-bound server speaks HTTPS), use-zlib,
// max-heartbeat-count, session-id, timeout, ack and <proxy> (type required; host, port, user, pwd).
// Network-check document: <reg> with net-check ("start" or "stop") and optionally interval.
#pragma once

#include "components/CXMLObj.h"

#include <string>

class CXML;

namespace REGISTER {

class CRegisterConfig
{
public:
    virtual ~CRegisterConfig() = default;
    // -1 for a missing document, else 0; writes nothing.
    virtual int Parse(CXML* input) { return input ? 0 : -1; }
    virtual void Result(CXML*) {}

    std::string m_jid;
    std::string m_serverAddress;
    int m_serverPort = 0;
    std::string m_authToken;
    std::string m_clientType;
    int m_useTls = 0;
    int m_serverHttps = 0;  // the server of an HTTP-bound login speaks HTTPS
    int m_useZlib = 0;
    int m_heartbeatLimit = 10;  // missed pongs
    int m_loginTimeout = 20;    // seconds
    int m_ackTimeout = -1;
    std::string m_sessionId;
    std::string m_caFile;  // the CA file TLS peers are checked against; empty: the system's store
    std::string m_proxyType;
    std::string m_proxyHost;
    int m_proxyPort = 0;
    std::string m_proxyUser;
    std::string m_proxyPassword;
    bool m_httpProxy = false;
    int m_result = 0;
};

class CXMLRegisterConfig : public CRegisterConfig, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without reg, with a required element missing or empty, or a proxy
    // without type; else 0. The code is kept in m_result.
    int Parse(CXML* input) override;
    // <reg><ret>code</ret></reg>
    void Result(CXML* output) override;

private:
    int ParseFields();
};

class CNetStateParam
{
public:
    virtual ~CNetStateParam() = default;
    virtual int Parse(CXML* input) { return input ? 0 : -1; }
    virtual void Result(CXML*) {}

    std::string m_check;  // "start" or "stop"
    int m_interval = 1;
    int m_result = 0;
};

class CXMLNetStateParam : public CNetStateParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 when net-check is missing, empty or another word; 0 otherwise
    // (also for a document without reg, which then changes nothing).
    int Parse(CXML* input) override;
    void Result(CXML* output) override;
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLRegisterConfig* CreateCRegisterConfig() = 0;
    virtual CXMLNetStateParam* CreateCNetStateParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLRegisterConfig* CreateCRegisterConfig() override { return new CXMLRegisterConfig; }
    CXMLNetStateParam* CreateCNetStateParam() override { return new CXMLNetStateParam; }
};

}  // namespace REGISTER
