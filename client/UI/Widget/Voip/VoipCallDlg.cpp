/*
 * Drives one voice-call panel as a small state machine: the call buttons and the bus events both
 * lead to setStyle, which stores the style, toggles the controls and handles the ring. customEvent
 * filters events by peer and then by session before it acts on them. The session id ties the panel
 * to the call service; the reject, cancel and close slots set it back to -1 last, because their
 * earlier steps still need it. The role is kept when the style returns to 0, so an ending can
 * still choose its note.
 */
#include "client/UI/Widget/Voip/VoipCallDlg.h"

#include "client/UI/Widget/SignalShowWidget.h"
#include "client/UI/Widget/Voip/KovVoiceSliderWidget.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"
#include "client/api/MessageData.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "xml/CXML.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace KOVXU {

namespace {

const char* const kPanelWhere = "KOVXU::VoipCallDlg";
constexpr int kVoipEvent = 0xB009;

// The buttons show pictures only; a screen reader says what they do.
QPushButton* CallButton(QWidget* parent, const char* name, const char* icon, const char* spoken)
{
    // The parent owns the button. Icon size and fixed size are both 60 by 23, so the picture
    // covers the whole button.
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromUtf8(spoken));
    button->setFixedSize(60, 23);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(60, 23));
    return button;
}

QPushButton* MuteButton(QWidget* parent, const char* name, const char* icon, const char* spoken)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromUtf8(spoken));
    // Checkable, so the button keeps showing the muted state after the click; slt_ForbidSpk and
    // slt_ForbidMic flip their own flags in step with it.
    button->setCheckable(true);
    button->setMinimumSize(16, 14);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

eLum::KovVoiceSliderWidget* Slider(QWidget* parent, const char* name)
{
    auto* slider = new eLum::KovVoiceSliderWidget(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setMinimumWidth(100);
    return slider;
}

// The item has no owner until it is passed to a layout's addItem, which takes it over. A pair of
// these around a row or column shares the spare room and keeps the content centred.
QSpacerItem* Expanding(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal
               ? new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)
               : new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

}  // namespace

// setupForm must run first, since the slider, signal and connect lines use the widgets it creates.
// Attach is paired with the Detach in the destructor.
VoipCallDlg::VoipCallDlg(QWidget* parent) : QWidget(parent)
{
    setupForm();
    KovEventMgr::GetInstance()->Attach(this);
    VoipCallServices* services = VoipCallServices::instance();
    m_micVolume = services->MicVolume();
    m_spkVolume = services->SpeakerVolume();
    m_talkTimer = new QTimer(this);
    VoiceSlider->setRange(1, 100);
    loudspkSlider->setRange(1, 100);
    // The stored volumes are put into the sliders before valueChanged is connected, so opening a
    // panel does not send them back to the service.
    VoiceSlider->setValue(m_micVolume);
    loudspkSlider->setValue(m_spkVolume);
    slt_NetChange(4);

    connect(loudspkButton, &QPushButton::clicked, this, &VoipCallDlg::slt_ForbidSpk);
    connect(voiceButton, &QPushButton::clicked, this, &VoipCallDlg::slt_ForbidMic);
    connect(loudspkSlider, &eLum::KovVoiceSliderWidget::valueChanged, this, &VoipCallDlg::slt_SpkChange);
    connect(VoiceSlider, &eLum::KovVoiceSliderWidget::valueChanged, this, &VoipCallDlg::slt_MicChange);
    connect(CancelButton, &QPushButton::clicked, this, &VoipCallDlg::slt_Cancel);
    connect(acceptButton, &QPushButton::clicked, this, &VoipCallDlg::slt_Accept);
    connect(rejectButton, &QPushButton::clicked, this, &VoipCallDlg::slt_Reject);
    connect(closeButton, &QPushButton::clicked, this, &VoipCallDlg::slt_Close);
    connect(m_talkTimer, &QTimer::timeout, this, &VoipCallDlg::slt_UpdateTimer);
}

// The ring is stopped here because it plays through the shared service and would otherwise go on
// after the panel is gone.
VoipCallDlg::~VoipCallDlg()
{
    m_talkTimer->stop();
    // Deleting a child object early also takes it off its parent's list, so QWidget's own cleanup
    // does not delete the timer a second time.
    delete m_talkTimer;
    m_talkTimer = nullptr;
    // The tip window is created without a parent, so this is the one place that frees it. Deleting
    // null, when no tip was ever made, does nothing.
    delete m_tip;
    m_tip = nullptr;
    stopRing();
    KovEventMgr::GetInstance()->Detach(this);
}

