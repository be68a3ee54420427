#include "client/UI/Dialog/FSendDlg/VoiceRecordStrip.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>

namespace KOVXU {

VoiceRecordStrip::VoiceRecordStrip(QWidget* parent) : QWidget(parent), m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(m_label);
    m_label->setText(QCoreApplication::translate("FSendDlg", "正在录音…"));
}

void VoiceRecordStrip::beginRecord()
{
    m_seconds = 0;
    show();
}

void VoiceRecordStrip::finishRecord(const QString& file, int seconds)
{
    m_seconds = seconds;
    hide();
    emit signalToSendedVoiceRecordFile(file, MessageIdFromPath(file, QStringLiteral("Audio")));
}

QString VoiceRecordStrip::MessageIdFromPath(const QString& file, const QString& marker)
{
    const int at = file.indexOf(marker, 0, Qt::CaseSensitive);
    return at < 0 ? QString() : file.mid(at + 6, 36);
}

}  // namespace KOVXU
