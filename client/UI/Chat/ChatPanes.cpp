/*
 * Shows and hides a bare widget; starting or cancelling leaves the stored seconds as they are.
 */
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

}  // namespace KOVXU
