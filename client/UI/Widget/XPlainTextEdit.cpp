#include "client/UI/Widget/XPlainTextEdit.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

namespace KOVXU {

XPlainTextEdit::XPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void XPlainTextEdit::setPlaceholderText(const QString& text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    // The text is painted on the viewport, which an update of the frame alone does not reach.
    if (!hasFocus())
        viewport()->update();
}

void XPlainTextEdit::paintEvent(QPaintEvent* event)
{
    QTextDocument* doc = document();
    if (!doc->toPlainText().isEmpty() || hasFocus() || m_placeholder.isEmpty()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // The placeholder is put into the document for the time of painting, so that it gets the
    // document's own layout (margins, wrapping), and taken out again by an undo. Signals of the
    // document and its layout are held back meanwhile, so the edit neither reports a change nor
    // schedules another paint; the redo step that the undo leaves and the modified flag are
    // cleared back, so the user's undo history stays as it was.
    const bool modified = doc->isModified();
    {
        const QSignalBlocker documentSignals(doc);
        const QSignalBlocker layoutSignals(doc->documentLayout());
        QPainter painter(viewport());
        QPointF offset = contentOffset();
        QRect er = event->rect();
        const QRect viewportRect = viewport()->rect();

        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.insertText(m_placeholder);
        cursor.endEditBlock();

        painter.setBrushOrigin(offset.toPoint());
        const qreal layoutWidth = doc->documentLayout()->documentSize().width();
        const int maxX = static_cast<int>(offset.x() + qMax<qreal>(viewportRect.width(), layoutWidth) -
                                          doc->documentMargin());
        er.setRight(qMin(er.right(), maxX));
        painter.setClipRect(er);
        painter.setPen(QColor(Qt::gray));

        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
            const QRectF r = blockBoundingRect(block).translated(offset);
            if (!block.isVisible()) {
                offset.ry() += r.height();
                continue;
            }
            block.layout()->draw(&painter, offset, QVector<QTextLayout::FormatRange>(), er);
            offset.ry() += r.height();
            if (offset.y() > viewportRect.height())
                break;
        }
        doc->undo();
    }
    doc->clearUndoRedoStacks(QTextDocument::RedoStack);
    doc->setModified(modified);
}

}  // namespace KOVXU
