#include "client/UI/Base/BDialog.h"

#include "client/UI/Base/ScreenInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QExposeEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QApplication>

namespace KOVXU {

namespace {
const char* const kMaxIcon = ":/titleBar/Skins_1/Icon/titleBarMax.png";
const char* const kRecoverIcon = ":/titleBar/Skins_1/Icon/titleBarRecover.png";
}  // namespace

BDialog::BDialog(QWidget* parent, bool translucent)
    : QDialog(parent), mWorkWidget(nullptr), mDragPosition(), mFocusWidget(nullptr), mCloseEnabled(true)
{
    ui.setupUi(this);
    ui.pushButtonMax->hide();
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground, true);
    initDialog();
    ui.pushButtonMIN->hide();
    // The title bar takes the focus when its buttons are clicked (it is focusable by click and the
    // buttons are not), so the minimise button would record the title bar itself. The last focus
    // holder outside the title bar is kept to be handed back instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != this && isAncestorOf(now) && !ui.dialogTitleBarWidget->isAncestorOf(now) &&
            now != ui.dialogTitleBarWidget)
            mLastFocus = now;
    });
}

BDialog::~BDialog() = default;

void BDialog::initDialog()
{
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    ui.titleIcon->hide();
    setObjectName(QStringLiteral("BDialog"));
    mWorkWidget = ui.workWidget;
    ui.xhorizontalLayout->setAlignment(ui.titleButtonGroup, Qt::AlignRight | Qt::AlignTop);
    // Centred on the work area by the design size; the work area's own origin is not added, as
    // the dialogs have always been placed.
    const QRect area = ScreenInfo::availableGeometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void BDialog::setTitle(const QString& title)
{
    ui.labelTitle->setText(title);
    QDialog::setWindowTitle(title);
}

void BDialog::setWindowTitle(const QString& title, const QString& iconPath)
{
    ui.labelTitle->setText(title);
    const QIcon icon(iconPath);
    ui.titleIcon->setIcon(icon);
    QDialog::setWindowTitle(title);
    setWindowIcon(icon);
}

void BDialog::setTitleIcon(const QString& iconPath)
{
    const QIcon icon(iconPath);
    ui.titleIcon->setIcon(icon);
    setWindowIcon(icon);
    ui.titleIcon->show();
}

void BDialog::setTitleIconVisible(bool visible)
{
    ui.titleIcon->setVisible(visible);
}

void BDialog::setMinButtonHidden(bool hidden)
{
    ui.pushButtonMIN->setHidden(hidden);
}

void BDialog::showMaxButton()
{
    ui.pushButtonMax->show();
}

void BDialog::setTranslucent(bool on)
{
    setAttribute(Qt::WA_TranslucentBackground, on);
    if (!on)
        setStyleSheet(QStringLiteral("KOVXU--BDialog #outWidget{border-radius:0px;}"));
}

namespace {

// Runs a placement at the window's first exposure, then removes itself.
class PlaceWhenExposed : public QObject
{
public:
    PlaceWhenExposed(QWidget* owner, std::function<void()> place) : QObject(owner), m_place(std::move(place))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !static_cast<QExposeEvent*>(event)->region().isEmpty() &&
            m_place) {
            std::function<void()> place = std::move(m_place);
            m_place = nullptr;
            deleteLater();
            place();
        }
        return false;
    }

private:
    std::function<void()> m_place;
};

}  // namespace

void BDialog::placeOnScreen(QWidget* window, std::function<void()> place)
{
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed()) {
        place();
        return;
    }
    handle->installEventFilter(new PlaceWhenExposed(window, std::move(place)));
}

void BDialog::placeBeside(QWidget* dialog, QWidget* owner)
{
    auto* frame = qobject_cast<BDialog*>(dialog);
    if (!frame || !owner)
        return;
    QPointer<QWidget> kept(owner);
    placeOnScreen(frame, [frame, kept] {
        if (kept)
            frame->moveBesideRect(kept->frameGeometry());
    });
}

namespace {
QPointer<QWidget> g_mainPanel;
}  // namespace

void BDialog::setMainPanel(QWidget* panel)
{
    g_mainPanel = panel;
}

QWidget* BDialog::mainPanel()
{
    return g_mainPanel.data();
}

bool BDialog::event(QEvent* event)
{
    // The show event comes before the native window is mapped, while its transient parent is
    // still read from it.
    if (event->type() == QEvent::Show && !parentWidget() && !mStandalone) {
        QWidget* panel = mainPanel();
        if (QWindow* handle = windowHandle()) {
            QWindow* owner = panel && panel != this && panel->isVisible() ? panel->windowHandle() : nullptr;
            handle->setTransientParent(owner);
        }
    }
    return QDialog::event(event);
}

void BDialog::moveBesideRect(QRect rect)
{
    const int w = width();
    const int h = height();
    const int x = rect.x() < w + 1 ? rect.x() + rect.width() + 1 : rect.x() - w - 1;
    int y = rect.y() + 50;
    const int bottom = ScreenInfo::availableGeometry().bottomRight().y();
    if (y + h > bottom)
        y = bottom - h;
    move(x, y);
}

void BDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton && event->pos().y() < 30)
        mDragPosition = event->pos();
}

void BDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    if (mDragPosition.isNull())
        return;
    const QPoint topLeft = event->globalPos() - mDragPosition;
    if (!topLeft.isNull())
        move(topLeft);
}

void BDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        mDragPosition = QPoint();
}

void BDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !mFocusWidget)
        return;
    // Restored from the minimised state (by the task bar or the window manager): hand the focus
    // back once the restore has been handled.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, &BDialog::onSetFocusWidget);
}

void BDialog::on_titleButtonGroup_clicked(int id)
{
    if (id == 0) {
        mFocusWidget = focusWidget();
        if (mFocusWidget &&
            (mFocusWidget == ui.dialogTitleBarWidget || ui.dialogTitleBarWidget->isAncestorOf(mFocusWidget)))
            mFocusWidget = mLastFocus.data();
        showMinimized();
    } else if (id == 2 && mCloseEnabled) {
        if (isModal())
            reject();
        else
            close();
    } else if (id == 1) {
        if (isMaximized()) {
            showNormal();
            ui.pushButtonMax->setIcon(QIcon(QString::fromUtf8(kMaxIcon)));
        } else {
            showMaximized();
            ui.pushButtonMax->setIcon(QIcon(QString::fromUtf8(kRecoverIcon)));
        }
    } else if (isMinimized()) {
        showNormal();
    }
}

void BDialog::onSetFocusWidget()
{
    if (!mFocusWidget)
        return;
    // A click on the close button, with closing held off, brings the window forward again; the
    // button takes no focus, so the focus handed back afterwards stays where it was.
    mCloseEnabled = false;
    ui.pushButtonClose->click();
    QCoreApplication::processEvents();
    mCloseEnabled = true;
    activateWindow();
    if (mFocusWidget)
        mFocusWidget->setFocus(Qt::OtherFocusReason);
    mFocusWidget = nullptr;
}

}  // namespace KOVXU
