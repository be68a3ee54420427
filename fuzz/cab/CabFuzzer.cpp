// Fuzz target of the address-book answer parsers: the same bytes go through every result record's
// parser, then each filled record is turned into its byte-stream form and read back, so a value
// that a parser let through must also survive the hand-over to the GUI thread.
#include "client/core/MsgHeader.h"
#include "client/services/CAB/CABResults.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <typename T>
void Exercise(const std::string& text)
{
    T record;
    record.parser(text.c_str());
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(record, &bytes, &length);
    T back;
    ObjectFromByteStream(bytes, length, &back);
    delete[] bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Exercise<Msg_CAB2APP_GetContactLists>(text);
    Exercise<Msg_CAB2APP_GetFriendDetails>(text);
    Exercise<struFriendDetiailInfoSet>(text);
    Exercise<Msg_CAB2APP_SearchUsers>(text);
    Exercise<Msg_CAB2APP_GetAddrBook>(text);
    Exercise<Msg_CAB2APP_GetAddrBookUserID>(text);
    Exercise<Msg_CAB2APP_GetSuggest>(text);
    Exercise<Msg_CAB2APP_UpdateSelfInfoRst>(text);
    Exercise<Msg_CAB2APP_GetSelfInfoRst>(text);
    Exercise<Msg_CAB2APP_CreateContaceListRst>(text);
    Exercise<Msg_CAB2APP_UpdateContaceListRst>(text);
    Exercise<Msg_CAB2APP_DeleteContaceListRst>(text);
    Exercise<Msg_CAB2APP_Move2ContaceListRst>(text);
    Exercise<Msg_CAB2APP_EditFriendInfo>(text);
    Exercise<CABGetFriendRemarkInfo>(text);
    Exercise<Msg_CAB2APP_AppInfo>(text);
    Exercise<CABAppResult>(text);
    CAB_GetFaceResult face;
    face.FromXml(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    return 0;
}
