#include "client/UI/Widget/Input/ScreenCutDialog.h"

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <cstring>

namespace {

QImage (*g_grabSource)() = nullptr;

QImage GrabDesktop()
{
    if (g_grabSource)
        return g_grabSource();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(QApplication::desktop()->winId()).toImage();
}

}  // namespace

QImage DimImage(const QImage& image)
{
    QImage out = image.copy();
    const int lineBytes = out.width() * out.depth() / 8;
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        int i = 0;
        // Eight bytes at a time: shift the word and clear the bit each byte got from its neighbour.
        for (; i + 8 <= lineBytes; i += 8) {
            quint64 word;
            std::memcpy(&word, line + i, 8);
            word = (word >> 1) & Q_UINT64_C(0x7F7F7F7F7F7F7F7F);
            std::memcpy(line + i, &word, 8);
        }
        for (; i < lineBytes; ++i)
            line[i] = static_cast<uchar>(line[i] >> 1);
    }
    return out;
}

void ScreenCutDialog::setGrabSource(QImage (*source)())
{
    g_grabSource = source;
}

ScreenCutDialog::ScreenCutDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    m_pressed = false;
    m_fixed = false;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowFullScreen);
    const QRect desktop = QApplication::desktop()->geometry();
    m_screenWidth = desktop.width();
    m_screenHeight = desktop.height();
    setGeometry(0, 0, m_screenWidth, m_screenHeight);
    m_desktop = GrabDesktop();
    m_dimmed = DimImage(m_desktop);

    const QIcon icons[3] = {QIcon(QStringLiteral(":/Chat/Skins_1/Icon/ScreenCutEsc.png")),
                            QIcon(QStringLiteral(":/Chat/Skins_1/Icon/ScreenCutOK.png")),
                            QIcon(QStringLiteral(":/Chat/Skins_1/Icon/ScreenCutDel.png"))};
    const QString texts[3] = {QStringLiteral("重新截图"), QStringLiteral("完成截图"),
                              QStringLiteral("退出截图")};
    m_pMenu = new QMenu(this);
    m_pMenuRecapture = m_pMenu->addAction(icons[0], texts[0]);
    m_pMenuFinish = m_pMenu->addAction(icons[1], texts[1]);
    m_pMenuQuit = m_pMenu->addAction(icons[2], texts[2]);
    connect(m_pMenu, &QMenu::triggered, this, &ScreenCutDialog::sl_RightMenuTriggered);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("toolBar"));
    m_pToolBar->setStyleSheet(QStringLiteral(
        "#toolBar{background:#ecf6ff}#toolBar QToolButton{border:0px;max-height:22px;max-width:22px;}"
        "#toolBar QToolButton:hover{background:#ffffff;}"));
    m_pBarRecapture = m_pToolBar->addAction(icons[0], texts[0]);
    m_pBarFinish = m_pToolBar->addAction(icons[1], texts[1]);
    m_pBarQuit = m_pToolBar->addAction(icons[2], texts[2]);
    connect(m_pToolBar, &QToolBar::actionTriggered, this, &ScreenCutDialog::sl_RightMenuTriggered);
    m_pToolBar->hide();
}

ScreenCutDialog::~ScreenCutDialog() = default;

QPixmap ScreenCutDialog::cutPixmap() const
{
    QPixmap pixmap(m_selection.size());
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.drawImage(QPoint(0, 0), m_desktop, m_selection);
    return pixmap;
}

void ScreenCutDialog::recapture()
{
    m_fixed = false;
    m_selection = QRect(m_selection.topLeft(), QSize(0, 0));
    m_pToolBar->hide();
    update();
}

void ScreenCutDialog::sl_RightMenuTriggered(QAction* action)
{
    if (action == m_pMenuRecapture || action == m_pBarRecapture)
        recapture();
    else if (action == m_pMenuFinish || action == m_pBarFinish)
        accept();
    else if (action == m_pMenuQuit || action == m_pBarQuit)
        reject();
}

void ScreenCutDialog::placeToolBar()
{
    m_pToolBar->show();
    m_pToolBar->adjustSize();
    const int barWidth = m_pToolBar->width();
    const int barHeight = m_pToolBar->height();
    const int x = qMax(0, m_selection.x() + m_selection.width() - barWidth);
    const int roomBelow = m_screenHeight - m_selection.y() - m_selection.height() - 1;
    int y;
    if (roomBelow >= barHeight)
        y = m_selection.y() + m_selection.height() + 1;
    else if (m_selection.y() < barHeight + 1)
        y = m_selection.y() + 1;
    else
        y = m_selection.y() - barHeight - 1;
    m_pToolBar->move(x, y);
}

void ScreenCutDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_fixed) {
        m_pressed = true;
        m_startPoint = event->pos();
        m_selection = QRect(m_startPoint, QSize(0, 0));
    } else if (event->button() == Qt::RightButton) {
        if (!m_fixed)
            reject();
        else if (m_selection.contains(event->pos()))
            m_pMenu->popup(QCursor::pos());
        else
            recapture();
    }
    QWidget::mousePressEvent(event);
}

void ScreenCutDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && !m_fixed) {
        const QPoint p = event->pos();
        m_selection = QRect(QPoint(qMin(p.x(), m_startPoint.x()), qMin(p.y(), m_startPoint.y())),
                            QPoint(qMax(p.x(), m_startPoint.x()), qMax(p.y(), m_startPoint.y())));
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ScreenCutDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (m_selection.width() != 0 && m_selection.height() != 0) {
            m_fixed = true;
            placeToolBar();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void ScreenCutDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_selection.contains(event->pos()))
        accept();
    QWidget::mouseDoubleClickEvent(event);
}

void ScreenCutDialog::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        reject();
}

void ScreenCutDialog::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_dimmed);
    painter.drawImage(m_selection.topLeft(), m_desktop, m_selection);
    painter.drawRect(m_selection);
}
