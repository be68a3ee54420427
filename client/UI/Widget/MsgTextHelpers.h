// Message text helpers: the process-wide emotion table, the chartlet and text-symbol tables the
// emotion picker fills, and the conversions between emotion codes ("[" + name + "]") and emotion
// pictures that the message editors and views share.
//
// An emotion picture's path contains "Emotion/exp" and its file name is "exp_" + name + suffix, so
// the code of a picture tag can be derived from the tag alone: the part after its last "_" up to
// the next ".", in brackets.
//
// Everything here runs on the GUI thread. Matching is case-sensitive.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Emotion id -> (picture path relative to the program folder, code).
using EmotionTable = QMap<int, QPair<QString, QString>>;
// Key -> [picture path or symbol text, name or description].
using PickerTable = QMap<QString, QStringList>;

// The live emotion table, loaded first from "../Resources/Emotion/Emotion.xml" (relative to the
// working folder, the program folder) while it is empty.
EmotionTable& GetEmotionTable();
// Fills the table from the file when it is empty: every "tag" element with exactly three child
// nodes gives (decimal id, path, code); a later id replaces an earlier one. A file that is missing
// or not well-formed leaves the table empty, so the next use tries again.
void LoadEmotionTable();

// The chartlet and text-symbol tables (the getters return the live maps; the setters replace them).
PickerTable& GetChartletTable();
void SetChartletTable(const PickerTable& table);
PickerTable& GetTextSymbolTable();
void SetTextSymbolTable(const PickerTable& table);

// `<img src = "ABSOLUTE PATH">` for an existing picture file, else an empty text.
QString EmotionImgTag(const QString& picturePath);
// Replaces every occurrence of the code in text by the picture tag of the first table entry with
// that code; false (text unchanged) when no entry has it.
bool EmotionCodeToImgOne(QString& text, const QString& code);
bool IsEmotionCode(const QString& text);
// Every bracketed text without inner brackets that is a known code becomes its picture tag; with
// linkify, web addresses become links afterwards.
QString ReplaceEmotionCodes(const QString& text, bool linkify);
// Editor HTML back to text: each emotion picture tag becomes its derived code, every other picture
// tag is removed. The table is not consulted.
QString EmotionImgToCode(const QString& html);
// One picture tag back to its code, everywhere in html, when the derived code is a known code.
void EmotionImgToCodeOne(QString& html, const QString& tag);
// Splits editor HTML: emotion tags become codes (known codes only), other picture tags are
// removed and their paths collected in order ("&amp;" read as "&"); pictures holds one empty text
// when there were none.
void ExtractInsertedImages(const QString& html, QString& cleaned, QStringList& pictures);
// Web addresses (ftp, http, https, or starting "www.") turned into links.
QString LinkifyUrls(const QString& text);

// The derived code of a picture tag: "[" + the part after its last "_" up to the next "." + "]".
QString DerivedEmotionCode(const QString& tag);
