// The editing rules the two feed editors share (the broadcast window's composer and a broadcast's
// detail view): keeping the text within the unit limit, the code of an emotion picture, the
// @friend mentions that fit, the text a paste brings and the send-key choice with its keys.
//
// GUI thread only (the editor, the clipboard, the member picker and the settings store).
#pragma once

#include <QtCore/QString>

#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMimeData;
class QWidget;

namespace KOVXU {
class MsgTextEdit;
}

namespace FeedEditing {

// Characters a paste may bring at most.
constexpr int kMaxPastedChars = 350;

// The units of the editor's text (emotions as codes; a text of blanks counts 0).
int EditorUnits(const KOVXU::MsgTextEdit* edit);
// Removes the character left of the cursor until the editor's text counts at most maxUnits; with
// the cursor at the start the end is cut instead, so the limit holds wherever the cursor stands.
// Returns the count reached.
int KeepWithinUnits(KOVXU::MsgTextEdit* edit, int maxUnits);

// The counter step of an editor's text change: keeps the text within maxUnits and shows the count
// as "n/maxUnits" on counter. The editor's own changes while it runs (busy) change nothing.
// Returns the count (count itself when busy).
int Recount(KOVXU::MsgTextEdit* edit, QLabel* counter, int maxUnits, int count, bool& busy);

// "[name]" for an emotion picture file whose base name is "..._name".
QString EmotionCode(const QString& facePath);
// Inserts the emotion picture at the cursor and focuses the editor when it fits, otherwise shows
// "超出了最大字符数。" as a tool tip at the mouse, bound to tipOwner.
void InsertEmotion(KOVXU::MsgTextEdit* edit, const QString& facePath, bool fits, QWidget* tipOwner);

// Runs the friend picker (titled "选择好友", window-modal over parent) and returns the mentions
// "@name<id> " of the chosen friends, in order, that fit in room units (each mention and the ones
// taken before it counted on their own); the first that does not fit and all after it are dropped
// with a log line at location. Empty when the picker is cancelled.
QString PickMentions(QWidget* parent, int room, const char* location);
// PickMentions, the mentions inserted at the editor's cursor (as typed), and the editor focused.
void InsertMentions(QWidget* parent, KOVXU::MsgTextEdit* edit, int room, const char* location);

// The text an HTML paste brings: emotion pictures as codes, other pictures removed, as plain
// text, cut to kMaxPastedChars characters.
QString PastedHtmlText(const QString& html);
// The text a paste of data brings: its HTML as above, else its plain text cut likewise.
QString PastedText(const QMimeData* data);

// Puts plain text into the editor at the cursor (replace: as its whole content): its characters
// as typed ("<" and "&" are no markup), emotion codes as pictures, line ends as line breaks.
void InsertPlainText(KOVXU::MsgTextEdit* edit, const QString& text);
void SetPlainText(KOVXU::MsgTextEdit* edit, const QString& text);

// The stored send key: 1 Ctrl+Enter sends, 0 Enter sends (shared with the other inputs).
int SendKeySetting();
void StoreSendKey(bool ctrlEnter);

// What a key press in a feed editor does under the send key: nothing special, send, or insert a
// line break. Only the main Return key counts (the keypad's Enter is left to the editor).
enum class KeyAction { Pass, Send, LineBreak };
KeyAction SendKeyAction(const QKeyEvent* key, int sendKey);
// A key press on a feed window's watched object: the send key runs send, Control+Return in
// Enter-sends mode breaks the line, Control+V pastes (paste runs only while the editor has the
// focus; the key is taken either way). True when the key was taken.
bool HandleEditorKey(const QKeyEvent* key, KOVXU::MsgTextEdit* edit, const std::function<void()>& send,
                     const std::function<void()>& paste);

// The send-way menu: the hook on the active entry, none on the other; choosing an entry marks it
// and stores it.
void MarkSendWay(QAction* ctrlEnter, QAction* enter, bool ctrlEnterActive);
void ChooseSendWay(QAction* chosen, QAction* ctrlEnter, QAction* enter);

}  // namespace FeedEditing
