#include "client/UI/Dialog/FSendIToIDlg/FSendIToIDlg.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Widget/Input/InputMsgTextEdit.h"
#include "client/core/KovTextFunctions.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

QString TrOwn(const char* text)
{
    return QCoreApplication::translate("FSendIToIDlg", text);
}

}  // namespace

FSendIToIDlg::FSendIToIDlg(QWidget* parent) : BDialog(parent, true), ui(new Ui::FSendIToIDlg)
{
    setStandaloneWindow(true);
    ui->setupUi(mWorkWidget);
    setMinButtonHidden(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(TrOwn("Mirel短信"));
    resize(465, 370);
    loaded = false;
    // The panel itself refuses to send while the user is offline.
    ui->inputWidget->setSendEnabled(true);
    connect(ui->inputWidget, &RichInputWidget::signalToSendedContent, this, &FSendIToIDlg::onClickedSendMsg);
    connect(ui->inputWidget, &RichInputWidget::signalToSendedContent, this,
            &FSendIToIDlg::onClickedSendPushButton);
    connect(ui->MsgShowWidget, &MsgListWidget::signalLoadFinished, this, &FSendIToIDlg::onRecvAndShowTelMsg);
}

FSendIToIDlg::~FSendIToIDlg()
{
    delete ui;
}

void FSendIToIDlg::setSMSMode()
{
    setTitleIcon(QStringLiteral(":/Icon/Skins_1/Icon/shortMsgIcon.png"));
    RichInputWidget* input = ui->inputWidget;
    for (QWidget* child :
         {static_cast<QWidget*>(input->pushButtonFace), static_cast<QWidget*>(input->pushButton_4),
          static_cast<QWidget*>(input->fileTsPushButton), static_cast<QWidget*>(input->voiceRecordPushButton),
          static_cast<QWidget*>(input->pushButtonVideo), static_cast<QWidget*>(input->pushButton_5),
          static_cast<QWidget*>(input->msgSetButton), static_cast<QWidget*>(input->msgHistoryPushButton),
          static_cast<QWidget*>(input->send2meBox)})
        child->hide();
    input->btSwitchType->setIcon(QIcon());
    input->btSwitchType->setText(TrOwn("短信内容"));
    input->btSwitchType->setEnabled(false);
    input->btSwitchType->show();
    input->setKeepContentOnSend(1);
    input->horizontalLayout_2->addWidget(input->limitNumbelLabel);
}

void FSendIToIDlg::appendRecvTelMessage(const CMessage& message, const QString& senderName)
{
    ui->MsgShowWidget->appendRecvTelMessage(message, senderName);
}

void FSendIToIDlg::onClickedSendMsg(QString localMsgId, QString text, QString)
{
    SendDialogServices& services = SendDialogServices::Get();
    if (services.IsOffline()) {
        services.ShowTip(this, TrOwn("您已经处于离线状态，暂时无法发送短消息，请上线后再次尝试！"));
        close();
        return;
    }
    // Only the text travels in a short message: a picture alone leaves nothing to send.
    if (text.trimmed().isEmpty()) {
        services.ShowToolTip(geometry().bottomRight() - QPoint(85, 85),
                             TrOwn("发送内容不能为空，\n请重新输入！"), this);
        return;
    }
    sendResults.insert(localMsgId, services.SendOneToMoreSMMessage(localMsgId, {services.UserId()}, text));
}

void FSendIToIDlg::onClickedSendPushButton(QString localMsgId, QString text, QString)
{
    const auto sent = sendResults.constFind(localMsgId);
    if (sent == sendResults.constEnd())
        return;
    const QString time = FormatChatTime(GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
    html.replace(QLatin1String("\n"), QLatin1String("<br/>"));
    html = ReplaceEmotionCodes(html, true);
    ui->MsgShowWidget->appendMsgContent(false, time, html, SendDialogServices::Get().ShowName(), 0,
                                        localMsgId, false);
    if (sent.value() < 0)
        ui->MsgShowWidget->appendNotify(TrOwn("短消息发送失败，请稍后再试！"), time,
                                        localMsgId + QStringLiteral("_failed"));
    ui->inputWidget->textEdit->clearAll();
}

void FSendIToIDlg::onRecvAndShowTelMsg()
{
    QString name = SendDialogServices::Get().PrimaryMobile();
    if (name.isEmpty())
        name = targetAccount;
    for (const CMessage& message : pending)
        appendRecvTelMessage(message, name);
    if (isActiveWindow() || (windowState() & Qt::WindowMinimized) || isMinimized())
        showNormal();
    QApplication::alert(this, 0);
}

void FSendIToIDlg::showEvent(QShowEvent* event)
{
    BDialog::showEvent(event);
    if (!loaded) {
        loaded = true;
        ui->MsgShowWidget->loadPage();
    }
}

}  // namespace KOVXU
