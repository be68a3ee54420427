/*
 * Joins a recording and playing widget to a dialog and keeps the two in step: a clip sent from the
 * widget stores its two paths and accepts the dialog, a click on the snap label refits the height,
 * and a network change resets the send button. Dialogs delete themselves on close by default; the
 * shared instance turns that off and is deleted when the application quits.
 */
#include "client/UI/Chat/MakeVideo.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// Cleared by the destructor, so instance() makes a new dialog after a deletion and the delete at
// quit does nothing on null.
MakeVideo* g_shared = nullptr;

}  // namespace

MakeVideo::MakeVideo(QWidget* parent) : BDialog(parent, true)
{
    auto* verticalLayout = new QVBoxLayout(mWorkWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);
    widget = new VideoWidget(mWorkWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMaximumWidth(274);
    verticalLayout->addWidget(widget);
    setMinimumWidth(272);
    setMaximumWidth(272);
    setTitle(tr("摄像"));
    setTranslucent(false);
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(274, 288);
    connect(widget, &VideoWidget::signalSendRecordedVideoFile, this,
            [this](const QString& frame, const QString& file, const QString&) {
                onSendRecordedVideoFile(frame, file);
            });
    RefreshButtonStatus();
    // Registered after the widget exists, because a status change goes straight to its send
    // button.
    ChatWindowServices::instance()->RegisterNetListener(this);
    connect(widget, &VideoWidget::signalSnapLabelClicked, this, &MakeVideo::slotVideoWidgetSnapLabelClicked);
    // A feed video that cannot play closes the player.
    connect(widget, &VideoWidget::signalClosePlayer, this, &MakeVideo::close);
}

MakeVideo::~MakeVideo()
{
    // Unregistered first, so no status change reaches the widget during teardown.
    ChatWindowServices::instance()->UnregisterNetListener(this);
    widget->finishRecord();
    if (g_shared == this)
        g_shared = nullptr;
}

MakeVideo* MakeVideo::instance()
{
    if (!g_shared) {
        g_shared = new MakeVideo(nullptr);
        // Destroyed when the event loop ends, while the application object is still whole: a
        // widget deleted after the application's destructor has run finds no application.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { delete g_shared; });
    }
    // Overrides the constructor's delete on close, so a pointer a caller got here stays valid
    // after the window is closed.
    g_shared->setAttribute(Qt::WA_DeleteOnClose, false);
    return g_shared;
}

void MakeVideo::startPlayVideo(const QString& path, const QStringList& fileNames)
{
    widget->PlayVideo(path, fileNames);
    widget->updatePlayButton();
    fitHeight();
}

void MakeVideo::prepareRecordMode()
{
    widget->switchToRecordMode();
    const QSize hint = minimumSizeHint();
    if (hint.width() > 0 && hint.height() > 0)
        resize(hint);
}

int MakeVideo::videoWindowId() const
{
    return widget->videoWindowId();
}

void MakeVideo::RefreshButtonStatus()
{
    widget->setSendVideoButtonEnabled(!ChatWindowServices::instance()->IsOffline());
}

void MakeVideo::NetStatusChange(int status)
{
    RCS_LOG(3, "MakeVideo::NetStatusChange", "NetStatus:%d", status);
    RefreshButtonStatus();
}

void MakeVideo::onSendRecordedVideoFile(QString _videoFramePath, QString _videoFilePath)
{
    m_strVideoFramePath = _videoFramePath;
    m_strVideoFilePath = _videoFilePath;
    // Both paths are stored before this, since it ends exec() and the caller then reads them.
    accept();
}

void MakeVideo::onMessageMultiMediaFileUploadEvent(CMessage, int, bool) {}

void MakeVideo::slotVideoWidgetSnapLabelClicked()
{
    fitHeight();
}

void MakeVideo::fitHeight()
{
    // Equal limits fix the height: a widget 274 pixels high gives a dialog of 288.
    const int height = widget->height() + 14;
    setMinimumHeight(height);
    setMaximumHeight(height);
}

void MakeVideo::showEvent(QShowEvent* event)
{
    fitHeight();
    BDialog::showEvent(event);
}

void MakeVideo::closeEvent(QCloseEvent* event)
{
    BDialog::closeEvent(event);
    widget->stopPlayingVideo();
}

}  // namespace KOVXU
