#include "client/core/rcs/RcsIni.h"

#include "platform/win/CodePage.h"
#include "platform/win/PrivateProfile.h"

namespace Rcs {

namespace {

constexpr size_t kValueMax = 259;

std::string N(const std::wstring& text)
{
    return win::WideToMultiByte(text);
}

}  // namespace

std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    return win::ProfileGetString(file, section, key, defaultValue, kValueMax);
}

std::wstring IniReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue)
{
    std::string value;
    std::wstring wide =
        win::ProfileLookup(N(file), N(section), N(key), &value) ? win::MultiByteToWide(value) : defaultValue;
    if (wide.size() > kValueMax)
        wide.resize(kValueMax);
    return wide;
}

int32_t IniReadInt(const std::string& file, const std::string& section, const std::string& key,
                   int32_t defaultValue)
{
    return win::ProfileGetInt(file, section, key, defaultValue);
}

int32_t IniReadInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                   int32_t defaultValue)
{
    return win::ProfileGetInt(N(file), N(section), N(key), defaultValue);
}

bool IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& text)
{
    return win::ProfileWriteString(file, section, key, text);
}

bool IniWriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& text)
{
    return win::ProfileWriteString(N(file), N(section), N(key), N(text));
}

}  // namespace Rcs