// Builds the controls of every style once; later changes only show or hide them through setStyle.
// Layouts created without a parent get one when they are added to another layout.
void VoipCallDlg::setupForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("voipForm"));
    form->setWindowTitle(QStringLiteral("voipCall"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form);

    auto* horizontalLayout_3 = new QHBoxLayout(form);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->addItem(Expanding(Qt::Horizontal));
    auto* verticalLayout_4 = new QVBoxLayout();
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(3);
    horizontalLayout_3->addLayout(verticalLayout_4);
    horizontalLayout_3->addItem(Expanding(Qt::Horizontal));

    verticalLayout_4->addItem(Expanding(Qt::Vertical));
    textTip = new QLabel(form);
    textTip->setObjectName(QStringLiteral("textTip"));
    // Plain text keeps QLabel from guessing at rich text, so markup characters in a message are
    // shown as they are.
    textTip->setTextFormat(Qt::PlainText);
    textTip->setAlignment(Qt::AlignCenter);
    textTip->setText(QString::fromUtf8("等待对方接受邀请..."));
    verticalLayout_4->addWidget(textTip);

    voiceWidget = new QWidget(form);
    voiceWidget->setObjectName(QStringLiteral("voiceWidget"));
    auto* voiceRows = new QVBoxLayout(voiceWidget);
    voiceRows->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(2);
    horizontalLayout_5->setContentsMargins(4, 0, 0, 0);
    loudspkButton =
        MuteButton(voiceWidget, "loudspkButton", ":/Voip/Skins_1/Icon/voip_loudspeaker.png", "扬声器");
    loudspkSlider = Slider(voiceWidget, "loudspkSlider");
    horizontalLayout_5->addItem(Expanding(Qt::Horizontal));
    horizontalLayout_5->addWidget(loudspkButton);
    horizontalLayout_5->addWidget(loudspkSlider);
    horizontalLayout_5->addItem(Expanding(Qt::Horizontal));
    voiceRows->addLayout(horizontalLayout_5);
    auto* horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(6);
    voiceButton = MuteButton(voiceWidget, "voiceButton", ":/Voip/Skins_1/Icon/voip_microphone.png", "麦克风");
    VoiceSlider = Slider(voiceWidget, "VoiceSlider");
    horizontalLayout_4->addItem(Expanding(Qt::Horizontal));
    horizontalLayout_4->addWidget(voiceButton);
    horizontalLayout_4->addWidget(VoiceSlider);
    horizontalLayout_4->addItem(Expanding(Qt::Horizontal));
    voiceRows->addLayout(horizontalLayout_4);
    verticalLayout_4->addWidget(voiceWidget);

    buttomWidget = new QWidget(form);
    buttomWidget->setObjectName(QStringLiteral("buttomWidget"));
    auto* horizontalLayout_2 = new QHBoxLayout(buttomWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(2);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    signalTimeWidget = new QWidget(buttomWidget);
    signalTimeWidget->setObjectName(QStringLiteral("signalTimeWidget"));
    auto* verticalLayout_2 = new QVBoxLayout(signalTimeWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 2, 0, 0);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(1);
    horizontalLayout->setContentsMargins(0, 12, 0, 0);
    SignalWidget = new eLum::SignalShowWidget(signalTimeWidget, 5);
    SignalWidget->setObjectName(QStringLiteral("SignalWidget"));
    SignalWidget->setMinimumSize(26, 16);
    tmrLabel = new QLabel(signalTimeWidget);
    tmrLabel->setObjectName(QStringLiteral("tmrLabel"));
    tmrLabel->setMinimumHeight(16);
    tmrLabel->setMargin(0);
    tmrLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tmrLabel->setText(QStringLiteral("00:00"));
    horizontalLayout->addWidget(SignalWidget);
    horizontalLayout->addWidget(tmrLabel);
    verticalLayout_2->addLayout(horizontalLayout);
    horizontalLayout_2->addWidget(signalTimeWidget);
    widget = new QWidget(buttomWidget);
    widget->setObjectName(QStringLiteral("widget"));
    auto* verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    CancelButton = CallButton(widget, "CancelButton", ":/Voip/Skins_1/Icon/voip_close.png", "取消");
    acceptButton = CallButton(widget, "acceptButton", ":/Voip/Skins_1/Icon/voip_accept.png", "接听");
    QIcon accept;
    accept.addFile(QStringLiteral(":/Voip/Skins_1/Icon/voip_accept.png"), QSize(), QIcon::Normal, QIcon::Off);
    accept.addFile(QStringLiteral(":/Voip/Skins_1/Icon/voip_accept.png"), QSize(), QIcon::Selected,
                   QIcon::Off);
    accept.addFile(QStringLiteral(":/Voip/Skins_1/Icon/voip_accept_click.png"), QSize(), QIcon::Selected,
                   QIcon::On);
    acceptButton->setIcon(accept);
    rejectButton = CallButton(widget, "rejectButton", ":/Voip/Skins_1/Icon/voip_close.png", "拒绝");
    closeButton = CallButton(widget, "closeButton", ":/Voip/Skins_1/Icon/voip_close.png", "挂断");
    // The four call buttons share one column, and a hidden widget takes no room in a layout. A
    // style that shows one button therefore needs one row, and the incoming style needs two.
    for (QPushButton* b : {CancelButton, acceptButton, rejectButton, closeButton})
        verticalLayout->addWidget(b);
    horizontalLayout_2->addWidget(widget);
    horizontalLayout_2->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_4->addWidget(buttomWidget);
    verticalLayout_4->addItem(Expanding(Qt::Vertical));
}

void VoipCallDlg::setChatWindow(QWidget* chatWindow)
{
    if (chatWindow)
        m_chatWindow = chatWindow;
}

// The peer id is also the event filter: customEvent drops everything while it is empty. It has to
// be set before slt_StartCall, which dials this id.
void VoipCallDlg::setCallInfo(const QString& callId, const QString& peerId)
{
    m_callId = callId;
    m_peerId = peerId;
}

// Style 3 is left out on purpose of the test: an incoming call that still rings is not the panel's
// own. An idle panel may still hold an old session id, which is why the style is checked as well
// as the id.
bool VoipCallDlg::ownCallGoing() const
{
    return m_sessionId.load() >= 0 && (m_style == 1 || m_style == 2 || m_style == 4);
}

void VoipCallDlg::setSessionId(int sessionId)
{
    // Both sides called at once and the user took the other's call: the panel's own call is
    // ended first, so that neither side is left with a call that nothing shows any more.
    const int old = m_sessionId.load();
    // The style still describes the old call here, so callers must store the session before they
    // change the style. Example: in style 2 with session 7, setSessionId(9) closes 7, takes it off
    // the friend list and then stores 9. Passing 7 again closes nothing and only records it once
    // more.
    if (old != sessionId && ownCallGoing()) {
        RCS_LOG(2, kPanelWhere, "%s", "the panel's own call gives way to the call taken");
        VoipCallServices::instance()->CloseCall(old);
        UnInitSessionID(old);
    }
    m_sessionId = sessionId;
    VoipCallServices::instance()->AddSessionToFriendList(sessionId, m_peerId);
}

// Only the friend list is told; m_sessionId keeps its value. The value -1 is normal here, as
// setStyle(0) also runs on a panel that has had no call.
void VoipCallDlg::UnInitSessionID(int sessionId)
{
    if (sessionId == -1) {
        RCS_LOG(3, kPanelWhere, "%s", "此时还没有进行过voip通话");
        return;
    }
    VoipCallServices::instance()->RemoveSessionFromFriendList(sessionId);
}

// Checks the three values and passes them on; nothing is stored in the panel. A bad value is
// logged and the call data is not sent.
void VoipCallDlg::CllerInitVoIPData(int nSessionId, const QString& strRemoteId, int nLocalRole)
{
    if (nSessionId == -1) {
        RCS_LOG(1, kPanelWhere, "%s", "voipcalldlg传入的nSessionId不合法");
        return;
    }
    if (strRemoteId.isEmpty()) {
        RCS_LOG(1, kPanelWhere, "%s", "voipcalldlg传入的strRemoteId为空");
        return;
    }
    if (nLocalRole == -1) {
        RCS_LOG(1, kPanelWhere, "%s", "voipcalldlg传入的nLocalRole非法");
        return;
    }
    VoipCallServices::instance()->CallerInitVoipData(nSessionId, strRemoteId, nLocalRole);
}

void VoipCallDlg::setStyle(int style)
{
    // The style is stored before the signal goes out, so a directly connected slot that asks
    // style() gets the new value. The controls have not changed yet at that moment.
    m_style = style;
    emit sgnl_VoipStyleChanged(style);
    // Every style change first takes down the busy-media tip and its ring. A style 3 that finds
    // media still running shows the tip again below.
    if (m_tip) {
        m_tip->hide();
        m_tip->stopRing();
    }
    auto show = [](std::initializer_list<QWidget*> widgets, bool shown) {
        for (QWidget* w : widgets)
            w->setVisible(shown);
    };
    switch (style) {
        case 0:
            show({acceptButton, rejectButton, CancelButton, closeButton, textTip, voiceWidget,
                  signalTimeWidget},
                 false);
            stopRing();
            m_talking = false;
            // The session leaves the friend list, but m_sessionId stays set because the ending
            // slots pass it to CloseCall afterwards. m_role is left alone too, since they read it
            // to choose the note.
            UnInitSessionID(m_sessionId.load());
            break;
        case 1:
        case 2:
            show({acceptButton, rejectButton, closeButton, voiceWidget, signalTimeWidget}, false);
            show({CancelButton, textTip}, true);
            textTip->setText(style == 1 ? tr("正在连接……") : tr("正在呼叫……"));
            // Style 1 is silent, and the ring-back starts with style 2, which the "ringing" event
            // sets. Both mark this user as the caller with role 1.
            if (style == 1)
                stopRing();
            else
                startRing();
            m_talking = false;
            m_role = 1;
            break;
        case 3:
            m_talking = false;
            m_role = 2;
            // While media is being recorded or previewed, the strip does not ring or change its
            // controls; the tip asks the user instead. The break still leads to the height update
            // below.
            if (VoipCallServices::instance()->MediaRecordingOrPreviewing()) {
                showBusyMediaTip();
                break;
            }
            emit sgnl_CloseRightWidget();
            show({acceptButton, rejectButton, textTip}, true);
            show({CancelButton, closeButton, voiceWidget, signalTimeWidget}, false);
            textTip->setText(tr("来电……"));
            startRing();
            break;
        case 4:
            show({acceptButton, rejectButton, CancelButton, textTip}, false);
            show({closeButton, voiceWidget, signalTimeWidget}, true);
            stopRing();
            m_talking = true;
            break;
        // An unknown style is stored and announced, but the controls, ring, role and talking flag
        // stay as they were.
        default:
            break;
    }
    fitHeightToStyle();
}

void VoipCallDlg::fitHeightToStyle()
{
    // The chat window gives the page at least 30 pixels; what a style shows needs more (the two
    // stacked answer buttons of an incoming call, the volume rows of a talk), and a page squeezed
    // below it draws its buttons over each other.
    if (QLayout* rows = layout()) {
        // Visibility has just changed, so the layout is recalculated before its minimum is read;
        // otherwise the old style's size could be used. Example: a minimum of 49 gives a height of
        // 49, while 20 is raised to 30.
        rows->activate();
        setMinimumHeight(qMax(30, rows->minimumSize().height()));
    }
}

void VoipCallDlg::showBusyMediaTip()
{
    // Remembered for slt_Accept, which closes the right-hand widget only then. The normal incoming
    // path has already done so when the ring starts.
    m_mediaBusyAtRing = true;
    const QString warning = tr("接听将影响您正在进行的音视频操作哦...");
    // The tip is created once and reused. Connecting it again on each call would make one click
    // run slt_Accept or slt_Reject several times.
    if (!m_tip) {
        m_tip = new VoipCallTipDlg(nullptr);
        connect(m_tip, &VoipCallTipDlg::sgnl_ButtonAcceptClick, this, &VoipCallDlg::slt_Accept);
        connect(m_tip, &VoipCallTipDlg::sgnl_ButtonRejectClick, this, &VoipCallDlg::slt_Reject);
    }
    const QString name = VoipCallServices::instance()->PeerShowName(m_peerId);
    // Both values go into one arg call, so they are replaced in a single pass. A peer name that
    // contains "%2" is shown as it is and does not swallow the warning text.
    m_tip->SetLabelText(QStringLiteral("%1 来电……\n\r%2").arg(name, warning));
    m_tip->show();
}

// The flag changes only if the tone file was found. Without the file the panel counts as not
// ringing, and stopRing has nothing to stop.
void VoipCallDlg::startRing()
{
    if (StartVoipRingTone())
        m_ringStopped = false;
}

void VoipCallDlg::stopRing()
{
    // Lets every style change call stopRing freely. A panel that is not ringing leaves the shared
    // ring service alone, so it does not silence a ring started by another panel.
    if (m_ringStopped)
        return;
    VoipCallServices::instance()->StopRing();
    m_ringStopped = true;
}

void VoipCallDlg::slt_StartCall()
{
    VoipCallServices* services = VoipCallServices::instance();
    const int session = services->CallNew(m_peerId.toUtf8());
    if (session < 0) {
        // A refused call is shown as failed at once: no event will ever come for it.
        RCS_LOG(1, kPanelWhere, "%s", "创建会话失败");
        // The role is set by hand because setStyle(0) does not touch it, and style 1, which would
        // set it, is never reached on this path.
        m_role = 1;
        setStyle(0);
        emit sgnl_DisplayNote(3);
        return;
    }
    // The order matters: setSessionId ends an earlier call of the panel while the old style is
    // still in place, and only then does style 1 announce the new one.
    setSessionId(session);
    CllerInitVoIPData(session, m_peerId, 1);
    setStyle(1);
    warnWithoutSoundDevice();
}

void VoipCallDlg::warnWithoutSoundDevice()
{
    // The call goes on all the same (the other side still hears or is heard where it can); the
    // user learns once, as he places or takes it, why it may stay silent.
    VoipCallServices* services = VoipCallServices::instance();
    if (!services->HasSoundDevices())
        services->WarnNoSoundDevice(this);
}

void VoipCallDlg::slt_Accept()
{
    if (m_mediaBusyAtRing) {
        emit sgnl_CloseRightWidget();
        m_mediaBusyAtRing = false;
    }
    // Style 4 comes first, so the ring and the tip are gone before other media is closed and the
    // call is accepted.
    setStyle(4);
    VoipCallServices* services = VoipCallServices::instance();
    if (services->MediaRecordingOrPreviewing())
        services->CloseRunningMedia();
    // The "talking" event starts the timer again. That only begins the current second anew;
    // m_talkSeconds is not reset.
    m_talkTimer->start(1000);
    services->AcceptCall(m_sessionId.load());
    warnWithoutSoundDevice();
}

// Also reached from EndVoip() when a call has not been answered, so it can end an outgoing call
// too. That is why the note depends on the role: 1 gives note 3, 2 gives note 5, and any other
// role gives 0.
void VoipCallDlg::slt_Reject()
{
    setStyle(0);
    m_talkSeconds = 0;
    if (m_talkTimer->isActive())
        m_talkTimer->stop();
    VoipCallServices* services = VoipCallServices::instance();
    services->StartFriendHermitTimer(m_peerId);
    services->CloseCall(m_sessionId.load());
    RCS_LOG(3, kPanelWhere, "此时的role：%d", m_role);
    emit sgnl_DisplayNote(m_role == 1 ? 3 : m_role == 2 ? 5 : 0);
    // Reset last, because setStyle(0) and CloseCall above both read the id. From here on, later
    // events of the ended session no longer match and are dropped.
    m_sessionId = -1;
}

void VoipCallDlg::slt_Cancel()
{
    setStyle(0);
    VoipCallServices::instance()->CloseCall(m_sessionId.load());
    RCS_LOG(3, kPanelWhere, "此时的role：%d", m_role);
    // Differs from slt_Reject for the caller: role 1 gives note 4, cancelled by the user, instead
    // of 3. Role 2 gives 5 in both.
    emit sgnl_DisplayNote(m_role == 1 ? 4 : m_role == 2 ? 5 : 0);
    m_sessionId = -1;
}

QString VoipCallDlg::resetTalkTime()
{
    m_talkTimer->stop();
    m_talkSeconds = 0;
    // The text is taken before the label is reset, so the caller gets the final talk time.
    // Example: a label at "01:05" returns "01:05" and then shows "00:00".
    const QString shown = tmrLabel->text();
    tmrLabel->setText(QStringLiteral("00:00"));
    return shown;
}

void VoipCallDlg::slt_Close()
{
    // With the style at 0 before CloseCall, a "closing" event for this call cannot report the end
    // a second time through endedByPeer.
    setStyle(0);
    const QString shown = resetTalkTime();
    VoipCallServices* services = VoipCallServices::instance();
    services->StartFriendHermitTimer(m_peerId);
    services->CloseCall(m_sessionId.load());
    emit sgnl_DisplayNoteAndTime(2, shown, true);
    m_sessionId = -1;
}

void VoipCallDlg::EndVoip()
{
    // Read once, before the slots run, since their setStyle(0) clears the flag. The log line and
    // the branch then always agree.
    const bool talkingNow = m_talking.load();
    RCS_LOG(3, kPanelWhere, "结束voip通话时，当前是否在通话中：%d", talkingNow ? 1 : 0);
    if (talkingNow) {
        RCS_LOG(3, kPanelWhere, "%s", "通话中我被搞死了，悲剧");
        slt_Close();
    } else {
        RCS_LOG(3, kPanelWhere, "%s", "未接通我就被搞死了，惨剧");
        slt_Reject();
    }
}

// The lost-network ending. A call that was not yet answered goes through slt_Cancel, so the caller
// sees note 4, where EndVoip() would give 3.
void VoipCallDlg::EndVoip(bool netLost)
{
    if (!netLost) {
        RCS_LOG(3, kPanelWhere, "%s", "当前网络正常");
        return;
    }
    const bool talkingNow = m_talking.load();
    RCS_LOG(3, kPanelWhere, "结束voip通话时，当前是否在通话中：%d", talkingNow ? 1 : 0);
    if (talkingNow)
        slt_Close();
    else
        slt_Cancel();
}

// Minutes and seconds are built digit by digit to keep leading zeros; hours are not padded.
// Example: 3725 gives h 1, m 125 / 60 = 2 and s 5, so "1:02:05"; 65 gives "01:05".
QString VoipCallDlg::formatTalkTime(int seconds)
{
    const int h = seconds / 3600;
    const int m = (seconds % 3600) / 60;
    const int s = seconds % 60;
    const QString minutes = QStringLiteral("%1%2:%3%4").arg(m / 10).arg(m % 10).arg(s / 10).arg(s % 10);
    return h > 0 ? QStringLiteral("%1:").arg(h) + minutes : minutes;
}

void VoipCallDlg::slt_UpdateTimer()
{
    // Each handled tick counts as one second, and the interval starts anew from here. If the timer
    // was already stopped, the count stays and only the label is written again.
    if (m_talkTimer->isActive()) {
        const int interval = m_talkTimer->interval();
        m_talkTimer->stop();
        ++m_talkSeconds;
        m_talkTimer->start(interval);
    }
    tmrLabel->setText(formatTalkTime(m_talkSeconds));
}

void VoipCallDlg::slt_ForbidSpk()
{
    // Muting sends 0 but leaves the slider where it is, so unmuting can send its value again.
    // Example: at 70 the first click sends 0 and the second sends 70. The slider starts at 1, so 0
    // comes only from muting.
    if (m_speakerOn)
        VoipCallServices::instance()->SetSpeakerVolume(0);
    else
        slt_SpkChange(loudspkSlider->value());
    m_speakerOn = !m_speakerOn;
    // The slider is locked while muted; moving it would send a volume and bring the sound back
    // while the button still shows mute.
    loudspkSlider->setEnabled(m_speakerOn);
}

void VoipCallDlg::slt_ForbidMic()
{
    // Works as slt_ForbidSpk does: 0 while muted, then the slider's kept value, with the slider
    // locked in between.
    if (m_micOn)
        VoipCallServices::instance()->SetMicVolume(0);
    else
        slt_MicChange(VoiceSlider->value());
    m_micOn = !m_micOn;
    VoiceSlider->setEnabled(m_micOn);
}

void VoipCallDlg::slt_SpkChange(int value)
{
    VoipCallServices::instance()->SetSpeakerVolume(value);
}

void VoipCallDlg::slt_MicChange(int value)
{
    VoipCallServices::instance()->SetMicVolume(value);
}

void VoipCallDlg::slt_NetChange(int level)
{
    SignalWidget->setLevel(level);
    SignalWidget->update();
}

// Several codes may share one note: 10004 and 30001 both give 10, and 10005 and 30005 both give 8.
int VoipCallDlg::noteForError(int code)
{
    switch (code) {
        case 10001:
            return 7;
        case 10002:
            return 6;
        case 10004:
        case 30001:
            return 10;
        case 10005:
        case 30005:
            return 8;
        case 10006:
            return 9;
        case 30006:
            return 1;
        case 30007:
            return 5;
        default:
            // 10003 and every code the table does not know: the call failed.
            return 3;
    }
}

// No CloseCall here, because the other side has already ended the call. The talk time is read by
// resetTalkTime before the label goes back to zero.
void VoipCallDlg::endedByPeer()
{
    setStyle(0);
    const QString shown = resetTalkTime();
    emit sgnl_DisplayNoteAndTime(2, shown, false);
}

void VoipCallDlg::customEvent(QEvent* event)
{
    if (!event) {
        RCS_LOG(1, kPanelWhere, "%s", "The *duzBaseEvent is NULL!");
        return;
    }
    // Other custom events may arrive here as well; those of another class or message id are left
    // without a log line.
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base || base->GetMsgId() != kVoipEvent)
        return;
    // The local copy keeps the bytes alive while SetDoc reads them through constData.
    const QByteArray body = base->GetBody();
    CXML document;
    document.SetDoc(body.constData());
    VoIPMessage message;
    message.parser(&document);
    // A panel that has no peer yet takes no event (an event without a remote id is not its).
    if (m_peerId.isEmpty() || message.m_strRemoteId != m_peerId) {
        RCS_LOG(3, kPanelWhere, "%s", "当前用户id不一致");
        return;
    }
    const QString type = message.m_strEventType;
    // An incoming call brings a session the panel does not know yet, so it is stored before the
    // session check below. Example: with an own call on session 7, an alert for session 9 leaves 7
    // in place and is then dropped by that check.
    if (type == QLatin1String("alerting")) {
        if (message.m_strRemoteId.isEmpty())
            RCS_LOG(1, kPanelWhere, "%s", "会话窗口存在时对端id为空");
        else if (message.m_sessionId == -1)
            RCS_LOG(1, kPanelWhere, "%s", "会话窗口存在时，上抛的Session id无效");
        else if (ownCallGoing() && message.m_sessionId != m_sessionId.load())
            // The peer calls while this panel's own call goes on (both called at once): the panel
            // keeps its call and its session, the incoming one rings with its own tip.
            RCS_LOG(2, kPanelWhere, "%s", "an incoming call while the panel's own call goes on");
        else
            setSessionId(message.m_sessionId);
    }
    if (message.m_sessionId != m_sessionId.load()) {
        RCS_LOG(3, kPanelWhere, "%s", "当前Session id不一致");
        return;
    }
    if (type == QLatin1String("ringing")) {
        setStyle(2);
        emit sgnl_AddVoipCallToSession();
    } else if (type == QLatin1String("alerting")) {
        QWidget* chat = m_chatWindow;
        // The strip takes the call only when its chat window is the active, visible one. Otherwise
        // the session stays stored but the style does not change. m_chatWindow is a QPointer, so a
        // destroyed window reads as null.
        if (chat && chat == QApplication::activeWindow() && !chat->isMinimized() && chat->isVisible()) {
            // Each incoming call shown gets a fresh call id; the peer id is the same one the
            // filter above has already matched.
            setCallInfo(CreateUuidString(), message.m_strRemoteId);
            setStyle(3);
            emit sgnl_AddVoipCallToSession();
            RCS_LOG(3, kPanelWhere, "%s", "收到来电！");
        }
    } else if (type == QLatin1String("talking")) {
        VoipCallServices::instance()->MarkFriendHermit(m_peerId);
        setStyle(4);
        m_talkTimer->start(1000);
    } else if (type == QLatin1String("closing")) {
        // At style 0 the call has already ended and its note has been sent, so a repeated
        // "closing" adds no second one.
        if (m_style != 0)
            endedByPeer();
    } else if (type == QLatin1String("netquality")) {
        slt_NetChange(message.m_netQuality);
    } else if (type == QLatin1String("error")) {
        setStyle(0);
        emit sgnl_DisplayNote(noteForError(message.m_errorCode));
    }
}

}  // namespace KOVXU
