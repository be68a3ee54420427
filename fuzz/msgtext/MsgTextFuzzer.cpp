// Fuzz target of the message text helpers: outside text (a peer's message, a feed text, editor
// HTML) goes through every conversion. Besides the sanitizers it checks that escaped text comes
// out with no markup but the helpers' own links and emotion pictures, and that each helper ends
// (libFuzzer's time-out catches a scan that goes round for ever).
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void SetUpTable()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString folder = QDir::tempPath() + QStringLiteral("/mirel-msgtext-fuzz/Emotion");
    QDir().mkpath(folder);
    EmotionTable& table = GetEmotionTable();
    const char* names[] = {"smile", "cry", "a_b", "x.y"};
    int id = 0;
    for (const char* name : names) {
        const QString path =
            folder + QStringLiteral("/exp_") + QString::fromLatin1(name) + QStringLiteral(".png");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("png");
        table.insert(id++, qMakePair(path, QStringLiteral("[%1]").arg(QString::fromLatin1(name))));
    }
}

// Every "<" of the output opens one of the helpers' own tags.
void CheckOnlyOwnMarkup(const QString& html)
{
    for (int at = html.indexOf(QLatin1Char('<')); at != -1; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        const QStringRef rest = html.midRef(at);
        if (!rest.startsWith(QLatin1String("<a onfocus=")) && !rest.startsWith(QLatin1String("</a>")) &&
            !rest.startsWith(QLatin1String("<img src = \"")))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpTable();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString text = QString::fromUtf8(bytes);

    const QString escaped = text.toHtmlEscaped();
    CheckOnlyOwnMarkup(ReplaceEmotionCodes(escaped, true));
    // Break points add nothing but themselves, and the shown part of a text is its start.
    QString broken = BreakLongRuns(escaped);
    if (broken.remove(QStringLiteral("<wbr>")) != escaped)
        std::abort();
    int leftOut = -1;
    const QString part = ShownTextPart(text, &leftOut);
    if (!text.startsWith(part) || part.size() + leftOut != text.size() || part.size() > kMaxShownTextChars)
        std::abort();
    QString plain;
    CheckOnlyOwnMarkup(LinkifyAccountMentions(text, plain));
    LinkifyUrls(text);
    ReplaceEmotionCodes(text, false);
    EmotionImgToCode(text);
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(text, cleaned, pictures);
    if (pictures.isEmpty())
        std::abort();
    QString one = text;
    EmotionImgToCodeOne(one, text.left(40));
    IsEmotionCode(text);
    InsertLineBreaks(text, 1 + static_cast<int>(size % 17));
    QByteArray cut = bytes;
    CutAtCharBoundary(cut, static_cast<int>(size / 2));
    if (cut.size() > static_cast<int>(size / 2) + 0)
        std::abort();
    TruncateToLocalBytes(text, static_cast<unsigned>(size / 3));
    CountDoubleByteChars(text);
    FormatChatTime(text);
    FormatRelativeTime(text);
    return 0;
}
