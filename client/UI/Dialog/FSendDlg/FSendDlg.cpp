#include "client/UI/Dialog/FSendDlg/FSendDlg.h"

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Widget/Input/InputMsgTextEdit.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

QString TrSend(const char* text)
{
    return QCoreApplication::translate("FSendDlg", text);
}

const char kOfflineSend[] = "您已经处于离线状态，暂时无法发送短消息，请上线后再次尝试！";
const char kOfflineMedia[] = "您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！";
const char kNoGroupReceivers[] = "请选择群发的对象！";

}  // namespace

// ---- KovWarningDlg -----------------------------------------------------------------------------

KovWarningDlg::KovWarningDlg(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
    setTitle(QCoreApplication::translate("KovWarning", "匹配提示"));
    connect(pushButtonOk, &QPushButton::clicked, this, &KovWarningDlg::onOKButton);
    connect(pushButtonCancel, &QPushButton::clicked, this, &KovWarningDlg::onCancelButton);
    setFixedSize(355, 260);
}

void KovWarningDlg::setAccounts(const QStringList& accounts)
{
    QString text;
    for (const QString& account : accounts)
        text += QStringLiteral("%1\n").arg(account.trimmed());
    textEdit->setPlainText(text);
}

void KovWarningDlg::onOKButton()
{
    emit signalOkButton();
    accept();
    close();
}

void KovWarningDlg::onCancelButton()
{
    reject();
    close();
}

// ---- FSendDlg ----------------------------------------------------------------------------------

FSendDlg::FSendDlg(QWidget* parent) : BDialog(parent, true), ui(new Ui::FSendDlg)
{
    setStandaloneWindow(true);
    m_shareInfo.m_strFileSize.clear();
    ui->setupUi(mWorkWidget);
    ui->tipLabel->setStyleSheet(QStringLiteral("#tipLabel {background-color:#ffe9c8;}"));
    ui->tipLabel->setText(TrSend("您可以选择50位收件人，已经选择了0位。"));
    ui->tipLabel->hide();
    setMinButtonHidden(false);
    placeAddButton();
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(TrSend("Mirel短信"));
    resize(465, 375);
    SendDialogServices& services = SendDialogServices::Get();
    ui->labelInfo->setText(
        services.IsMyNumRNSection()
            ? TrSend("收件人：请点击右侧按钮添加接收人，或在下方输入任意手机号码，以逗号分隔")
            : TrSend("收件人：请点击右侧按钮添加接收人"));
    ui->addPushButton->installEventFilter(this);
    ui->topWidget->installEventFilter(this);
    ui->inputWidget->hideFunctionButtons(false);
    ui->recordWidget_0->hide();
    connect(ui->inputWidget, &RichInputWidget::signalToSendedContent, this, &FSendDlg::onClickedSendMsg);
    connect(ui->addPushButton, &QPushButton::clicked, this, &FSendDlg::sl_addFriend);
    connect(ui->inputWidget, &RichInputWidget::signalClickInputWidgetButton, this,
            &FSendDlg::slotClickInputWidgetRecordButton);
    connect(ui->recordWidget_0, &VoiceRecordStrip::signalToSendedVoiceRecordFile, this,
            &FSendDlg::onSendAudioRecordFile);
    connect(ui->scrollAreaWidgetContents, &eLum::KovReceiverTextEdit::signalChargeNumberChanged, this,
            &FSendDlg::changeTipContents);
    connectMediaSignals();
    RefreshButtonStatus();
    services.RegisterNetListener(this);
    setRecordButtonsEnabled(!services.IsRecordingOrPreviewing());
    ui->inputWidget->textEdit->setFocus();
}

FSendDlg::~FSendDlg()
{
    SendDialogServices::Get().UnregisterNetListener(this);
    delete ui;
}

void FSendDlg::placeAddButton()
{
    QHBoxLayout* right = BDialog::ui.xhorizontalLayout;
    right->removeWidget(BDialog::ui.titleButtonGroup);
    // The column keeps its own bottom margin; with the row's as well the 55-pixel bar left the
    // 20-pixel title buttons 15.
    QMargins margins = right->contentsMargins();
    margins.setBottom(0);
    right->setContentsMargins(margins);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 5);
    column->setSpacing(6);
    column->addWidget(BDialog::ui.titleButtonGroup, 0, Qt::AlignRight);
    column->addWidget(ui->addPushButton, 0, Qt::AlignRight);
    right->addLayout(column);
    BDialog::ui.dialogTitleBarWidget->setFixedHeight(55);
}

