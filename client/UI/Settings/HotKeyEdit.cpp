/*
 * Turns key presses into a combination held twice: as the shown text, and as three modifier flags
 * with m_nKey. keyPressEvent updates both. On a key release the text decides whether the
 * combination is complete, and the flags and key are what the signal carries. slot_textChanged
 * watches whatever enters the field.
 */
#include "client/UI/Settings/HotKeyEdit.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>

namespace KOVXU {

HotKeyEdit::HotKeyEdit(QWidget* parent)
    : QLineEdit(parent), m_bCtrl(false), m_bShift(false), m_bAlt(false), m_nKey(0)
{
    setStyleSheet(QStringLiteral("color:#555555;"));
    connect(this, &QLineEdit::editingFinished, this, &HotKeyEdit::slot_EditFinished);
    connect(this, &QLineEdit::returnPressed, this, &HotKeyEdit::slot_EditFinished);
    connect(this, &QLineEdit::textChanged, this, &HotKeyEdit::slot_textChanged);
}

QString HotKeyEdit::NoHotKey()
{
    return QStringLiteral("无");
}

void HotKeyEdit::show(const QString& text)
{
    m_strHotKey = text;
    setText(text);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class is not asked: no typed character may enter the text.
    const Qt::KeyboardModifiers all =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Other bits, such as the keypad one, are masked off so that the equality tests below work.
    // Meta stays in, which makes Meta with a letter an unknown mix.
    const Qt::KeyboardModifiers m = event->modifiers() & all;
    const int k = event->key();
    const bool letter = k >= Qt::Key_A && k <= Qt::Key_Z;
    // Qt::Key_A to Qt::Key_Z equal the codes of the capital letters, so 75 gives "K" whether or
    // not Shift is held.
    const QString l = letter ? QString(QChar(k)) : QString();

    m_bCtrl = m_bShift = m_bAlt = false;
    if (m == Qt::ShiftModifier) {
        show(QStringLiteral("SHIFT+"));
        m_bShift = true;
    } else if (m == Qt::ControlModifier) {
        show(QStringLiteral("CTRL+"));
        m_bCtrl = true;
    } else if (m == Qt::AltModifier) {
        show(QStringLiteral("ALT+"));
        m_bAlt = true;
    }
    // Later blocks overwrite earlier ones, so their order matters. Control+Shift+K shows "CTRL+K"
    // here, then "CTRL+SHIFT+" with both flags set, and ends as "CTRL+SHIFT+K" with key 75.
    if (letter) {
        if (m & Qt::ControlModifier) {
            show(QStringLiteral("CTRL+") + l);
            m_bCtrl = true;
            m_nKey = k;
        } else if (m & Qt::AltModifier) {
            show(QStringLiteral("ALT+") + l);
            m_bAlt = true;
            m_nKey = k;
        } else if (m & Qt::ShiftModifier) {
            show(QStringLiteral("SHIFT+") + l);
            m_bShift = true;
            m_nKey = k;
        }
    }
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers shiftAlt = Qt::ShiftModifier | Qt::AltModifier;
    if (m == ctrlAlt) {
        show(QStringLiteral("CTRL+ALT+"));
        m_bCtrl = m_bAlt = true;
    } else if (m == ctrlShift) {
        show(QStringLiteral("CTRL+SHIFT+"));
        m_bCtrl = m_bShift = true;
    } else if (m == shiftAlt) {
        show(QStringLiteral("SHIFT+ALT+"));
        m_bShift = m_bAlt = true;
    }
    if (letter) {
        if (m == ctrlAlt) {
            show(QStringLiteral("CTRL+ALT+") + l);
            m_nKey = k;
        } else if (m == ctrlShift) {
            show(QStringLiteral("CTRL+SHIFT+") + l);
            m_nKey = k;
        } else if (m == shiftAlt) {
            show(QStringLiteral("SHIFT+ALT+") + l);
            m_nKey = k;
        } else if (m != Qt::ShiftModifier && m != Qt::ControlModifier && m != Qt::AltModifier) {
            // No modifier, all three or another mix: Control+Alt and the letter.
            show(QStringLiteral("CTRL+ALT+") + l);
            m_bCtrl = m_bAlt = true;
            m_bShift = false;
            m_nKey = k;
        }
    }
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        // The flags gate signal_HotKeyText, so clearing them keeps the following release from
        // reporting the old combination.
        m_bCtrl = m_bShift = m_bAlt = false;
        setText(NoHotKey());
    }
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent*)
{
    // A trailing "+" means that no letter followed the modifiers. After Control+K the text passes,
    // and releasing K and then Control reports (true, false, false, 75) twice.
    if (text().endsWith(QLatin1Char('+')) || text() == NoHotKey()) {
        setText(NoHotKey());
        return;
    }
    if (m_bCtrl || m_bShift || m_bAlt)
        emit signal_HotKeyText(m_bCtrl, m_bShift, m_bAlt, m_nKey);
}

void HotKeyEdit::slot_EditFinished()
{
    if (m_bCtrl || m_bShift || m_bAlt)
        emit signal_HotKeyText(m_bCtrl, m_bShift, m_bAlt, m_nKey);
}

void HotKeyEdit::slot_textChanged(const QString& text)
{
    static const QRegularExpression combination(QStringLiteral("^[A-Z\\+]+$"));
    // "无" fails the pattern too, so setting it enters this slot once more; it ends there because
    // QLineEdit emits textChanged only when the text differs.
    if (!combination.match(text).hasMatch())
        setText(NoHotKey());
}

}  // namespace KOVXU
