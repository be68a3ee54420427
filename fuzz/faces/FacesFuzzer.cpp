// Fuzz target of the picture names made from server data: the bytes are an application list
// answer and, whole, a picture address. Every icon name that the naming rules accept must be one
// plain file name with a known picture extension, so no answer can point a download elsewhere.
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/FaceManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckName(const QString& key, const QString& address)
{
    const QString extension = CFaceManager::ExtensionFromAddress(address);
    if (extension != QLatin1String("png") && extension != QLatin1String("jpg") &&
        extension != QLatin1String("jpeg") && extension != QLatin1String("gif") &&
        extension != QLatin1String("bmp"))
        std::abort();
    if (!CFaceManager::IsSafeFaceKey(key))
        return;
    const QString name = key + QLatin1Char('.') + extension;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)) || name == QLatin1String(".."))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QString whole = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    CheckName(whole, whole);
    Msg_CAB2APP_AppInfo answer;
    answer.parser(text.c_str());
    for (const AppInfo& app : answer.AppInfos)
        CheckName(app.appID, app.IconURL);
    return 0;
}
