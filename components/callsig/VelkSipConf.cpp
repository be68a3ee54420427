// Reading "sip_cfg.conf", expanding placeholders and copying a template's parsed header fields
// onto an outgoing request. What counts as parsed follows the message model (qsip.h): libosip2's
// typed fields, and the headers the model's shim types (Event, Replaces, P-Asserted-Identity,
// Accept-Contact, Supported, Require) with the access-network and identity headers.
#include "components/callsig/VelkSipConf.h"

#include "xml/CXML.h"

#include <cstring>

namespace CALLSIG {

namespace {

// The unparsed headers that the template replaces as a whole when it carries them.
const char* const kShimHeaders[] = {"Event",        "Replaces", "P-Asserted-Identity",   "Accept-Contact",
                                    "Supported",    "Require",  "P-Access-Network-Info", "Identity",
                                    "Identity-Info"};

template <typename T>
void ReplaceList(osip_list_t* dst, const osip_list_t* src, int (*clone)(const T*, T**), void (*release)(T*))
{
    if (osip_list_eol(src, 0))
        return;
    osip_list_special_free(dst, reinterpret_cast<void (*)(void*)>(release));
    osip_list_init(dst);
    for (int i = 0; !osip_list_eol(src, i); ++i) {
        T* copy = nullptr;
        if (clone(static_cast<const T*>(osip_list_get(src, i)), &copy) == OSIP_SUCCESS)
            osip_list_add(dst, copy, -1);
    }
}

// From or To: the template's header, with the outgoing header's tag and display name.
void ReplaceParty(osip_from_t** dst, const osip_from_t* src)
{
    if (!src)
        return;
    osip_from_t* copy = nullptr;
    if (osip_from_clone(src, &copy) != OSIP_SUCCESS)
        return;
    if (*dst) {
        const char* tag = qsip_from_get_tag(*dst);
        if (tag && !qsip_from_get_tag(copy))
            qsip_generic_param_add(&copy->gen_params, "tag", tag);
        if ((*dst)->displayname)
            qsip_from_set_displayname(copy, (*dst)->displayname);
        osip_from_free(*dst);
    }
    *dst = copy;
}

void ReplaceUnparsed(qsip_message* dst, const qsip_message* src, const char* name)
{
    qsip_header* h = nullptr;
    if (qsip_message_header_get_byname(src, name, 0, &h) < 0)
        return;
    for (int i = 0; !osip_list_eol(&dst->headers, i);) {
        auto* d = static_cast<osip_header_t*>(osip_list_get(&dst->headers, i));
        if (d && d->hname && osip_strcasecmp(d->hname, name) == 0) {
            osip_list_remove(&dst->headers, i);
            osip_header_free(d);
        } else {
            ++i;
        }
    }
    for (int pos = 0; (pos = qsip_message_header_get_byname(src, name, pos, &h)) >= 0; ++pos) {
        qsip_header* copy = nullptr;
        if (qsip_header_clone(h, &copy) == 0)
            osip_list_add(&dst->headers, copy, -1);
    }
}

}  // namespace

int CVlkSipConf::LoadConfigs(const char*)
{
    return 1;
}

int CVlkSipConf::LoadConfigs(CXML* document)
{
    return LoadFromXml(document);
}

int CVlkSipConf::LoadFromXml(CXML*)
{
    return 1;
}

std::string CVelkSipConfMgr::FilePath(const Logger& log) const
{
    std::string directory = m_directory;
    if (directory.empty()) {
        directory = "./";
    } else {
        if (log)
            log("m_strCfgPath is " + directory + "\n");
        for (char& c : directory)
            if (c == '\\')
                c = '/';
        if (directory.back() != '/')
            directory += '/';
        if (log)
            log("strPath is " + directory + "\n");
    }
    return directory + "sip_cfg.conf";
}

int CVelkSipConfMgr::Initial(const Logger& log)
{
    std::string path = FilePath(log);
    if (log)
        log("the cfg file path is " + path + "\n");
    CXML xml;
    if (!xml.Load(path.c_str())) {
        if (log)
            log("Load the cfg file Failed!\n");
        return -1;
    }
    return Read(xml);
}

int CVelkSipConfMgr::InitialFromText(const std::string& text)
{
    CXML xml;
    if (!xml.SetDoc(text.c_str()))
        return -1;
    return Read(xml);
}

int CVelkSipConfMgr::Read(CXML& xml)
{
    xml.ResetPos();
    if (!xml.FindElem("VelkCfg"))
        return 0;
    xml.IntoElem();
    while (xml.FindElem("SipCfg")) {
        std::string component = xml.GetAttrib("Component");
        std::string service = xml.GetAttrib("Service");
        if (component.empty() || component != m_component || service.empty())
            continue;
        m_service = service;
        xml.IntoElem();
        if (xml.FindElem("Method")) {
            std::string method = xml.GetData();
            if (xml.FindElem("Value")) {
                std::string value = xml.GetData();
                if (!value.empty())
                    m_methods[method] = value;
            }
        }
        m_services[service] = m_methods;
        xml.OutOfElem();
    }
    return 0;
}

std::string CVelkSipConfMgr::GetMethod(const std::string& service, const std::string& method) const
{
    auto s = m_services.find(service);
    if (s == m_services.end())
        return std::string();
    auto m = s->second.find(method);
    return m == s->second.end() ? std::string() : m->second;
}

CVelkSipConf::CVelkSipConf() = default;

CVelkSipConf::CVelkSipConf(const std::string& component, Logger log)
    : m_store(std::make_unique<CVelkSipConfMgr>(component)), m_component(component), m_log(std::move(log))
{
    m_store->Initial(m_log);
}

CVelkSipConf& CVelkSipConf::operator=(const CVelkSipConf& other)
{
    if (this == &other)
        return *this;
    m_store = std::make_unique<CVelkSipConfMgr>(other.m_component);
    m_component = other.m_component;
    m_cells = other.m_cells;
    m_log = other.m_log;
    SetSipMsg(nullptr);
    return *this;
}

CVelkSipConf::~CVelkSipConf()
{
    qsip_message_free(m_template);
}

void CVelkSipConf::SetCfgPath(const std::string& directory)
{
    if (m_store)
        m_store->SetDirectory(directory);
}

int CVelkSipConf::ReadConfFromFile()
{
    if (!m_store) {
        Log("Read sip_cfg failed.\n");
        return -1;
    }
    return m_store->Initial(m_log);
}

int CVelkSipConf::SpecialSipConfig(qsip_message*, qsip_message*)
{
    return 0;
}

std::string CVelkSipConf::GetMethod(const std::string& service, const std::string& method) const
{
    return m_store ? m_store->GetMethod(service, method) : std::string();
}

int CVelkSipConf::TransferToSip(std::string& text)
{
    if (text.empty()) {
        Log("strSipMsg is empty");
        return -1;
    }
    size_t pos = 0;
    while ((pos = text.find('%', pos)) != std::string::npos) {
        if (pos + 1 >= text.size())
            break;
        if (text[pos + 1] == '%') {
            text.erase(pos, 1);
            pos += 1;
            continue;
        }
        size_t close = text.find('%', pos + 1);
        if (close == std::string::npos)
            break;
        std::string name = text.substr(pos + 1, close - pos - 1);
        auto cell = m_cells.find(name);
        if (cell == m_cells.end() || cell->second.empty())
            return -1;
        // A value is pasted into SIP text: a line break in it would add headers of its own.
        if (qsip_text_breaks_header(cell->second.data(), cell->second.size()))
            return -1;
        text.replace(pos, close - pos + 1, cell->second);
        pos += cell->second.size();
    }
    qsip_message* m = nullptr;
    if (qsip_message_init(&m) != 0) {
        Log("qsip_message_init fail");
        return -1;
    }
    if (qsip_message_parse(m, text.data(), text.size()) != 0) {
        Log("qsip_message_parse failed\n" + text);
        qsip_message_free(m);
        return -1;
    }
    SetSipMsg(m);
    return 0;
}

int CVelkSipConf::SipMessageConfig(qsip_message* out)
{
    const qsip_message* t = m_template;
    if (!out || !t) {
        Log("KD_NULL == pDstSipMsg || KD_NULL == m_pCfgSipMsgs");
        return -1;
    }
    if (t->req_uri && MSG_IS_REQUEST(out)) {
        qsip_uri* uri = nullptr;
        if (qsip_uri_clone(t->req_uri, &uri) == 0) {
            qsip_uri_free(out->req_uri);
            out->req_uri = uri;
        }
    }
    ReplaceParty(&out->from, t->from);
    ReplaceParty(&out->to, t->to);
    if (t->content_type) {
        osip_content_type_t* type = nullptr;
        if (osip_content_type_clone(t->content_type, &type) == OSIP_SUCCESS) {
            osip_content_type_free(out->content_type);
            out->content_type = type;
        }
    }
    ReplaceList(&out->contacts, &t->contacts, &osip_contact_clone, &osip_contact_free);
    ReplaceList(&out->accepts, &t->accepts, &osip_content_type_clone, &osip_content_type_free);
    ReplaceList(&out->accept_encodings, &t->accept_encodings, &osip_accept_encoding_clone,
                &osip_accept_encoding_free);
    ReplaceList(&out->accept_languages, &t->accept_languages, &osip_accept_encoding_clone,
                &osip_accept_encoding_free);
    ReplaceList(&out->alert_infos, &t->alert_infos, &osip_call_info_clone, &osip_call_info_free);
    ReplaceList(&out->call_infos, &t->call_infos, &osip_call_info_clone, &osip_call_info_free);
    ReplaceList(&out->error_infos, &t->error_infos, &osip_call_info_clone, &osip_call_info_free);
    ReplaceList(&out->authorizations, &t->authorizations, &osip_authorization_clone,
                &osip_authorization_free);
    ReplaceList(&out->proxy_authorizations, &t->proxy_authorizations, &osip_authorization_clone,
                &osip_authorization_free);
    ReplaceList(&out->www_authenticates, &t->www_authenticates, &osip_www_authenticate_clone,
                &osip_www_authenticate_free);
    ReplaceList(&out->proxy_authenticates, &t->proxy_authenticates, &osip_www_authenticate_clone,
                &osip_www_authenticate_free);
    ReplaceList(&out->authentication_infos, &t->authentication_infos, &osip_authentication_info_clone,
                &osip_authentication_info_free);
    ReplaceList(&out->proxy_authentication_infos, &t->proxy_authentication_infos,
                &osip_authentication_info_clone, &osip_authentication_info_free);
    ReplaceList(&out->allows, &t->allows, &osip_content_length_clone, &osip_content_length_free);
    ReplaceList(&out->content_encodings, &t->content_encodings, &osip_content_length_clone,
                &osip_content_length_free);
    for (const char* name : kShimHeaders)
        ReplaceUnparsed(out, t, name);
    out->message_property = 2;
    return 0;
}

void CVelkSipConf::SetSipMsg(qsip_message* message)
{
    if (message == m_template)
        return;
    qsip_message_free(m_template);
    m_template = message;
}

qsip_message* CVelkSipConf::GetSipMsg(const std::string& service, const std::string& method,
                                      qsip_message* outgoing)
{
    std::string text = GetMethod(service, method);
    if (TransferToSip(text) != 0) {
        Log("CVelkSipConf::TransferToSip fail");
        return nullptr;
    }
    if (SipMessageConfig(outgoing) != 0) {
        Log("CVelkSipConf::SipMessageConfig fail");
        return nullptr;
    }
    return m_template;
}

}  // namespace CALLSIG
