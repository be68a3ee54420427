// The first-login assistant: a small window at the bottom right of the work area with a picture
// title bar and footer, each with a close spot, and the assistant's movie between them. There is
// no movie player here: the movie's still picture (the movie path with ".png" for ".swf") stands
// in its place. A press on a close spot hides the window; it closes (and deletes itself) 30
// seconds after it was made.
#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class QLabel;

namespace eLum {

class InstructionForWin7 : public QWidget
{
public:
    explicit InstructionForWin7(QWidget* parent = nullptr);

    QString moviePath() const { return m_moviePath; }
    QWidget* topBarWidget() const { return m_topBar; }
    QLabel* axWidget() const { return m_movie; }
    QWidget* bottomWidget() const { return m_bottomBar; }
    // Close spots in the coordinates of their bars.
    QRect topCloseSpot() const { return QRect(width() - 36, 3, 22, 22); }
    QRect bottomCloseSpot() const { return QRect(width() - 80, 5, 60, 24); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_topBar;
    QLabel* m_movie;
    QWidget* m_bottomBar;
    QString m_moviePath;
};

}  // namespace eLum
