/*
 * Translates between the codes callers use and the pictures the editor shows. Text on its way in
 * passes through ReplaceEmotionCodes and becomes HTML; on its way out the HTML is turned back and
 * flattened to plain text. A paste is first reduced to escaped plain text and then takes the same
 * way in through insertMsgText, so pasted formatting doesn't reach the document.
 */
#include "client/UI/Widget/Input/MsgTextEdit.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/EditMenu.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace KOVXU {

MsgTextEdit::MsgTextEdit(QWidget* parent) : QTextEdit(parent)
{
    // Without this the editor's built-in menu would open as well as the one mousePressEvent pops
    // up.
    setContextMenuPolicy(Qt::NoContextMenu);
    const EditMenu menu =
        CreateEditMenu(this, {EditMenu::Copy, EditMenu::Paste, EditMenu::Cut, EditMenu::Clear});
    m_pInputMenu = menu.menu;
    m_pCopyAction = menu.copy;
    m_pPasteAction = menu.paste;
    m_pCutAction = menu.cut;
    m_pClearAction = menu.clear;
    connect(m_pInputMenu, &QMenu::triggered, this, &MsgTextEdit::onInputMenu);
    setFocus();
}

void MsgTextEdit::insertMsgText(const QString& text)
{
    // The cut comes before the conversion, so the limit counts codes as written and not the longer
    // HTML they turn into.
    QString html = ReplaceEmotionCodes(text.left(1400), false);
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    insertHtml(html);
}

void MsgTextEdit::setMsgText(const QString& text)
{
    QString html = ReplaceEmotionCodes(text, false);
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    setHtml(html);
}

QString MsgTextEdit::getMsgText() const
{
    return QTextDocumentFragment::fromHtml(EmotionImgToCode(toHtml())).toPlainText();
}

QStringList MsgTextEdit::getSendContent() const
{
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(toHtml(), cleaned, pictures);
    // The text is entry 0 even when it is empty, so the paths start at index 1.
    QStringList out{QTextDocumentFragment::fromHtml(cleaned).toPlainText()};
    for (const QString& p : pictures) {
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

void MsgTextEdit::insertPicture(const QString& path)
{
    if (!GetImageFormat(path).isEmpty()) {
        QImage image;
        if (LoadImageByFormat(path, image)) {
            // Only the width triggers scaling, but both sides bound the result: 300 x 300 in an
            // editor 100 high is fitted into 150 x 80 and becomes 80 x 80.
            if (image.width() > 150)
                image = image.scaled(150, height() - 20, Qt::KeepAspectRatio, Qt::FastTransformation);
            // The path serves as the image's name in the document, which is how getSendContent
            // finds the original file again.
            textCursor().insertImage(image, path);
        }
    }
    setFocus();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MsgTextEdit::onInputMenu(QAction* action)
{
    if (action == m_pCopyAction) {
        copy();
    } else if (action == m_pPasteAction) {
        emit signalRightButtonMenuMsg(0);
        paste();
    } else if (action == m_pCutAction) {
        cut();
    } else if (action == m_pClearAction) {
        emit signalRightButtonMenuMsg(1);
        setText(QString());
    }
}

void MsgTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        m_pPasteAction->setEnabled(canPaste() || (data && (data->hasImage() || data->hasUrls())));
        m_pClearAction->setEnabled(!toPlainText().isEmpty());
        // popup returns at once, so the base class handling and the signal below run while the
        // menu is still open.
        m_pInputMenu->popup(event->globalPos());
    }
    QTextEdit::mousePressEvent(event);
    emit signalTextEditPressed();
}

void MsgTextEdit::insertFromMimeData(const QMimeData* source)
{
    QString text;
    if (source->hasHtml()) {
        static const QRegularExpression anyImage(QStringLiteral("(<img[^<>]*>)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Emotions become codes before the images are removed; the other way round they would be
        // lost with the pictures.
        QString html = EmotionImgToCode(source->html());
        html.remove(anyImage);
        text = QTextDocumentFragment::fromHtml(html).toPlainText();
    } else if (source->hasText()) {
        text = source->text();
    }
    if (text.isEmpty())
        return;
    // Escaped because insertMsgText reads its argument as HTML, where a pasted less-than sign
    // would start a tag.
    insertMsgText(text.left(700).toHtmlEscaped());
}

}  // namespace KOVXU
