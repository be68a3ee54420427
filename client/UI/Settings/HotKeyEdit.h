// The editor of a global hot key: a line edit that takes no typing but builds a combination text
// from the keys pressed on it. A combination is one or two modifiers ("CTRL+", "SHIFT+", "ALT+",
// "CTRL+ALT+", "CTRL+SHIFT+", "SHIFT+ALT+") followed by one capital letter; a letter pressed with
// no modifier, or with a mix the editor does not know, counts as Control+Alt and that letter.
// Anything else (modifiers alone, a digit, Backspace or Delete) ends as "无", no hot key. A
// complete combination is reported with signal_HotKeyText on every key release and when editing
// ends; a text that is not made of capital letters and "+" is shown as "无".
#pragma once

#include <QtWidgets/QLineEdit>

namespace KOVXU {

class HotKeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit HotKeyEdit(QWidget* parent);

    // The text meaning no hot key.
    static QString NoHotKey();

signals:
    // A complete combination: the modifiers and the letter's key code (65 to 90).
    void signal_HotKeyText(bool ctrl, bool shift, bool alt, int key);

public slots:
    void slot_EditFinished();
    void slot_textChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void show(const QString& text);

    QString m_strHotKey;
    bool m_bCtrl;
    bool m_bShift;
    bool m_bAlt;
    int m_nKey;
};

}  // namespace KOVXU
