// The text rules shared by the broadcast composers and the microblog share: counting a text in
// broadcast units (its 8-bit bytes / 2, rounded up), cutting a text to a number of units, and
// cutting an 8-bit text into numbered pieces that each fit a byte limit.
//
// The 8-bit encoding is GB18030: every character of GBK has its GBK bytes there, and characters
// GBK lacks (emoji, rare ideographs) get four bytes instead of becoming "?", so a shared text
// loses nothing on its way to 8-bit and back. No cut ever falls inside a character or inside an
// emotion code ("[name]" known to the emotion table), and splitting drops no byte.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace FeedText {

// The composer's limit in units.
constexpr int kMaxUnits = 350;
// The byte limit of one microblog piece.
constexpr int kSinaPieceBytes = 280;

// Decides whether a bracketed text such as "[smile]" is an emotion code; the default asks the
// emotion table (GUI thread).
using EmotionCodeTest = std::function<bool(const QString&)>;

// text in the 8-bit encoding, and back.
QByteArray ToLocal8(const QString& text);
QString FromLocal8(const QByteArray& bytes);

// Units of a text: its 8-bit bytes / 2, rounded up.
int CountUnits(const QString& text);

// The longest start of text that counts at most maxUnits units and ends neither inside a
// character (a surrogate pair stays whole) nor inside an emotion code; text itself when it fits.
QString CutToUnits(const QString& text, int maxUnits = kMaxUnits, const EmotionCodeTest& isCode = {});

// Cuts the 8-bit text into pieces of at most limit bytes; returns their number. An empty text
// gives none, a text of at most limit bytes gives itself. A longer text gives pieces that begin
// with "(k/n)", k counting from 1 and n the number of pieces; taking each piece's prefix away
// and joining them gives the text again. The cut goes back to the start of a character split by
// the limit, and to the "[" of an emotion code that would cross it.
int splitForSina(const QByteArray& text, int limit, QList<QByteArray>& pieces,
                 const EmotionCodeTest& isCode = {});

// Length in bytes of the 8-bit character that starts at bytes[at] (1, 2 or 4; 1 for a stray
// byte), never past the end.
int CharLength(const QByteArray& bytes, int at);

}  // namespace FeedText
