// Fuzz target of the broadcast text rules: an arbitrary text (read as UTF-8) is counted, cut to a
// number of units and split for the microblog, and arbitrary 8-bit bytes are split as they are.
// Aborts when a cut counts more units than allowed or ends inside a character or an emotion code,
// when a piece is over the limit, misnumbered or ends inside a character or a code, or when the
// pieces without their prefixes are not the text again.
#include "client/UI/Feed/FeedText.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QStringList& Codes()
{
    static const QStringList codes{QStringLiteral("[smile]"), QStringLiteral("[cry]"),
                                   QStringLiteral("[微笑]")};
    return codes;
}

bool IsCode(const QString& text)
{
    return Codes().contains(text);
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Whether offset `at` of text falls strictly inside an occurrence of needle.
bool InsideCode(const QString& text, int at, const QString& needle)
{
    for (int from = 0;;) {
        const int found = text.indexOf(needle, from);
        if (found < 0 || found >= at)
            return false;
        if (found + needle.size() > at)
            return true;
        from = found + 1;
    }
}

bool InsideAnyCode(const QString& text, int at)
{
    for (const QString& code : Codes())
        if (InsideCode(text, at, code))
            return true;
    return false;
}

// The same for 8-bit text, counting only codes that begin at a character start (a double-byte
// character may end in the byte of "[").
bool InsideAnyCode(const QByteArray& bytes, const QVector<bool>& starts, int at)
{
    for (const QString& code : Codes()) {
        const QByteArray needle = FeedText::ToLocal8(code);
        for (int found = bytes.indexOf(needle); found >= 0 && found < at;
             found = bytes.indexOf(needle, found + 1))
            if (starts[found] && found + needle.size() > at)
                return true;
    }
    return false;
}

void CheckCut(const QString& text, int units)
{
    const QString cut = FeedText::CutToUnits(text, units, IsCode);
    Check(text.startsWith(cut));
    Check(FeedText::CountUnits(cut) <= qMax(units, 0) || cut == text);
    if (cut.size() < text.size()) {
        Check(!(cut.size() > 0 && cut.back().isHighSurrogate() && text[cut.size()].isLowSurrogate()));
        Check(!InsideAnyCode(text, cut.size()));
    }
}

void CheckSplit(const QByteArray& text)
{
    QList<QByteArray> pieces;
    const int count = FeedText::splitForSina(text, FeedText::kSinaPieceBytes, pieces, IsCode);
    Check(count == pieces.size());
    if (text.isEmpty()) {
        Check(count == 0);
        return;
    }
    if (text.size() <= FeedText::kSinaPieceBytes) {
        Check(count == 1 && pieces.front() == text);
        return;
    }
    // The character starts of the whole text: every join must be one of them.
    QVector<bool> starts(text.size() + 1, false);
    for (int at = 0; at < text.size(); at += FeedText::CharLength(text, at))
        starts[at] = true;
    starts[text.size()] = true;
    QByteArray joined;
    for (int k = 0; k < pieces.size(); ++k) {
        const QByteArray& piece = pieces[k];
        Check(piece.size() <= FeedText::kSinaPieceBytes);
        const QByteArray prefix = "(" + QByteArray::number(k + 1) + "/" + QByteArray::number(count) + ")";
        Check(piece.startsWith(prefix));
        Check(piece.size() > prefix.size());
        joined += piece.mid(prefix.size());
        if (k + 1 < pieces.size()) {
            Check(starts[joined.size()]);
            Check(!InsideAnyCode(text, starts, joined.size()));
        }
    }
    Check(joined == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int units = data[0] * 2;  // 0 .. 510, around the 350-unit limit
    const bool raw = data[1] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));
    if (raw) {
        CheckSplit(bytes);
        return 0;
    }
    const QString text = QString::fromUtf8(bytes);
    (void)FeedText::CountUnits(text);
    CheckCut(text, units);
    const QByteArray local = FeedText::ToLocal8(text);
    // Nothing of the text is lost on the way to 8-bit and back.
    Check(FeedText::FromLocal8(local) == text);
    CheckSplit(local);
    return 0;
}
