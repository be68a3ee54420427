// Fuzz target of the portal answer parsers: the same bytes go through the group tree parsers and
// the account answer parsers, and each filled record is turned into its byte-stream form and read
// back (what a parser let through must survive the hand-over to the GUI thread). The bytes are also
// read as the byte stream of one result record (chosen by the input's length), since the event
// payloads are bytes as well; one record per input keeps the target fast, as a hostile text length
// makes the stream reader allocate a block before it finds the bytes missing.
#include "client/core/MsgHeader.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/PortalAccountDocuments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

template <typename T>
void FromStream(const std::string& text)
{
    T record;
    ObjectFromByteStream(text.data(), static_cast<int>(text.size()), &record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Exercise<struGetGroupRootTreeRes>(text);
    Exercise<struGetTreeItemInfoRes>(text);
    Exercise<struGetAllGroupTreeRes>(text);
    Exercise<struGetGroupTreeMemberRes>(text);
    Exercise<struJoinGroupTreeRes>(text);
    Exercise<struSendGroupTreeNoticeRes>(text);
    Exercise<Res_Invite_User>(text);
    Exercise<Modify_PWD_RES>(text);
    Exercise<struReturn>(text);
    Exercise<Res_Query_RNSMS_Section>(text);

    switch (size % 10) {
        case 0:
            FromStream<struGetGroupRootTreeRes>(text);
            break;
        case 1:
            FromStream<struGetTreeItemInfoRes>(text);
            break;
        case 2:
            FromStream<struGetAllGroupTreeRes>(text);
            break;
        case 3:
            FromStream<struGetGroupTreeMemberRes>(text);
            break;
        case 4:
            FromStream<struJoinGroupTreeRes>(text);
            break;
        case 5:
            FromStream<Res_Invite_User>(text);
            break;
        case 6:
            FromStream<Modify_PWD_RES>(text);
            break;
        case 7:
            FromStream<struReturn>(text);
            break;
        case 8:
            FromStream<Res_Query_RNSMS_Section>(text);
            break;
        default:
            FromStream<struSendGroupTreeNoticeRes>(text);
            break;
    }

    // Every member the member parser keeps is stored under its own id.
    struGetGroupTreeMemberRes members;
    members.parser(text.c_str());
    for (auto it = members.members.constBegin(); it != members.members.constEnd(); ++it)
        if (it.key() != it.value().gpmemid)
            std::abort();
    return 0;
}
