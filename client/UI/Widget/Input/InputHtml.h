// Text work of the chat input editor that needs no widget: the character filter of pasted text,
// the conversions of copied and pasted editor HTML, and a small tag scanner that stands in for an
// HTML document model (find the image elements in document order, read and set their attributes).
// Everything takes outside HTML (from the clipboard or a drop) and never fails on it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace InputHtml {

// Removes every character outside the XML 1.1 character set without its restricted characters:
// kept are tab, line feed, carriage return, U+0020..U+007E, U+0085, U+00A0..U+D7FF,
// U+E000..U+FFFD and characters beyond U+FFFF (a lone surrogate half is removed).
QString FilterXmlChars(const QString& text);

// The local path of a picture tag as the editor writes it (`<img src="PATH" />`): the text after
// the quote that opens the src value, "&amp;" read as "&", without the last four characters.
QString PicturePathOfTag(const QString& tag);

// Copied editor HTML for the clipboard: known emotion tags become their codes; every picture tag
// becomes the last picture tag of the HTML, given the display size (width, height) and a file URL
// as src. picturePath receives the local path of that picture (empty when there is none).
QString ConvertCopiedHtml(const QString& html, int width, int height, QString* picturePath);

// Pasted HTML: known emotion tags become their codes (holdsEmotions is then set); every picture
// tag becomes the last picture tag of the HTML.
QString ConvertPastedHtml(const QString& html, bool* holdsEmotions);

// An image element found by the scanner: its span in the HTML and its src (entities decoded;
// empty when absent).
struct ImgElement
{
    int start = 0;
    int end = 0;  // one past the closing ">"
    QString src;
};
// The image elements in document order (tag name compared without case; comments, script and
// style contents are skipped).
QList<ImgElement> ImgElements(const QString& html);

// The src of the first usable picture of pasted HTML, or an empty text: the first image element
// whose src is not empty and not one of the message view's own template pictures; a "file:///"
// src counts only when its file is a PNG or JPEG picture.
QString FirstUsablePictureSrc(const QString& html);
// The local path of a "file:///" src.
QString LocalPathOfFileSrc(const QString& src);

// html with the first image element's src, width and height set (attributes it lacks are added);
// html unchanged when it has no image element.
QString SetFirstImgAttributes(const QString& html, const QString& src, int width, int height);

}  // namespace InputHtml