void FSendDlg::connectMediaSignals()
{
    MediaManager* media = MediaManager::GetInstance();
    connect(media, &MediaManager::signalMediaEvent, this, &FSendDlg::slotMediaEvent);
    connect(media, &MediaManager::signalMediaRecordFinished, this, &FSendDlg::slotMediaRecordFinished);
}

void FSendDlg::setRecordButtonsEnabled(bool enabled)
{
    ui->inputWidget->SetAudioEnable(enabled);
    ui->inputWidget->SetVedioEnable(enabled);
}

void FSendDlg::setSMSMode()
{
    m_bSMSMode = 1;
    setTitleIcon(QStringLiteral(":/Icon/Skins_1/Icon/shortMsgIcon.png"));
    ui->tipLabel->show();
    RichInputWidget* input = ui->inputWidget;
    for (QWidget* button :
         {input->pushButtonFace, input->pushButton_4, input->fileTsPushButton, input->voiceRecordPushButton,
          input->pushButtonVideo, input->pushButton_5, input->msgSetButton, input->msgHistoryPushButton})
        button->hide();
    input->send2meBox->setVisible(SendDialogServices::Get().HomeLocation().toInt() == 1);
    input->btSwitchType->setIcon(QIcon());
    input->btSwitchType->setText(TrSend("短信内容"));
    input->btSwitchType->setEnabled(false);
    input->btSwitchType->show();
    input->setKeepContentOnSend(1);
    input->horizontalLayout_2->addWidget(input->limitNumbelLabel);
}

void FSendDlg::updateRNSectionFlag()
{
    ui->scrollAreaWidgetContents->setRNSectionFlag(SendDialogServices::Get().IsMyNumRNSection());
}

bool FSendDlg::addReceiver(const QString& name, const QString& id)
{
    return ui->scrollAreaWidgetContents->addReceiver(name, id, false);
}

void FSendDlg::setReceivers(const QList<CFriendSummary>& friends)
{
    ui->scrollAreaWidgetContents->getReceiverList();
    for (const CFriendSummary& summary : friends) {
        QString name = summary.GetShowName();
        // Full-width forms, so that a name cannot split a token. The editor escapes what it shows.
        name.replace(QLatin1Char(';'), QChar(0xFF1B));
        name.replace(QLatin1Char(','), QChar(0xFF0C));
        ui->scrollAreaWidgetContents->addReceiver(name, summary.m_strUserID, false);
    }
}

void FSendDlg::setShareContent(const QString& text, const CMultiMediaInfo& info)
{
    RichInputWidget* input = ui->inputWidget;
    switch (info.m_eType) {
        case MultiMedia_Image:
            input->insertPicture(info.m_strSrcFile);
            break;
        case MultiMedia_Audio:
            input->attachAudio(info.m_strSrcFile);
            break;
        case MultiMedia_Video:
            input->attachVideo(info.m_strSrcFile);
            break;
        case MultiMedia_Location:
            input->setShareInfo(info.m_strContent, info.m_strRemark);
            break;
        default:
            break;
    }
    input->textEdit->insertMsgText(text);
    setTitle(TrSend("分享给好友"));
    input->hideFunctionButtons(true);
    m_shareInfo = info;
}

QString FSendDlg::getInputText() const
{
    const QStringList content = ui->inputWidget->getSendContent();
    return content.isEmpty() ? QString() : content.first();
}

QStringList FSendDlg::getReceiverList()
{
    return ui->scrollAreaWidgetContents->getReceiverList();
}

void FSendDlg::sl_addFriend()
{
    SendDialogServices& services = SendDialogServices::Get();
    if (m_bSMSMode && m_iReceiverCount >= kMaxReceivers) {
        services.ShowToolTip(QCursor::pos(), TrSend("亲，已经超过了接受上限哦！"), this);
        return;
    }
    QList<CFriendSummary> picked;
    if (services.PickMembers(this, m_bSMSMode != 0, m_iReceiverCount, &picked))
        setReceivers(picked);
}

