// Message text helpers shared by every window that shows or edits message text: the process-wide
// emotion table and the picker's chartlet and text-symbol tables, emotion codes ("[" name "]") to
// pictures and back, taking inserted pictures out of editor HTML, links for web addresses and for
// account mentions, short time texts for messages and feed items, and wrapping or cutting texts.
//
// An emotion picture's path contains "Emotion/exp" and its file name is "exp_" name suffix, so the
// code of a picture tag can be derived from the tag alone. Matching is case-sensitive. Every scan
// moves forward through its input, so each helper ends whatever the input holds.
//
// GUI thread only; the tables have no lock.
#pragma once

#include "client/core/KovTextFunctions.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QFontMetrics;

// Emotion id -> (picture path relative to the program folder, code).
using EmotionTable = QMap<int, QPair<QString, QString>>;
// Key -> two texts (the picker's chartlets and text symbols).
using PickerTable = QMap<QString, QStringList>;

// The live emotion table; while it is empty it is loaded first (LoadEmotionTable).
EmotionTable& GetEmotionTable();
// Fills the table from "../Resources/Emotion/Emotion.xml" (relative to the working folder, the
// program folder) when it is empty: every element "tag" with exactly three child nodes gives
// (decimal id, path, code), read by position; a later id replaces an earlier one. A missing or
// malformed file leaves the table empty, so the next GetEmotionTable tries again.
void LoadEmotionTable();
// The file LoadEmotionTable reads; tests point it elsewhere (an empty text restores the default).
void SetEmotionTableFile(const QString& path);

PickerTable& GetChartletTable();
void SetChartletTable(const PickerTable& table);
PickerTable& GetTextSymbolTable();
void SetTextSymbolTable(const PickerTable& table);

// "hh:mm" today, "昨天 hh:mm" yesterday, else "MM-dd hh:mm:ss", by calendar days against the
// server clock. Reads "yyyy-MM-dd hh:mm:ss" or, when longer, "yyyy-MM-dd hh:mm:ss:zzz"; an
// unreadable time gives an empty text.
QString FormatChatTime(const QString& time);
// "N天前" for an earlier day, else "N小时前", "N分钟前", "N秒钟前" or "刚刚" (not in the past);
// an unreadable time gives an empty text.
QString FormatRelativeTime(const QString& time);

// `<img src = "ABSOLUTE PATH">` for an existing file, else an empty text.
QString EmotionImgTag(const QString& picturePath);
// Replaces every occurrence of code by the picture tag of the first entry (id order) with that
// code; false and text unchanged when no entry has it.
bool EmotionCodeToImgOne(QString& text, const QString& code);
bool IsEmotionCode(const QString& text);
// Known codes among the bracketed texts without inner brackets become pictures (a code whose
// picture file is missing is deleted); with linkify, web addresses become links afterwards.
QString ReplaceEmotionCodes(const QString& text, bool linkify);
// "[" + the part of tag after its last "_" up to the next "." + "]".
QString DerivedEmotionCode(const QString& tag);
// Editor HTML back to text: emotion picture tags become their derived codes (the table is not
// consulted), every other picture tag is removed.
QString EmotionImgToCode(const QString& html);
// One picture tag back to its code everywhere in html, when that code is in the table.
void EmotionImgToCodeOne(QString& html, const QString& tag);
// Splits editor HTML into text and the inserted pictures: emotion tags with a known code become
// codes (others stay), every other picture tag is removed and its path collected ("&amp;" read as
// "&"). pictures holds one empty text when there was none.
void ExtractInsertedImages(const QString& html, QString& cleaned, QStringList& pictures);
// ftp, http and https addresses and "www." addresses become links (the latter with "http://"),
// each shown left to right and isolated from the direction controls around it; a direction control
// ends an address.
QString LinkifyUrls(const QString& text);
// Mentions "@" name (at most 20 characters) "<" digits ">" become "mirel:" links; the rest is
// escaped and passed through ReplaceEmotionCodes with links. plain receives the input without the
// "@" of each mention.
QString LinkifyAccountMentions(const QString& text, QString& plain);

// Breaks each line of text so that every piece fits width pixels; the text's own line breaks stay.
// At least one character goes on each piece, so a width below one character still ends.
QString WrapTextByWidth(const QString& text, int width, const QFontMetrics& metrics);
// A line break after every n characters while more than n remain; n <= 0 leaves text as it is.
QString InsertLineBreaks(const QString& text, int n);
// Cuts a GBK byte string longer than n bytes to n bytes, or n - 1 when byte n - 1 starts a
// double-byte character.
void CutAtCharBoundary(QByteArray& bytes, int n);
// GBK byte length minus the number of characters: the double-byte characters of a GBK text.
int CountDoubleByteChars(const QString& text);
// The longest start of text whose GBK form has at most n bytes; no character is split.
QString TruncateToLocalBytes(const QString& text, unsigned n);
// Text with the direction embeddings, overrides and isolates it opens and leaves open closed at
// its end, so that a peer's text cannot reorder what the view shows after it.
QString CloseOpenDirections(const QString& text);
// A peer's text (a name, a notice, a file name) as it goes beside other text (a time, a label): in
// a first-strong isolate of its own, what it opens closed inside it and closers of isolates it did
// not open dropped, and a left-to-right mark after it (for renderers that know no isolates), so
// that nothing in it reorders the text around it. An empty text stays empty. Every place
// that joins a peer's text with other text passes it through here.
QString IsolatePeerText(const QString& text);

// The most characters of one message text a view lays out: a peer can send megabytes in one message,
// which a view would take seconds to lay out. The rest stays stored; the view says it left it out.
constexpr int kMaxShownTextChars = kMaxPeerLongText;
// The longest run of characters without a break opportunity that a view lays out as it is.
constexpr int kMaxUnbrokenRun = 64;
// The start of `text` a view shows: its first kMaxShownTextChars characters (a surrogate pair is not
// split). `leftOut` receives how many characters are left out, 0 when none.
QString ShownTextPart(const QString& text, int* leftOut);
// HTML of a message text with a break opportunity `mark` after every kMaxUnbrokenRun characters of a
// run that has none: tags are passed through, an entity counts as one character and ends no run but
// "&nbsp;" and a blank do, and no break goes before a combining mark or inside a surrogate pair. The
// web views take "<wbr>", which adds no character to what is shown or copied; the rich-text views,
// which know no such element, a zero-width space.
QString BreakLongRuns(const QString& html, const QString& mark = QStringLiteral("<wbr>"));
// The notice a view shows after a message text it cut: how many characters it left out and the link
// ("CopyTextUrl", data the message id) that copies the whole text.
QString CutTextNotice(const QString& messageId, int leftOut);
