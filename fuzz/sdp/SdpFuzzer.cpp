// Fuzz target of the SDP parser: outside bytes (made a text) are parsed and, when they parse, the
// media list is walked with every attribute and connection of each media, and printed back.
#include "platform/sipwire/sdp.h"

#include <osipparser2/osip_port.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != 0)
        return 0;
    if (sdp_message_parse(sdp, text.c_str()) == 0) {
        size_t total = 0;
        for (int i = 0; auto* media = static_cast<sdp_media_t*>(sdp_list_get(&sdp->m_medias, i)); ++i) {
            total += media->m_media ? std::string(media->m_media).size() : 0;
            total += media->m_port ? std::string(media->m_port).size() : 0;
            for (int j = 0; auto* a = static_cast<sdp_attribute_t*>(sdp_list_get(&media->a_attributes, j));
                 ++j) {
                total += a->a_att_field ? std::string(a->a_att_field).size() : 0;
                total += a->a_att_value ? std::string(a->a_att_value).size() : 0;
            }
            for (int j = 0; auto* c = static_cast<sdp_connection_t*>(sdp_list_get(&media->c_connections, j));
                 ++j)
                total += c->c_addr ? std::string(c->c_addr).size() : 0;
            for (int j = 0; auto* f = static_cast<char*>(sdp_list_get(&media->m_payloads, j)); ++j)
                total += std::string(f).size();
        }
        char* printed = nullptr;
        if (sdp_message_to_str(sdp, &printed) == 0)
            osip_free(printed);
        (void)total;
    }
    sdp_message_free(sdp);
    return 0;
}
