/*
 * Draws a frameless dialog with its own title bar and does by hand what a system frame would:
 * title buttons, dragging, maximizing and restoring. The window flags decide whether a close
 * button exists, so later code tests _buttonClose for null, while the minimize button stays from
 * construction on. Moves and resizes record _normalGeometry as long as _maximized is false, and
 * showNormal returns to it.
 */
#include "companion/MessageDialog.h"

#include "companion/TitleButton.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QToolTip>

#include <vector>

namespace iKov {

namespace {

// The literals 31 and 65 in paintEvent include this height and must change with it: 31 is 30 + 1
// for the border, 65 is 30 + 1 + 34 for the bottom picture.
constexpr int kTitleHeight = 30;

// The title bar's left, centre and right pieces, loaded on the first paint of any dialog.
std::vector<QPixmap>& TitleBarImages()
{
    // Filled on first use because a QPixmap needs the GUI application object, which does not exist
    // yet during static initialisation. paintEvent relies on the order: 0 left, 1 centre, 2 right.
    static std::vector<QPixmap> images;
    if (images.empty()) {
        images.emplace_back(QStringLiteral(":/Resources/titlebar_bg_left.png"));
        images.emplace_back(QStringLiteral(":/Resources/titlebar_center.png"));
        images.emplace_back(QStringLiteral(":/Resources/titlebar_bg_right.png"));
    }
    return images;
}

const QPixmap& BottomImage()
{
    static const QPixmap image(QStringLiteral(":/Resources/bottomBack.png"));
    return image;
}

}  // namespace

MessageDialog::MessageDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    _buttonClose = new TitleButton(KindClose, this);
    _buttonClose->setObjectName(QStringLiteral("_buttonClose"));
    QFont tipFont(QStringLiteral("Arial"));
    tipFont.setPointSize(9);
    // QToolTip::setFont is static, so this font applies to tooltips of the whole application.
    QToolTip::setFont(tipFont);
    _buttonClose->setToolTip(QStringLiteral("关闭"));
    connect(_buttonClose, &QToolButton::clicked, this, &QWidget::close);
    _buttonClose->move(width() - 24, 5);

    _buttonMinimize = new TitleButton(KindMinimize, this);
    _buttonMinimize->setObjectName(QStringLiteral("_buttonMinimize"));
    _buttonMinimize->setToolTip(QStringLiteral("最小化"));
    connect(_buttonMinimize, &QToolButton::clicked, this, &MessageDialog::onButtonMinimizeClicked);
    _buttonMinimize->move(width() - 72, 5);
    _buttonMinimize->hide();

    // Runs after the buttons are made, since it deletes the close button when the flags lack
    // Qt::WindowCloseButtonHint.
    MessageDialog::applyWindowFlags(flags);
    _normalGeometry = geometry();
    resize(400, 300);
}

void MessageDialog::applyWindowFlags(Qt::WindowFlags flags)
{
    // Empty flags get the full set, close hint included. Other flags keep their choice: Qt::Dialog
    // alone becomes frameless with system menu and minimize hints, but has no close button.
    if (flags == Qt::WindowFlags())
        flags = Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                Qt::WindowMinimizeButtonHint;
    // Qt::Dialog holds two bits, one of them Qt::Window's, so the test compares the whole value;
    // Qt::Window alone would pass a plain non-zero test.
    if ((flags & Qt::Dialog) != Qt::Dialog)
        flags |= Qt::Dialog;
    if (!(flags & Qt::FramelessWindowHint))
        flags |= Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    if (flags & Qt::WindowCloseButtonHint) {
        if (!_buttonClose) {
            _buttonClose = new TitleButton(KindClose, this);
            _buttonClose->setObjectName(QStringLiteral("_buttonClose"));
            connect(_buttonClose, &QToolButton::clicked, this, &QWidget::close);
            _buttonClose->move(width() - _buttonClose->width() - 5, 5);
        }
    } else if (_buttonClose) {
        delete _buttonClose;
        _buttonClose = nullptr;
    }
    // Qt hides a visible window when its flags are set, so the caller has to show the dialog
    // again; that also brings up a close button created above.
    setWindowFlags(flags);
}

void MessageDialog::setBackgroundStyle(int style, bool rounded)
{
    _backgroundStyle = style;
    _roundedTitleBar = rounded;
    update();
}

void MessageDialog::setMaximizeButton(bool show)
{
    if (show) {
        if (!_buttonMaximize) {
            _buttonMaximize = new TitleButton(KindMaximize, this);
            _buttonMaximize->setObjectName(QStringLiteral("_buttonMaximize"));
            _buttonMaximize->setToolTip(QStringLiteral("最大化"));
            connect(_buttonMaximize, &QToolButton::clicked, this, &MessageDialog::onButtonMaximizeClicked);
        }
        // Places are 24 pixels apart, counted from the right edge, until resizeEvent sets them by
        // the buttons' real widths. The explicit show() is needed because a child added to a
        // visible parent stays hidden.
        _buttonMaximize->move(width() - 48, 5);
        _buttonMaximize->show();
        _buttonMinimize->show();
    } else {
        _buttonMinimize->hide();
    }
    _maximizeButtonShown = show;
}

void MessageDialog::setMinimizeButtonHidden(bool hidden)
{
    if (!hidden)
        _buttonMinimize->show();
}

