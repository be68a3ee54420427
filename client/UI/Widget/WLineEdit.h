// A line edit whose input limit is counted in bytes of the text's GBK form (a Chinese character
// counts 2), which keeps the full text apart from what it shows, and which, with eliding on, shows
// the full text elided at the right while it has no focus. A change that breaks the limit is
// undone whole (typing, pasting), with the cursor at the end of the restored text. Drops are
// ignored.
#pragma once

#include <QtWidgets/QLineEdit>

class WLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit WLineEdit(QWidget* parent = nullptr);

    // Qt's character limit and the byte limit both become n.
    void setMaxLength(int n);
    // Sets the text; displayOnly keeps the full text as it is (the edit's own use for elided
    // forms). Newlines and line separators are shown as spaces.
    void setText(const QString& text, bool displayOnly = false);
    QString realText() const { return m_fullText; }
    // Takes effect at the next focus change, resize or setText.
    void setElideText(bool on) { m_elide = on; }
    int byteLimit() const { return m_byteLimit; }

public slots:
    void slot_textChanged(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString shownForm(const QString& candidate) const;

    int m_byteLimit;
    QString m_fullText;
    bool m_hasFocus;
    bool m_elide;
    QString m_lastAccepted;
    int m_savedCursor;
};
