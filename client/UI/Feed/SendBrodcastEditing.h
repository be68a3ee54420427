// The editing rules the two feed editors share (the broadcast window's composer and a broadcast's
// detail view): keeping the text within the unit limit, the code of an emotion picture, the
// @friend mentions that fit, the text a paste brings and the send-key choice with its keys.
//
// GUI thread only (the editor, the clipboard, the member picker and the settings store).
#pragma once

#include <QtCore/QString>

class QKeyEvent;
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

// "[name]" for an emotion picture file whose base name is "..._name".
QString EmotionCode(const QString& facePath);

// Runs the friend picker (titled "选择好友", window-modal over parent) and returns the mentions
// "@name<id> " of the chosen friends, in order, that fit in room units (each mention and the ones
// taken before it counted on their own); the first that does not fit and all after it are dropped
// with a log line at location. Empty when the picker is cancelled.
QString PickMentions(QWidget* parent, int room, const char* location);

// The text an HTML paste brings: emotion pictures as codes, other pictures removed, as plain
// text, cut to kMaxPastedChars characters.
QString PastedHtmlText(const QString& html);
// The text a paste of data brings: its HTML as above, else its plain text cut likewise.
QString PastedText(const QMimeData* data);

// The stored send key: 1 Ctrl+Enter sends, 0 Enter sends (shared with the other inputs).
int SendKeySetting();
void StoreSendKey(bool ctrlEnter);

// What a key press in a feed editor does under the send key: nothing special, send, or insert a
// line break. Only the main Return key counts (the keypad's Enter is left to the editor).
enum class KeyAction { Pass, Send, LineBreak };
KeyAction SendKeyAction(const QKeyEvent* key, int sendKey);

}  // namespace FeedEditing
