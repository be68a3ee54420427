// Screen capture for a message: freezes the picture of the whole desktop at construction, shows it
// dimmed over the full screen, lets the user drag a rectangle that shows at full brightness, and
// hands out that rectangle's pixels from the frozen picture (cutPixmap) once the dialog is
// accepted. Finishing (tool bar, context menu, or a double click inside the rectangle) accepts;
// quitting, Escape and a right-button press before any rectangle reject; re-capture discards the
// rectangle. The dialog stores nothing; its callers save the picture.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

class QAction;
class QMenu;
class QToolBar;

class ScreenCutDialog : public QDialog
{
    Q_OBJECT
public:
    ScreenCutDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ScreenCutDialog() override;

    // The selection's pixels from the desktop picture (not the dimmed one), of the selection's size.
    QPixmap cutPixmap() const;

    QRect selection() const { return m_selection; }
    bool isFixed() const { return m_fixed; }
    QToolBar* toolBar() const { return m_pToolBar; }

    // Where the desktop picture comes from: the screen grab, or (when set, for a picture known in
    // advance) the given function. Null restores the screen grab.
    static void setGrabSource(QImage (*source)());

public slots:
    void sl_RightMenuTriggered(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recapture();
    void placeToolBar();

    bool m_pressed = false;
    bool m_fixed = false;
    QPoint m_startPoint;
    QRect m_selection;
    QImage m_desktop;
    QImage m_dimmed;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QToolBar* m_pToolBar = nullptr;
    QAction* m_pBarRecapture = nullptr;
    QAction* m_pBarFinish = nullptr;
    QAction* m_pBarQuit = nullptr;
    QMenu* m_pMenu = nullptr;
    QAction* m_pMenuRecapture = nullptr;
    QAction* m_pMenuFinish = nullptr;
    QAction* m_pMenuQuit = nullptr;
};

// A copy of the picture with every byte of every scan line shifted right by one bit (each colour
// channel at half brightness).
QImage DimImage(const QImage& image);
