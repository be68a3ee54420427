/*
 * Lays out a small frameless window in the corner of the work area and watches its two bars
 * through eventFilter, since they are plain widgets with no handlers of their own. A press on a
 * close spot just hides the window; the one-shot timer keeps running, and its close is what
 * deletes the object. The window must therefore be created with new, and a pointer kept to it is
 * stale once the timer has closed it.
 */
#include "client/UI/Dialog/InstructionForWin7.h"

#include "client/UI/Base/ScreenInfo.h"
#include "client/core/KovPathFunctions.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace eLum {

InstructionForWin7::InstructionForWin7(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("InstructionForWin7"));
    resize(418, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBarWidget"));
    m_topBar->setFixedSize(418, 28);
    m_topBar->setStyleSheet(
        QStringLiteral("background-image: url(:/MainWindow/Skins_1/Background/win7assist_top.png);"));
    // Without tracking, moves arrive only while a button is held, and the hand cursor over the
    // close spot would not appear.
    m_topBar->setMouseTracking(true);
    layout->addWidget(m_topBar);
    m_movie = new QLabel(this);
    m_movie->setObjectName(QStringLiteral("axWidget"));
    m_movie->setAlignment(Qt::AlignCenter);
    // The stretch gives the picture what the bars leave: 300 - 28 - 36 = 236 pixels of height.
    layout->addWidget(m_movie, 1);
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomWidget"));
    m_bottomBar->setFixedSize(418, 36);
    m_bottomBar->setStyleSheet(
        QStringLiteral("background-image: url(:/MainWindow/Skins_1/Background/win7assist_footer.png);"));
    layout->addWidget(m_bottomBar);
    setWindowTitle(QStringLiteral("小助手"));

    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    m_moviePath = GetClientPath(kPathResources) + QStringLiteral("Skins_1/flash/win7Assist.swf");
    QString still = m_moviePath;
    // Swaps the last four characters, so the path must end in a three-letter extension:
    // win7Assist.swf becomes win7Assist.png.
    still.replace(still.size() - 4, 4, QStringLiteral(".png"));
    const QPixmap picture(still);
    if (!picture.isNull())
        m_movie->setPixmap(picture);

    // Uses the size set by resize above. On a work area of 1920 by 1040 at the origin the corner
    // is (1919, 1039), and the window goes to (1499, 737).
    const QPoint corner = KOVXU::ScreenInfo::availableGeometry().bottomRight();
    move(corner.x() - width() - 2, corner.y() - height() - 2);
    m_topBar->installEventFilter(this);
    m_bottomBar->installEventFilter(this);
    auto* closeTimer = new QTimer(this);
    closeTimer->setObjectName(QStringLiteral("closeTimer"));
    closeTimer->setSingleShot(true);
    connect(closeTimer, &QTimer::timeout, this, &QWidget::close);
    closeTimer->start(30000);
}

bool InstructionForWin7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Positions are relative to the watched bar while the spots are computed from the window's
        // width; they agree because both are 418 wide. The top spot then covers x 382 to 403 and
        // the bottom one 338 to 397.
        if (press->button() == Qt::LeftButton &&
            ((watched == m_bottomBar && bottomCloseSpot().contains(press->pos())) ||
             (watched == m_topBar && topCloseSpot().contains(press->pos()))))
            hide();
    } else if (event->type() == QEvent::MouseMove && watched == m_topBar) {
        const auto* move = static_cast<QMouseEvent*>(event);
        setCursor(topCloseSpot().contains(move->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The event is not consumed, so the bar still receives it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace eLum