void FSendDlg::changeTipContents(int charged, int count)
{
    QString text = TrSend("您可以选择%1位收件人，已经选择了%2位。")
                       .arg(kMaxReceivers)
                       .arg(std::min(count, kMaxReceivers));
    if (charged != 0)
        text += TrSend("其中%1位需按Norvane当地资费标准计费(已用橙色高亮显示)。").arg(charged);
    if (count > kMaxReceivers)
        text += TrSend("\r\n收信人超过单次发送上限(已用红色高亮显示)，本次将不会向他们发送短信哦。");
    m_iReceiverCount = count;
    ui->tipLabel->setText(text);
}

bool FSendDlg::copySharedClip(const QString& file, int folderKind, const QString& name, const char* failure)
{
    // The user's Audio or Video folder below the user data root.
    const QString target = GetClientPath(folderKind, SendDialogServices::Get().UserId());
    if (target.isEmpty() || !QDir().mkpath(target) || !CopyLocalFile(file, target + name)) {
        RCS_LOG(1, "KOVXU::FSendDlg::onClickedSendMsg", "%s", failure);
        return false;
    }
    return true;
}

void FSendDlg::onClickedSendMsg(QString msgId, QString text, QString)
{
    SendDialogServices& services = SendDialogServices::Get();
    eLum::KovReceiverTextEdit* editor = ui->scrollAreaWidgetContents;
    if (services.IsOffline()) {
        services.ShowTip(this, TrSend(kOfflineSend));
        close();
        return;
    }
    if (m_bSMSMode) {
        const QStringList invalid = editor->getErrorReceiverList();
        if (!invalid.isEmpty()) {
            KovWarningDlg warning(this);
            warning.setAccounts(invalid);
            connect(&warning, &KovWarningDlg::signalOkButton, editor,
                    &eLum::KovReceiverTextEdit::onClearErrorReceiver);
            if (services.Exec(&warning) != QDialog::Accepted)
                return;
        }
    }
    QStringList receivers = editor->getReceiverList();
    if (ui->inputWidget->send2meBox->isChecked())
        receivers << services.UserId();
    if (receivers.isEmpty()) {
        services.ShowMessage(this, TrSend("请选择Mirel短消息的对象！"));
        return;
    }
    const QStringList attachment = ui->inputWidget->GetAttachment();
    if (attachment.isEmpty() && text.isEmpty()) {
        services.ShowToolTip(geometry().bottomRight() - QPoint(85, 85),
                             TrSend("发送内容不能为空，\n请重新输入！"), this);
        return;
    }
    CMultiMediaInfo info;
    if (attachment.size() == 2) {
        const QString& code = attachment.at(0);
        info.m_strSrcFile = attachment.at(1);
        if (code == QLatin1String("0")) {
            info.m_eType = MultiMedia_Image;
        } else if (code == QLatin1String("1")) {
            info.m_eType = MultiMedia_Audio;
            info.m_iPlayTime = m_shareInfo.m_iPlayTime;
            if (!copySharedClip(info.m_strSrcFile, kPathUserAudio, msgId + QStringLiteral(".amr"),
                                "Copy Audio file failed!"))
                return;
        } else if (code == QLatin1String("2")) {
            info.m_eType = MultiMedia_Video;
            info.m_strThumbnailFile = m_shareInfo.m_strThumbnailFile;
            info.m_iPlayTime = m_shareInfo.m_iPlayTime;
            info.m_strFileSize = m_shareInfo.m_strFileSize;
            if (!copySharedClip(info.m_strSrcFile, kPathUserVideo, msgId + QStringLiteral(".mp4"),
                                "Copy Video file failed!"))
                return;
        }
        services.SendOneToMoreMessage(msgId, receivers, text, info);
    } else if (attachment.size() == 3) {
        if (attachment.at(0) != QLatin1String("3"))
            return;
        info.m_eType = MultiMedia_Location;
        info.m_strContent = attachment.at(1);
        info.m_strRemark = attachment.at(2);
        services.SendOneToMoreMessage(msgId, receivers, text, info);
    } else if (m_bSMSMode) {
        if (receivers.size() > kMaxReceivers &&
            !services.AskWarning(this, TrSend("如果单次发送人数超过50，只有前50人会收到短消息。确定继续？")))
            return;
        // A short message the manager refuses leaves the window open with what was typed.
        if (services.SendOneToMoreSMMessage(msgId, receivers, text) < 0) {
            services.ShowMessage(this, TrSend("短消息发送失败，请稍后再试！"));
            return;
        }
    } else {
        services.SendOneToMoreMessage(msgId, receivers, text, info);
    }
    close();
}

