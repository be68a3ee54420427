#include "components/eventwatch/SubcribeCfg.h"

#include "components/eventwatch/EventwatchLog.h"

#include <cstring>
#include <memory>
#include <new>

namespace EVENTWATCH {

namespace {

std::string UriText(const qsip_uri* uri)
{
    char* text = nullptr;
    if (!uri || qsip_uri_to_str(uri, &text) != 0 || !text)
        return std::string();
    std::string result(text);
    qsip_free(text);
    return result;
}

}  // namespace

CSubCfgItem::CSubCfgItem(qsip_message* message)
{
    if (!message || qsip_message_get_status_code(message) != 0)
        return;
    const qsip_from* from = qsip_message_get_from(message);
    const qsip_to* to = qsip_message_get_to(message);
    const std::string request = UriText(qsip_message_get_uri(message));
    const std::string local = from ? UriText(from->url) : std::string();
    const std::string remote = to ? UriText(to->url) : std::string();
    if (request.empty() || local.empty() || remote.empty())
        return;
    cells["local-uri"] = local;
    cells["remote-uri"] = remote;
    cells["request-uri"] = request;
}

CSubSipCfg::CSubSipCfg()
    : CVelkSipConf("EVENTWATCH", [](const std::string& line) { EW_LOG(3, "%s", line.c_str()); })
{
}

int CSubSipCfg::ConfigureSipMessage(const std::string& service, const std::string& method,
                                    qsip_message* message)
{
    std::unique_ptr<CSubCfgItem> item(new (std::nothrow) CSubCfgItem(message));
    if (!item) {
        EW_LOG(0, "zavNew failed ");
        return -1;
    }
    SetTransferCell(item->cells);
    item->templ = GetSipMsg(service, method, message);
    SpecialSipConfig(item->templ, message);
    return 0;
}

int CSubSipCfg::SpecialSipConfig(qsip_message* templ, qsip_message* message)
{
    if (!templ || !message)
        return 0;
    int insertAt = 0;
    for (int i = 0; !qsip_list_eol(&templ->headers, i); ++i) {
        const auto* header = static_cast<const qsip_header*>(qsip_list_get(&templ->headers, i));
        if (!header || !header->hname)
            continue;
        qsip_header* found = nullptr;
        const int position = qsip_message_header_get_byname(message, header->hname, insertAt, &found);
        if (position >= 0 && found) {
            if (std::strcmp(header->hname, "expires") == 0 && found->hvalue &&
                std::strcmp(found->hvalue, "0") == 0)
                continue;
            qsip_list_remove(&message->headers, position);
            qsip_header_free(found);
        }
        qsip_header* copy = nullptr;
        if (qsip_header_clone(header, &copy) != 0 || !copy)
            continue;
        qsip_list_add(&message->headers, copy, insertAt);
        ++insertAt;
    }
    return 0;
}

}  // namespace EVENTWATCH
