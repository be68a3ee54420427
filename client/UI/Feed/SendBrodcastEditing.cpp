/*
 * Applies the typing, pasting, mention and send-key rules of the feed editors as free functions
 * that hold no editor state: the editor, the counter label, the running count and the busy flag
 * all belong to the caller. Pasted text and mentions go straight into the editor; the caller's
 * text-change handler then runs Recount, which cuts the text back to the unit limit. Key presses
 * enter through HandleEditorKey, which looks up the stored send key and hands sending and pasting
 * back to the caller as callbacks.
 */
#include "client/UI/Feed/SendBrodcastEditing.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/FeedText.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/KovSetting.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

namespace FeedEditing {

namespace {

const QString kSendKeySetting = QStringLiteral("ShortCutKeyForMsg");
const QString kHook = QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuHook.png");

}  // namespace

// Only a text made up wholly of blanks is replaced by the empty string. Otherwise the untrimmed
// text is counted, so blanks around the words use up units too.
int EditorUnits(const KOVXU::MsgTextEdit* edit)
{
    const QString text = edit->getMsgText();
    return FeedText::CountUnits(text.trimmed().isEmpty() ? QString() : text);
}

int KeepWithinUnits(KOVXU::MsgTextEdit* edit, int maxUnits)
{
    int count = EditorUnits(edit);
    // One deletion can remove an emotion picture, which counts as its whole code, so the count may
    // drop by several units at once and end below maxUnits. That is why it is taken afresh after
    // each deletion.
    while (count > maxUnits) {
        QTextCursor cursor = edit->textCursor();
        if (cursor.atStart())
            cursor.movePosition(QTextCursor::End);
        // Still at the start after moving to the end means the document is empty; with nothing
        // left to delete, the loop has to stop here.
        if (cursor.atStart())
            break;
        cursor.deletePreviousChar();
        edit->setTextCursor(cursor);
        count = EditorUnits(edit);
    }
    return count;
}

int Recount(KOVXU::MsgTextEdit* edit, QLabel* counter, int maxUnits, int count, bool& busy)
{
    // The deletions below emit textChanged and so re-enter the caller's handler before this call
    // is done. The nested call hands back the old count and leaves the trimming and the label to
    // the outer call, whose result is stored last.
    if (busy)
        return count;
    busy = true;
    count = KeepWithinUnits(edit, maxUnits);
    counter->setText(QStringLiteral("%1/%2").arg(count).arg(maxUnits));
    busy = false;
    return count;
}

void InsertEmotion(KOVXU::MsgTextEdit* edit, const QString& facePath, bool fits, QWidget* tipOwner)
{
    if (!fits) {
        QToolTip::showText(QCursor::pos(), QStringLiteral("超出了最大字符数。"), tipOwner);
        return;
    }
    edit->insertPicture(facePath);
    edit->setFocus();
}

// "a_b_smile.png" has the base name "a_b_smile"; the part after the last "_" gives "[smile]".
// Without any "_" lastIndexOf returns -1, so mid(0) takes the whole base name.
QString EmotionCode(const QString& facePath)
{
    const QString name = QFileInfo(facePath).completeBaseName();
    return QLatin1Char('[') + name.mid(name.lastIndexOf(QLatin1Char('_')) + 1) + QLatin1Char(']');
}

QString PickMentions(QWidget* parent, int room, const char* location)
{
    KOVXU::ChoiceGroupMembers picker(parent);
    picker.setWindowModality(Qt::WindowModal);
    // The picker lives on the stack and its selection is read after exec() returns, so closing it
    // must not delete it.
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.setKeepOnClose(true);
    picker.setTitle(QStringLiteral("选择好友"));
    if (picker.exec() != QDialog::Accepted)
        return QString();
    QString accepted;
    int used = 0;
    for (const CFriendSummary& summary : picker.getSelectedMembers()) {
        // Both values go in with one arg() call, so a nickname that itself contains "%2" is not
        // taken for a placeholder.
        const QString mention =
            QStringLiteral("@%1<%2> ").arg(summary.GetNickOrUserID(), summary.m_strUserID);
        const int units = FeedText::CountUnits(mention);
        // With room 20 and mentions of 8, 8, 6 and 3 units, the first two are taken (16), the
        // third would make 22 and ends the loop, and the fourth is dropped although it would have
        // fitted.
        if (used + units > room) {
            RCS_LOG(3, location, "choice more friend than broadcast total number!");
            break;
        }
        used += units;
        accepted += mention;
    }
    return accepted;
}

void InsertMentions(QWidget* parent, KOVXU::MsgTextEdit* edit, int room, const char* location)
{
    const QString mentions = PickMentions(parent, room, location);
    // Unescaped, the "<id>" part of a mention would be read as a tag by insertHtml and not shown.
    if (!mentions.isEmpty())
        edit->insertHtml(FeedHtml::Escape(mentions));
    edit->setFocus();
}

QString PastedHtmlText(const QString& html)
{
    static const QRegularExpression images(QStringLiteral("(<img[^<>]*>)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Emotion pictures must become codes before the image elements are removed, or they would be
    // lost with the other pictures.
    QString text = EmotionImgToCode(html);
    text.remove(images);
    // An image element the expression does not match (a "<" inside an attribute) is still a
    // picture to the HTML reader: its placeholder character goes too.
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text.left(kMaxPastedChars);
}

QString PastedText(const QMimeData* data)
{
    if (!data)
        return QString();
    // HTML comes first because plain text carries no pictures. If the HTML boils down to nothing,
    // the result is empty; the plain text is not tried as well.
    if (data->hasHtml())
        return PastedHtmlText(data->html());
    if (data->hasText())
        return data->text().left(kMaxPastedChars);
    return QString();
}

void InsertPlainText(KOVXU::MsgTextEdit* edit, const QString& text)
{
    edit->insertMsgText(text.toHtmlEscaped());
}

void SetPlainText(KOVXU::MsgTextEdit* edit, const QString& text)
{
    edit->setMsgText(text.toHtmlEscaped());
}

int SendKeySetting()
{
    return KovSetting::GetInstance()->GetIntValue(kSendKeySetting, GetShortCutKeyForMsg(),
                                                  KovSetting::kUserScope);
}

void StoreSendKey(bool ctrlEnter)
{
    KovSetting::GetInstance()->SetIntValue(kSendKeySetting, ctrlEnter ? 1 : 0, KovSetting::kUserScope);
}

KeyAction SendKeyAction(const QKeyEvent* key, int sendKey)
{
    if (key->key() != Qt::Key_Return)
        return KeyAction::Pass;
    // Only Control is looked at, so Shift+Return acts like Return alone. Any sendKey other than 0
    // is treated as Ctrl+Enter sends, and a plain Return is then passed on for the editor to break
    // the line itself.
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (sendKey == 0)
        return control ? KeyAction::LineBreak : KeyAction::Send;
    return control ? KeyAction::Send : KeyAction::Pass;
}

bool HandleEditorKey(const QKeyEvent* key, KOVXU::MsgTextEdit* edit, const std::function<void()>& send,
                     const std::function<void()>& paste)
{
    switch (SendKeyAction(key, SendKeySetting())) {
        case KeyAction::Send:
            send();
            return true;
        case KeyAction::LineBreak:
            edit->insertHtml(QStringLiteral("<br>"));
            return true;
        case KeyAction::Pass:
            break;
    }
    if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) {
        if (edit->hasFocus())
            paste();
        // Taken even without a paste, so the editor's built-in paste does not run and clipboard
        // content comes in only through the callback.
        return true;
    }
    return false;
}

void MarkSendWay(QAction* ctrlEnter, QAction* enter, bool ctrlEnterActive)
{
    // Both icons are set each time, so the hook of the earlier choice is cleared by the empty
    // icon.
    ctrlEnter->setIcon(ctrlEnterActive ? QIcon(kHook) : QIcon());
    enter->setIcon(ctrlEnterActive ? QIcon() : QIcon(kHook));
}

void ChooseSendWay(QAction* chosen, QAction* ctrlEnter, QAction* enter)
{
    MarkSendWay(ctrlEnter, enter, chosen == ctrlEnter);
    StoreSendKey(chosen == ctrlEnter);
}

}  // namespace FeedEditing
