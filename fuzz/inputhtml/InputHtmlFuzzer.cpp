// Fuzz target of the chat input editor's HTML work on outside HTML (clipboard and drops): the
// character filter, the copy and paste conversions, the emotion helpers, the scan for image
// elements and the rewrite of the first one. Besides the sanitizers it checks what the scanner
// promises: spans inside the text, in order, each starting with '<'; a rewrite of the first
// image element leaves the text before it alone; the filter is idempotent. The broadcast editors'
// paste rule goes through the same input: what a paste brings holds no picture (no object
// character) and at most 350 characters.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/SendBrodcastEditing.h"
#include "client/UI/Widget/Input/InputHtml.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString filtered = InputHtml::FilterXmlChars(html);
    if (InputHtml::FilterXmlChars(filtered) != filtered)
        std::abort();

    int last = 0;
    const QList<InputHtml::ImgElement> elements = InputHtml::ImgElements(html);
    for (const InputHtml::ImgElement& e : elements) {
        if (e.start < last || e.end <= e.start || e.end > html.size() || html.at(e.start) != QLatin1Char('<'))
            std::abort();
        last = e.end;
    }
    const QString rewritten = InputHtml::SetFirstImgAttributes(html, QStringLiteral("/p/x&\"y.png"), 150, 90);
    if (!elements.isEmpty() && rewritten.left(elements.first().start) != html.left(elements.first().start))
        std::abort();
    if (elements.isEmpty() && rewritten != html)
        std::abort();

    bool emotions = false;
    InputHtml::ConvertPastedHtml(filtered, &emotions);
    QString path;
    InputHtml::ConvertCopiedHtml(filtered, 150, 90, &path);
    InputHtml::FirstUsablePictureSrc(html);
    EmotionImgToCode(html);
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(html, cleaned, pictures);
    ReplaceEmotionCodes(html, true);

    const QString pasted = FeedEditing::PastedHtmlText(html);
    if (pasted.size() > FeedEditing::kMaxPastedChars || pasted.contains(QChar::ObjectReplacementCharacter))
        std::abort();
    return 0;
}
