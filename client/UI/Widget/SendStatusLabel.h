// Status label laid over a window while something is sent: an (animated) icon and a large text
// centred side by side on a stretched background picture. While the status is "sending" it stays;
// at "sent" or "failed" it hides itself one second after the last setInfo and, when made so,
// closes the window it lies on. The timer repeats until the status goes back to "sending".
#pragma once

#include "client/core/SendStates.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

class QHBoxLayout;
class QMovie;
class QTimer;

namespace eLum {

// SendStatusLabel::status holds an EM_SENDS_STATU; 0 counts as finished, like 2 and 3.

class SendStatusLabel : public QLabel
{
    Q_OBJECT
public:
    SendStatusLabel(QWidget* parent, bool closeParent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SendStatusLabel() override;

    // Icon file (animated GIF or still picture) and text; an empty argument leaves that part.
    void setInfo(const QString& iconPath, const QString& text);
    // The picture at path stretched to the label's size; a missing picture keeps the old one.
    void setBackground(const QString& path);

    QMovie* movie() const { return m_movie; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    QTimer* hideTimer() const { return m_hideTimer; }

    int status;

public slots:
    void CloseParent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadTipIcon(const QString& path);
    void loadTipInfo(const QString& text);
    void updateHideTimer();

    QHBoxLayout* m_layout;
    QMovie* m_movie;
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QTimer* m_hideTimer;
    QPointer<QWidget> m_parentWindow;
};

}  // namespace eLum
