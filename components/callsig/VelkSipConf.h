// SIP message templates of "sip_cfg.conf": per component, service and method a SIP message text
// with %name% placeholders. A component fills the placeholders, parses the text into a template
// and copies the template's parsed header fields onto a request it builds (GetSipMsg); the
// headers kept in the unparsed list (Expires, User-Agent ...) are left to SpecialSipConfig.
#pragma once

#include "platform/sipwire/qsip.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CXML;

// Exported from libcallsig.so, so that a component deriving its own configuration class shares it.
#define CALLSIG_CONF_EXPORT __attribute__((visibility("default")))

namespace CALLSIG {

// The base that does nothing (every load gives 1).
class CALLSIG_CONF_EXPORT CVlkSipConf
{
public:
    CVlkSipConf() = default;
    CVlkSipConf(const CVlkSipConf&) {}
    CVlkSipConf& operator=(const CVlkSipConf&) { return *this; }
    virtual ~CVlkSipConf() = default;
    int LoadConfigs(const char* path);
    int LoadConfigs(CXML* document);

protected:
    virtual int LoadFromXml(CXML* document);
};

// The store of one component: method name -> SIP text, service name -> its method table.
class CVelkSipConfMgr
{
public:
    using Logger = std::function<void(const std::string& line)>;
    explicit CVelkSipConfMgr(std::string component) : m_component(std::move(component)) {}

    const std::string& Component() const { return m_component; }
    // The directory of the file; "\" and "/" both end a directory, the path is joined with "/".
    void SetDirectory(const std::string& directory) { m_directory = directory; }
    // The path the file is read from.
    std::string FilePath(const Logger& log = Logger()) const;
    // Reads the file: 0, or -1 when it cannot be loaded as XML.
    int Initial(const Logger& log = Logger());
    // Reads a file's text as Initial does.
    int InitialFromText(const std::string& text);
    // The text of method for service, or empty.
    std::string GetMethod(const std::string& service, const std::string& method) const;

private:
    int Read(CXML& xml);

    std::string m_component;
    std::string m_directory;
    std::string m_service;
    std::map<std::string, std::string> m_methods;
    std::map<std::string, std::map<std::string, std::string>> m_services;
};

class CALLSIG_CONF_EXPORT CVelkSipConf
{
public:
    using Logger = CVelkSipConfMgr::Logger;

    CVelkSipConf();  // no store: every read fails
    // A store on component, read at once from "./".
    explicit CVelkSipConf(const std::string& component, Logger log = Logger());
    CVelkSipConf& operator=(const CVelkSipConf& other);
    CVelkSipConf(const CVelkSipConf&) = delete;
    virtual ~CVelkSipConf();

    virtual void SetCfgPath(const std::string& directory);
    virtual int ReadConfFromFile();
    // Hook run by the caller after GetSipMsg; empty here.
    virtual int SpecialSipConfig(qsip_message* templ, qsip_message* outgoing);

    std::string GetMethod(const std::string& service, const std::string& method) const;
    void SetTransferCell(const std::map<std::string, std::string>& cells) { m_cells = cells; }
    std::map<std::string, std::string> GetTransferCell() const { return m_cells; }
    // Expands %name% placeholders (%% is one "%") in text and parses it as the current template.
    // -1 for an empty text, a name without a value, a value holding CR, LF or NUL, or a text that
    // does not parse.
    int TransferToSip(std::string& text);
    // Copies the template's parsed header fields onto outgoing (From and To keep outgoing's tag
    // and display name). 0, or -1 without a template or message.
    int SipMessageConfig(qsip_message* outgoing);
    // Takes message as the current template.
    void SetSipMsg(qsip_message* message);
    qsip_message* CurrentTemplate() const { return m_template; }
    // GetMethod, TransferToSip, SipMessageConfig; the template, or null.
    qsip_message* GetSipMsg(const std::string& service, const std::string& method, qsip_message* outgoing);

private:
    void Log(const std::string& line) const
    {
        if (m_log)
            m_log(line);
    }

    std::unique_ptr<CVelkSipConfMgr> m_store;
    std::map<std::string, std::string> m_cells;
    std::string m_component;
    qsip_message* m_template = nullptr;
    Logger m_log;
};

}  // namespace CALLSIG
