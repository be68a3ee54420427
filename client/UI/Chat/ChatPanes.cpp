#include "client/UI/Chat/ChatPanes.h"

namespace KOVXU {

ChatVoiceRecorder::ChatVoiceRecorder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordWidget_0"));
}

void ChatVoiceRecorder::beginRecord()
{
    show();
}

void ChatVoiceRecorder::cancelRecord()
{
    hide();
}

ChatHistoryPane::ChatHistoryPane(QWidget* parent) : QWidget(parent) {}

void ChatHistoryPane::showHistory(const QString& peerUserId, int)
{
    m_peer = peerUserId;
}

void ChatHistoryPane::resetView()
{
    m_peer.clear();
}

void ChatHistoryPane::clearSignleMsgByMsgID(const QString&) {}

ChatFilePane::ChatFilePane(QWidget* parent) : QWidget(parent) {}

ChatVideoPane::ChatVideoPane(QWidget* parent) : QWidget(parent) {}

ChatCallPanel::ChatCallPanel(QWidget* parent) : QWidget(parent) {}

void ChatCallPanel::setCallInfo(const QString&, const QString& peerUserId)
{
    m_peer = peerUserId;
}

void ChatCallPanel::EndVoip(bool) {}

}  // namespace KOVXU
