#include "components/callsig/XMLParserImpl.h"

#include "xml/CXML.h"

namespace CALLSIG {

bool CXMLCSipStackLogSwitch::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return false;
    document->ResetPos();
    if (!FindField("log", true))
        return false;
    document->IntoElem();
    int on = 0;
    GetBoolField(on, "log-switch", true, true);
    m_switch = on != 0;
    if (!m_switch)
        return true;
    std::string path;
    if (GetStringAttrib(path, "path", true)) {
        if (path.back() != '/')
            path += '/';
        m_directory = path;
        m_path = path + "callsig.log";
    }
    int value = 0;
    if (GetIntAttrib(value, "max-size", true) && value > 0)
        m_maxSizeMiB = value;
    if (GetIntAttrib(value, "file-count", true) && value > 0)
        m_fileCount = value;
    if (GetIntAttrib(value, "level", true) && value >= 0)
        m_level = value;
    if (GetIntAttrib(value, "pause", true) && (value == 0 || value == 1))
        m_pause = value;
    return true;
}

bool CXMLCSipStackConfig::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return false;
    document->ResetPos();
    if (!FindField("system-settings", true))
        return true;
    document->IntoElem();
    auto text = [this](std::string& field, const char* name) {
        field.clear();
        GetStringField(field, name, true, true);
    };
    auto number = [this](const char* name) {
        int value = 0;
        if (!GetIntField(value, name, true, true))
            value = 0;
        return value;
    };
    text(m_localIp, "local-ip");
    int on = 0;
    GetBoolField(on, "log-on", true, true);
    m_logOn = on != 0;
    m_localSipPort = static_cast<uint16_t>(number("local-sip-port"));
    m_ipv6ScopeId = static_cast<int16_t>(number("ipv6-scope-id"));
    text(m_protocol, "protocol");
    text(m_proxyIp, "proxy-ip");
    m_proxyPort = static_cast<uint16_t>(number("proxy-port"));
    text(m_destIp, "dest-ip");
    m_destPort = static_cast<uint16_t>(number("dest-port"));
    m_localType = static_cast<int16_t>(number("local-type"));
    text(m_userUri, "user-uri");
    text(m_impi, "impi");
    text(m_password, "password");
    text(m_proxyDomain, "proxy-domain");
    text(m_akaK, "aka-k");
    text(m_akaOpc, "aka-opc");
    text(m_authMode, "auth-mode");
    m_useAuth = static_cast<int16_t>(number("use-auth"));
    m_netSocketType = number("net-socket-type");
    int qos = 0;
    if (GetIntField(qos, "qos", true, true)) {
        const uint16_t stored = static_cast<uint16_t>(qos);
        m_qos = stored > 63 ? 46 : stored;
    }
    return true;
}

}  // namespace CALLSIG
