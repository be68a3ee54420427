// A plain text edit that shows a grey placeholder while it is empty and has no focus. The
// placeholder is laid out exactly as document text would be (margins, wrapping).
#pragma once

#include <QtWidgets/QPlainTextEdit>

namespace KOVXU {

class XPlainTextEdit : public QPlainTextEdit
{
public:
    explicit XPlainTextEdit(QWidget* parent = nullptr);

    // A different text repaints the widget unless it has the focus.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_placeholder;
};

}  // namespace KOVXU
