/*
 * Keeps the whole text in m_fullText beside the possibly shortened text held by the base edit.
 * Changes of the base text, typed or set by code, reach slot_textChanged, which accepts them or
 * falls back to m_lastAccepted. The focus events swap between the full and the elided form.
 */
#include "client/UI/Widget/WLineEdit.h"

#include "client/core/KovTextFunctions.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>

WLineEdit::WLineEdit(QWidget* parent)
    : QLineEdit(parent), m_byteLimit(16777215), m_hasFocus(false), m_elide(false), m_savedCursor(0)
{
    setMinimumWidth(10);
    setMinimumHeight(1);
    setObjectName(QStringLiteral("WLineEdit"));
    connect(this, &QLineEdit::textChanged, this, &WLineEdit::slot_textChanged);
}

void WLineEdit::setMaxLength(int n)
{
    QLineEdit::setMaxLength(n);
    m_byteLimit = n;
}

QString WLineEdit::shownForm(const QString& candidate) const
{
    if (!m_elide)
        return candidate;
    // The candidate is ignored here, so m_fullText must be current before the call. An edit 100
    // pixels wide elides to 96.
    return fontMetrics().elidedText(m_fullText, Qt::ElideRight, width() - 4, 0);
}

void WLineEdit::setText(const QString& text, bool displayOnly)
{
    if (!displayOnly)
        m_fullText = text;
    QString shown = text;
    ToSingleLineText(shown);
    if (!m_hasFocus)
        shown = shownForm(shown);
    // Stored before the base call, because slot_textChanged runs inside that call and falls back
    // to this value.
    m_lastAccepted = text;
    QLineEdit::setText(shown);
}

void WLineEdit::slot_textChanged(const QString& text)
{
    if (!m_elide)
        m_fullText = text;
    // The limit itself is allowed: with a limit of 4, two Chinese characters pass and one more
    // letter makes 5.
    if (GbkByteLength(text) > m_byteLimit) {
        // The nested setText brings the last accepted text back; its own run of this slot accepts
        // it and leaves the cursor at its end.
        setText(m_lastAccepted, false);
        setCursorPosition(m_savedCursor);
        return;
    }
    m_savedCursor = cursorPosition();
    m_lastAccepted = text;
}

void WLineEdit::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    QLineEdit::setText(m_fullText);
    selectAll();
    QLineEdit::focusInEvent(event);
}

void WLineEdit::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    // Read before the elided form replaces it, or the ellipsis would become part of the full text.
    m_fullText = text();
    setText(shownForm(m_fullText), true);
    setCursorPosition(0);
    deselect();
    QLineEdit::focusOutEvent(event);
}

void WLineEdit::resizeEvent(QResizeEvent* event)
{
    if (m_hasFocus)
        setText(m_fullText, false);
    else
        setText(shownForm(m_fullText), true);
    QWidget::resizeEvent(event);
}

void WLineEdit::mousePressEvent(QMouseEvent* event)
{
    m_savedCursor = cursorPositionAt(event->pos());
    QLineEdit::mousePressEvent(event);
}

void WLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
}

void WLineEdit::dropEvent(QDropEvent*) {}
