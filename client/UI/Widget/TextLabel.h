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

    // The browser's resources; a picture is decoded once for all labels that show the same file
    // contents (feed texts repeat the same emoticons and icons) and shared between them.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight(int width);
};
