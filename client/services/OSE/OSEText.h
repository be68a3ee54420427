// The texts the feed-and-settings documents hold: the XML class gives UTF-8 bytes.
#pragma once

#include <QtCore/QString>

#include <string>

inline QString OseFromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}
