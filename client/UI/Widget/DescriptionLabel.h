// A removable tag: a label with a 12 x 12 delete button at its right that shows while the mouse is
// over the label; the button reports the label through XButtonClicked.
#pragma once

#include <QtWidgets/QLabel>

class QToolButton;

class DescriptionLabel : public QLabel
{
    Q_OBJECT
public:
    explicit DescriptionLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit DescriptionLabel(const QString& text, QWidget* parent = nullptr,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    // The owner's key for the tag.
    void setItemId(const QString& id) { m_itemId = id; }
    QString itemId() const { return m_itemId; }
    QToolButton* deleteButton() const { return m_button; }

signals:
    void XButtonClicked(DescriptionLabel* label);

public slots:
    void sl_XButton_clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildButton();

    QString m_itemId;
    bool m_buttonDown = false;
    bool m_pressedInside = false;
    QToolButton* m_button = nullptr;
};
