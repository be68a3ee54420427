// The automatic name of a new chat bar and the byte cut it needs. Names are measured in bytes of
// the program's 8-bit code page (GbkText: one byte per ASCII character, two per Chinese
// character), and a cut never leaves half a character behind.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <string>

namespace KOVXU {

// The longest automatic chat-bar name, in bytes.
constexpr std::size_t kTempGroupNameBytes = 20;

// Cuts the code-page bytes `bytes` to at most `maxBytes`, at the last character boundary at or
// before that length (a double-byte character or a four-byte sequence is kept whole or dropped).
// A shorter string stays as it is.
void SplitTempGroupName(std::string& bytes, std::size_t maxBytes);

// The name a chat bar gets when its creator typed none: "聊吧:", the creator's display name,
// then each member's nickname after a full-width comma, in the order given, as long as the whole
// fits into kTempGroupNameBytes; the first part that does not fit is cut at a character boundary
// and ends the name.
QString MakeTempGroupName(const QString& ownName, const QStringList& memberNicks);

}  // namespace KOVXU