void FSendDlg::slotClickInputWidgetRecordButton(int button, bool)
{
    SendDialogServices& services = SendDialogServices::Get();
    if (services.IsOffline()) {
        services.ShowTip(this, TrSend(kOfflineMedia));
        close();
        return;
    }
    if (button == 4) {
        if (!services.HasAudioInputDevice()) {
            services.ShowMessage(this, TrSend("请检测您的音频设备是否可用！"));
        } else if (ui->recordWidget_0->isHidden()) {
            ui->recordWidget_0->beginRecord();
        }
    } else if (button == 5) {
        if (!services.HasVideoDevice()) {
            services.ShowMessage(this, TrSend("请检测您的视频设备是否可用！"));
            return;
        }
        const QString file = services.RecordVideo(this);
        if (file.isEmpty())
            return;
        const QStringList receivers = ui->scrollAreaWidgetContents->getReceiverList();
        if (receivers.isEmpty()) {
            services.ShowMessage(this, TrSend(kNoGroupReceivers));
            return;
        }
        CMultiMediaInfo info;
        info.m_eType = MultiMedia_Video;
        info.m_strSrcFile = file;
        const QString msgId = VoiceRecordStrip::MessageIdFromPath(file, QStringLiteral("Video"));
        if (file == m_strRecordFile) {
            info.m_iPlayTime = m_iRecordSeconds;
            m_iRecordSeconds = 0;
            m_strRecordFile.clear();
        }
        services.SendOneToMoreMessage(msgId, receivers, QString(), info);
    }
}

void FSendDlg::onSendAudioRecordFile(QString file, QString msgId)
{
    SendDialogServices& services = SendDialogServices::Get();
    if (services.IsOffline()) {
        services.ShowTip(this, TrSend(kOfflineMedia));
        close();
        return;
    }
    const QStringList receivers = ui->scrollAreaWidgetContents->getReceiverList();
    if (receivers.isEmpty()) {
        services.ShowMessage(this, TrSend(kNoGroupReceivers));
        return;
    }
    CMultiMediaInfo info;
    info.m_eType = MultiMedia_Audio;
    info.m_strSrcFile = file;
    if (file == m_strRecordFile) {
        info.m_iPlayTime = ui->recordWidget_0->recordSeconds();
        m_iRecordSeconds = 0;
        m_strRecordFile.clear();
    }
    services.SendOneToMoreMessage(msgId, receivers, QString(), info);
}

void FSendDlg::slotMediaEvent(E_MediaEventType event, MultiMediaFileType, QString file)
{
    switch (event) {
        case MEDIA_RECORD_STARTED:
            m_strRecordFile = file;
            setRecordButtonsEnabled(false);
            break;
        case MEDIA_PREVIEW_STARTED:
            setRecordButtonsEnabled(false);
            break;
        case MEDIA_RECORD_STOPPED:
        case MEDIA_PREVIEW_STOPPED:
            setRecordButtonsEnabled(true);
            break;
        default:
            break;
    }
}

void FSendDlg::slotMediaRecordFinished(QString file, MultiMediaFileType, int length)
{
    if (file != m_strRecordFile)
        return;
    m_iRecordSeconds = length / 1000;
    if (m_iRecordSeconds == 0)
        m_iRecordSeconds = 1;
}

void FSendDlg::RefreshButtonStatus()
{
    ui->inputWidget->setSendEnabled(!SendDialogServices::Get().IsOffline());
}

void FSendDlg::NetStatusChange(int status)
{
    RCS_LOG(3, "KOVXU::FSendDlg::NetStatusChange", "NetStatus:%d", status);
    RefreshButtonStatus();
}

bool FSendDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == ui->addPushButton || watched == ui->topWidget))
        ui->inputWidget->hideFaceWidget();
    return BDialog::eventFilter(watched, event);
}

void FSendDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace KOVXU
