// Read-only rich text (feed texts and comments) that grows to the height of its content: newlines
// become line breaks, and every change of text or width fits the height to the document plus 2.
#pragma once

#include <QtWidgets/QTextBrowser>

class TextLabel : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TextLabel(QWidget* parent = nullptr);

public slots:
    void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight(int width);
};
