// Fuzz target of the address-book answer parsers: the same bytes go through every result record's
// parser, then each filled record is turned into its byte-stream form and read back, so a value
// that a parser let through must also survive the hand-over to the GUI thread. The bytes are also a
// picture address from server data: one the worker accepts must stay on the configured server.
#include "client/core/MsgHeader.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/CABUrlRules.h"

#include <QtCore/QUrl>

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
    const QString unicode = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    CAB_GetFaceResult face;
    face.FromXml(unicode);

    static const QString kBase = QStringLiteral("https://cab.example:3040");
    QString joined;
    if (CABUrlRules::JoinServerPath(kBase, unicode, &joined)) {
        const QUrl url(joined);
        if (url.host() != QLatin1String("cab.example") || url.port() != 3040 ||
            url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
            __builtin_trap();
    }
    const QString encoded = CABUrlRules::Encoded(unicode);
    for (const QChar c : encoded)
        if (c == QLatin1Char('&') || c == QLatin1Char('/') || c == QLatin1Char('?') ||
            c == QLatin1Char('#') || c == QLatin1Char('='))
            __builtin_trap();
    return 0;
}
