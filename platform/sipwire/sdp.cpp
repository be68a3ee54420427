// The SDP list reader.
#include "platform/sipwire/sdp.h"

void* sdp_list_get(const osip_list_t* list, int pos)
{
    return list && pos >= 0 ? osip_list_get(list, pos) : nullptr;
}