void MessageDialog::onButtonMinimizeClicked()
{
    if (_buttonClose)
        update(_buttonClose->geometry());
    // The minimized bit is added to the present state, so the other state bits survive.
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MessageDialog::onButtonMaximizeClicked()
{
    if (_maximized) {
        showNormal();
        if (_buttonMaximize)
            _buttonMaximize->setToolTip(QStringLiteral("还原"));
    } else {
        showMaximized();
        if (_buttonMaximize)
            _buttonMaximize->setToolTip(QStringLiteral("最大化"));
    }
}

// Hides QWidget's function of the same name, which a call through a QWidget pointer would still
// reach. It resizes to the primary screen's available area without setting Qt's window state, so
// _maximized, not isMaximized(), tells whether the dialog is enlarged.
void MessageDialog::showMaximized()
{
    // Set before setGeometry: the move and resize events that follow would otherwise store the
    // enlarged area as _normalGeometry.
    _maximized = true;
    _normalGeometry = geometry();
    setSizeGripEnabled(false);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    if (_maximizeButtonShown && _buttonMaximize)
        _buttonMaximize->setKind(KindRestore);
}

void MessageDialog::showNormal()
{
    _maximized = false;
    setGeometry(_normalGeometry);
    setSizeGripEnabled(true);
    if (_maximizeButtonShown && _buttonMaximize)
        _buttonMaximize->setKind(KindMaximize);
}

void MessageDialog::startTitleMove(QMouseEvent* event)
{
    // Rows 0 to 29 start a move. A maximized dialog stays where it is.
    if (event->button() != Qt::LeftButton || _maximized || event->pos().y() >= kTitleHeight)
        return;
    // A widget that holds the mouse grab would keep taking the pointer events, so it lets go
    // before the system move starts.
    if (QWidget* grabber = mouseGrabber())
        grabber->releaseMouse();
    // The window manager moves the window with the pointer until the button goes up.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void MessageDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    startTitleMove(event);
}

void MessageDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // A move starts on the press only: with the button already up the window manager has no drag
    // to follow.
    QDialog::mouseReleaseEvent(event);
}

void MessageDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    if (event->pos().y() <= kTitleHeight && _maximizeButtonShown)
        onButtonMaximizeClicked();
}

void MessageDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
}

void MessageDialog::paintEvent(QPaintEvent*)
{
    const std::vector<QPixmap>& title = TitleBarImages();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    if (_roundedTitleBar) {
        painter.drawPixmap(0, 0, title[0]);
        // The end pieces take 4 pixels each and the centre is stretched between them: at width 400
        // it covers x 4 to 395.
        painter.drawPixmap(QRect(4, 0, w - 8, kTitleHeight), title[1]);
        painter.drawPixmap(w - 4, 0, title[2]);
    } else {
        painter.drawPixmap(QRect(0, 0, w, kTitleHeight), title[1]);
    }
    // An outline drawn with a one-pixel pen reaches one column and one row past its rectangle,
    // hence the 1 taken off. At 400 by 300 the body is 399 by 269 and its outline ends at x 399
    // and y 299.
    const QRect body(0, kTitleHeight, w - 1, h - 31);
    if (_backgroundStyle == 1) {
        painter.drawPixmap(QRect(0, 0, w, kTitleHeight), title[1]);
        painter.fillRect(body, QColor(QStringLiteral("#fff6ef")));
    } else {
        // The fill stops where the bottom picture starts: at height 300 it covers rows 30 to 264
        // and the picture rows 265 to 298.
        painter.fillRect(QRect(0, kTitleHeight, w - 1, h - 65), QColor(QStringLiteral("#fff6ef")));
        painter.drawPixmap(QRect(body.left(), body.bottom() - 33, body.width(), 34), BottomImage());
    }
    painter.setPen(QColor(QStringLiteral("#f46f2c")));
    painter.drawRect(body);

    QRect titleRect(0, 0, w, kTitleHeight);
    const QIcon icon = windowIcon();
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(10, 2, 26, 26), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        titleRect.setLeft(titleRect.left() + 30);
    }
    // Room is kept for the close button if there is one. At width 400 with an icon and no close
    // button, the text runs from x 40 to 389, which leaves 350 pixels before it is cut.
    const int rightCut = _buttonClose ? _buttonClose->width() + 10 : 10;
    titleRect.adjust(10, 10, -rightCut, 5);
    // The cut is measured with the dialog's own font, so the bold text may reach a little further.
    const QString text = fontMetrics().elidedText(windowTitle(), Qt::ElideRight, titleRect.width());
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(titleRect, text, QTextOption());
}

void MessageDialog::moveEvent(QMoveEvent* event)
{
    if (!_maximized)
        _normalGeometry = geometry();
    QDialog::moveEvent(event);
}

void MessageDialog::resizeEvent(QResizeEvent* event)
{
    const int w = width();
    // Buttons are lined up from the right edge by their own widths: 20-pixel buttons in a
    // 400-pixel dialog would stand at 375 (close), 355 (maximize) and 335 (minimize).
    if (_buttonClose)
        _buttonClose->move(w - _buttonClose->width() - 5, 5);
    if (_buttonMaximize && _maximizeButtonShown)
        _buttonMaximize->move(w - 2 * _buttonMaximize->width() - 5, 5);
    if (_maximizeButtonShown)
        _buttonMinimize->move(w - 3 * _buttonMinimize->width() - 5, 5);
    else
        _buttonMinimize->hide();
    if (!_maximized)
        _normalGeometry = geometry();
    QDialog::resizeEvent(event);
}

// Left empty so that QDialog's handler, which calls reject(), does not run; the event stays
// accepted and close() hides the dialog.
void MessageDialog::closeEvent(QCloseEvent*) {}

}  // namespace iKov
