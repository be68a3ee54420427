#include "client/UI/Feed/SendBrodcastEditing.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/FeedText.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/KovSetting.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocumentFragment>

namespace FeedEditing {

namespace {

const QString kSendKeySetting = QStringLiteral("ShortCutKeyForMsg");

}  // namespace

int EditorUnits(const KOVXU::MsgTextEdit* edit)
{
    const QString text = edit->getMsgText();
    return FeedText::CountUnits(text.trimmed().isEmpty() ? QString() : text);
}

int KeepWithinUnits(KOVXU::MsgTextEdit* edit, int maxUnits)
{
    int count = EditorUnits(edit);
    while (count > maxUnits) {
        QTextCursor cursor = edit->textCursor();
        if (cursor.atStart())
            cursor.movePosition(QTextCursor::End);
        if (cursor.atStart())
            break;
        cursor.deletePreviousChar();
        edit->setTextCursor(cursor);
        count = EditorUnits(edit);
    }
    return count;
}

QString EmotionCode(const QString& facePath)
{
    const QString name = QFileInfo(facePath).completeBaseName();
    return QLatin1Char('[') + name.mid(name.lastIndexOf(QLatin1Char('_')) + 1) + QLatin1Char(']');
}

QString PickMentions(QWidget* parent, int room, const char* location)
{
    KOVXU::ChoiceGroupMembers picker(parent);
    picker.setWindowModality(Qt::WindowModal);
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.setKeepOnClose(true);
    picker.setTitle(QStringLiteral("选择好友"));
    if (picker.exec() != QDialog::Accepted)
        return QString();
    QString accepted;
    int used = 0;
    for (const CFriendSummary& summary : picker.getSelectedMembers()) {
        const QString mention =
            QStringLiteral("@%1<%2> ").arg(summary.GetNickOrUserID(), summary.m_strUserID);
        const int units = FeedText::CountUnits(mention);
        if (used + units > room) {
            RCS_LOG(3, location, "choice more friend than broadcast total number!");
            break;
        }
        used += units;
        accepted += mention;
    }
    return accepted;
}

QString PastedHtmlText(const QString& html)
{
    static const QRegularExpression images(QStringLiteral("(<img[^<>]*>)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = EmotionImgToCode(html);
    text.remove(images);
    return QTextDocumentFragment::fromHtml(text).toPlainText().left(kMaxPastedChars);
}

QString PastedText(const QMimeData* data)
{
    if (!data)
        return QString();
    if (data->hasHtml())
        return PastedHtmlText(data->html());
    if (data->hasText())
        return data->text().left(kMaxPastedChars);
    return QString();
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
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (sendKey == 0)
        return control ? KeyAction::LineBreak : KeyAction::Send;
    return control ? KeyAction::Send : KeyAction::Pass;
}

}  // namespace FeedEditing
