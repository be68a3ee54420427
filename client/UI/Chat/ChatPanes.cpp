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

ChatCallPanel::ChatCallPanel(QWidget* parent) : QWidget(parent) {}

void ChatCallPanel::setStyle(int style)
{
    m_style = style;
    emit sgnl_VoipStyleChanged(style);
}

void ChatCallPanel::setCallInfo(const QString& callId, const QString& peerUserId)
{
    m_callId = callId;
    m_peer = peerUserId;
}

void ChatCallPanel::slt_StartCall()
{
    // No call engine: the call fails before it connects.
    setStyle(0);
    emit sgnl_DisplayNote(3);
}

void ChatCallPanel::slt_Accept()
{
    bool busy = false;
    emit sgnl_IsRecordingVideo(busy);
    setStyle(0);
    emit sgnl_DisplayNote(3);
}

void ChatCallPanel::slt_Reject()
{
    setStyle(0);
}

void ChatCallPanel::EndVoip(bool)
{
    if (m_style != 0)
        setStyle(0);
}

}  // namespace KOVXU
