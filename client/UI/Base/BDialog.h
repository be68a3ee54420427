// Base of nearly every dialog of the client: a frameless dialog with its own title bar (icon, bold
// title, minimise / maximise / close), an empty work widget below it for the derived dialog's form,
// dragging by the top strip, focus handed back after a restore from the title bar's minimise,
// optional translucency, centring on the work area at construction and placing beside a window.
//
// A derived dialog's constructor runs this base, sets its own form up on mWorkWidget, sizes itself,
// sets the title (setTitle, or setTitleIcon / setWindowTitle), optionally shows the minimise
// button, and sets its own window attributes (modality, delete-on-close).
#pragma once

#include "client/UI/Base/ui_BDialog.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QDialog>

#include <functional>

namespace KOVXU {

class BDialog : public QDialog
{
    Q_OBJECT
public:
    // Derived dialogs pass translucent true, except those that draw an opaque frame.
    explicit BDialog(QWidget* parent = nullptr, bool translucent = true);
    ~BDialog() override;

    // Title label and window title.
    void setTitle(const QString& title);
    // Title label, window title, and both the title-bar icon and the window icon from iconPath; the
    // title-bar icon stays as visible as it was.
    void setWindowTitle(const QString& title, const QString& iconPath);
    using QDialog::setWindowTitle;
    // Title-bar icon and window icon from iconPath, and shows the title-bar icon.
    void setTitleIcon(const QString& iconPath);
    void setTitleIconVisible(bool visible);
    void setMinButtonHidden(bool hidden);
    void showMaxButton();
    // A window of its own that is used beside the chat windows for a long time (the broadcast
    // window, a profile, a details or web page window): it stacks as they do instead of staying
    // above the main panel, which would keep it above every chat window too.
    void setStandaloneWindow(bool on) { mStandalone = on; }
    // Translucent background on or off; off also squares the outer frame's corners.
    void setTranslucent(bool on);
    // Places the dialog beside rect: to its right when there is no room on its left, otherwise to
    // its left; 50 pixels below its top, kept above the work area's bottom edge.
    void moveBesideRect(QRect rect);
    // Runs `place` once the window manager has mapped the shown window (at once when it is on
    // screen already): the manager places a window when it maps it, over any position set before,
    // and only a position set afterwards is both where the window stands and what it reports.
    static void placeOnScreen(QWidget* window, std::function<void()> place);
    // A shown dialog placed beside `owner` (the main panel, say) once it is mapped, where the
    // owner cannot cover it; nothing for a window that is no BDialog or without an owner.
    static void placeBeside(QWidget* dialog, QWidget* owner);
    // The program's main panel, which the panel registers as it is made: windows far from it
    // (the broadcast window's pickers) are placed beside it too. Null before and after it.
    static void setMainPanel(QWidget* panel);
    static QWidget* mainPanel();

    // The form's work widget: the parent of the derived dialog's form.
    QWidget* mWorkWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A restore from the minimised state hands the focus back (see onSetFocusWidget).
    void changeEvent(QEvent* event) override;
    // As it is shown, a dialog without a parent window of its own becomes the main panel's
    // transient: the window manager keeps it above the panel, also while the panel stays above
    // other windows, and gives it the keyboard as a dialog of the panel. Not so a standalone
    // window (see setStandaloneWindow).
    bool event(QEvent* event) override;

    Ui::BDialog ui;

private slots:
    void on_titleButtonGroup_clicked(int id);
    void onSetFocusWidget();

private:
    void initDialog();

    QPoint mDragPosition;
    QPointer<QWidget> mFocusWidget;
    bool mCloseEnabled;
    bool mStandalone = false;
    QPointer<QWidget> mLastFocus;
};

}  // namespace KOVXU
