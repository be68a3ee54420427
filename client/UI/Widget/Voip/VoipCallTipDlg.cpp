/*
 * Builds the incoming-call notice in the base dialog's work widget and turns what the user does
 * into two signals. A show places the window and starts the ring tone; either button stops the
 * tone, hides the window and then emits its signal, while a close emits the rejection.
 * m_ringStopped links these paths: startRing clears it only after the tone has started, and
 * stopRing does nothing while it is set. The service object must be installed before the
 * constructor runs, since that asks it for the resource folder.
 */
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"

#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMovie>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace KOVXU {

namespace {

const char* const kTipWhere = "KOVXU::VoipCallTipDlg";

// The buttons show pictures only; a screen reader says what they do.
QPushButton* IconButton(QWidget* parent, const char* name, const char* icon, const QSize& iconSize,
                        const char* spoken)
{
    // The button belongs to the parent. The spoken name is decoded as UTF-8 because the callers
    // pass Chinese words; the object name and icon path are plain ASCII.
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromUtf8(spoken));
    button->setFixedSize(60, 23);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(iconSize);
    // The picture is the whole button: no frame or fill of a push button around it.
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:0px;}"));
    return button;
}

}  // namespace

VoipCallTipDlg::VoipCallTipDlg(QWidget* parent) : BDialog(parent, true)
{
    QWidget* form = new QWidget(mWorkWidget);
    form->setObjectName(QStringLiteral("VoipCallTipDlg"));
    form->setWindowTitle(QStringLiteral("VoipCallTipDlg"));
    auto* work = new QVBoxLayout(mWorkWidget);
    work->setContentsMargins(0, 0, 0, 0);
    work->addWidget(form);

    auto* verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    labelMovie = new QLabel(form);
    labelMovie->setObjectName(QStringLiteral("labelMovie"));
    labelMovie->setFixedSize(58, 54);
    // Stands only until the movie is set or the label is cleared at the end of the constructor.
    labelMovie->setText(QStringLiteral("TextLabel"));
    horizontalLayout_2->addWidget(labelMovie);
    TextTipLabel = new QLabel(form);
    TextTipLabel->setObjectName(QStringLiteral("TextTipLabel"));
    TextTipLabel->setMinimumSize(120, 16);
    TextTipLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The caller's name in the dark text colour of the other windows: a pale tint is hard to read
    // on the tip's white.
    TextTipLabel->setStyleSheet(
        QStringLiteral("font: 10pt \"%1\";\ncolor: rgb(31, 41, 51);").arg(QString::fromUtf8("微软雅黑")));
    // Keeps Qt from interpreting a caller's name as rich text; HTML tags in it appear as typed.
    TextTipLabel->setTextFormat(Qt::PlainText);
    TextTipLabel->setAlignment(Qt::AlignCenter);
    TextTipLabel->setText(QString::fromUtf8("xxx语音呼叫您！"));
    horizontalLayout_2->addWidget(TextTipLabel);
    verticalLayout->addLayout(horizontalLayout_2);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    AcceptButton =
        IconButton(form, "AcceptButton", ":/Voip/Skins_1/Icon/voip_accept.png", QSize(59, 23), "接听");
    RejectButton =
        IconButton(form, "RejectButton", ":/Voip/Skins_1/Icon/voip_close.png", QSize(60, 23), "拒绝");
    horizontalLayout->addWidget(AcceptButton);
    horizontalLayout->addWidget(RejectButton);
    verticalLayout->addLayout(horizontalLayout);

    // Set before the first show, because setWindowFlags hides a window that is already visible.
    setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip | Qt::WindowStaysOnTopHint);
    setTitle(tr("语音"));
    // The ringing picture; a missing file leaves the label empty.
    auto* movie = new QMovie(
        VoipCallServices::instance()->ResourceFolder() + QStringLiteral("Skins_1/gif/VOIPCall.gif"),
        QByteArray(), labelMovie);
    if (movie->isValid()) {
        // The animation is drawn larger than its label: scaled to the label's height and centred,
        // its outer ring stays whole.
        const int side = qMin(labelMovie->width(), labelMovie->height());
        // For the 58 x 54 label the side is 54, which leaves two pixels free at the left and
        // right.
        movie->setScaledSize(QSize(side, side));
        labelMovie->setAlignment(Qt::AlignCenter);
        labelMovie->setMovie(movie);
        movie->start();
    } else {
        labelMovie->clear();
    }
    connect(AcceptButton, &QPushButton::clicked, this, &VoipCallTipDlg::slt_clickAccept);
    connect(RejectButton, &QPushButton::clicked, this, &VoipCallTipDlg::slt_clickReject);
}

VoipCallTipDlg::~VoipCallTipDlg()
{
    stopRing();
}

void VoipCallTipDlg::SetLabelText(const QString& text)
{
    RCS_LOG(3, kTipWhere, "set Voip Invate Name:%s", qPrintable(text));
    m_labelText = text;
    TextTipLabel->setWordWrap(true);
    TextTipLabel->setText(text);
}

void VoipCallTipDlg::slt_clickAccept()
{
    // Tone and window are gone before the signal, so a directly connected slot finds ringing()
    // false. hide() sends no close event, so closeEvent does not add a rejection to the answer.
    stopRing();
    hide();
    emit sgnl_ButtonAcceptClick();
}

void VoipCallTipDlg::slt_clickReject()
{
    stopRing();
    hide();
    emit sgnl_ButtonRejectClick();
}

void VoipCallTipDlg::stopRing()
{
    // Lets the callers overlap: after a button has stopped the tone, the destructor's call returns
    // here and the service is not asked again.
    if (m_ringStopped)
        return;
    VoipCallServices::instance()->StopRing();
    m_ringStopped = true;
}

void VoipCallTipDlg::startRing()
{
    // When the tone does not start the flag keeps its value, so a silent tip stays marked as
    // stopped.
    if (StartVoipRingTone())
        m_ringStopped = false;
}

void VoipCallTipDlg::showEvent(QShowEvent* event)
{
    // The size comes first because the position below is computed from width() and height(). With
    // a work area of 1920 x 1040 at the origin, bottomRight() is (1919, 1039) and the tip moves to
    // (1639, 899).
    setFixedSize(280, 140);
    // The bottom-right corner of the work area (a taskbar's strip excluded).
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QPoint corner = screen->availableGeometry().bottomRight();
        move(corner.x() - width(), corner.y() - height());
    }
    startRing();
    QDialog::showEvent(event);
}

void VoipCallTipDlg::closeEvent(QCloseEvent* event)
{
    // Here the signal precedes the stop, so a directly connected slot still sees ringing() true
    // while the tone plays. If that slot calls stopRing itself, the next line does nothing.
    emit sgnl_ButtonRejectClick();
    stopRing();
    QDialog::closeEvent(event);
}

}  // namespace KOVXU
