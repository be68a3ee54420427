// The companion's window base: a dialog without the system frame that paints its own title bar
// (orange pieces, the window icon, the bold white title) and a pale body inside a 1-pixel orange
// outline, with its own title buttons. Dragging the title strip moves the window through the
// window manager's move; maximising fills the available desktop area by the dialog's own geometry
// handling, never through the system's maximised state.
#pragma once

#include <QtWidgets/QDialog>

namespace iKov {

class TitleButton;

class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Completes the flags (frameless dialog with the system-menu and minimise hints), sets them,
    // and creates or deletes the close button by the close-button hint.
    virtual void applyWindowFlags(Qt::WindowFlags flags);

    // 1: plain body; any other value: body with the bottom strip. rounded: the title bar's ends.
    void setBackgroundStyle(int style, bool rounded);
    int backgroundStyle() const { return _backgroundStyle; }
    // true: a maximise button (one only, whatever the number of calls) and the minimise button.
    void setMaximizeButton(bool show);
    QRect savedGeometry() const { return _normalGeometry; }
    void setMinimizeButtonHidden(bool hidden);
    bool isDialogMaximized() const { return _maximized; }

public slots:
    void onButtonMinimizeClicked();
    void onButtonMaximizeClicked();
    void showMaximized();
    void showNormal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Leaves the event accepted and does nothing else: close() hides the dialog without the
    // dialog's reject step, so no rejected signal is sent.
    void closeEvent(QCloseEvent* event) override;

private:
    void startTitleMove(QMouseEvent* event);

    int _backgroundStyle = 0;
    bool _maximized = false;
    bool _maximizeButtonShown = false;
    bool _roundedTitleBar = true;
    TitleButton* _buttonClose = nullptr;
    TitleButton* _buttonMaximize = nullptr;
    TitleButton* _buttonMinimize = nullptr;
    QRect _normalGeometry;
};

}  // namespace iKov
