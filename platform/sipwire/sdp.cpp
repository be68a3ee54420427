// The SDP list reader, and the stack's front of sdp_message_parse.
//
// libosip2's SDP parser can read a byte or two past the terminating NUL of its text when a line
// ends in a bare LF at the very end. sdp_message_parse is therefore defined here too (this
// library comes before libosip2's parser in every lookup, as its dependency): it hands
// libosip2's parser a copy of the text followed by spare NUL bytes, so such a read stays inside
// the copy. Everything else is libosip2's.
#include "platform/sipwire/sdp.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace {

using ParseFn = int (*)(sdp_message_t*, const char*);

ParseFn RealParse()
{
    static ParseFn real = reinterpret_cast<ParseFn>(dlsym(RTLD_NEXT, "sdp_message_parse"));
    return real;
}

}  // namespace

extern "C" int sdp_message_parse(sdp_message_t* sdp, const char* buf)
{
    ParseFn real = RealParse();
    if (!sdp || !buf || !real)
        return -1;
    size_t length = std::strlen(buf);
    std::vector<char> copy(length + 16, '\0');
    std::memcpy(copy.data(), buf, length);
    return real(sdp, copy.data());
}

void* sdp_list_get(const osip_list_t* list, int pos)
{
    return list && pos >= 0 ? osip_list_get(list, pos) : nullptr;
}
