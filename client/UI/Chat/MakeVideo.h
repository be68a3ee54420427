// A small frameless dialog around one video message widget: the window-modal recorder of the
// multi-recipient send dialog (prepareRecordMode, exec, then getVideoFilePath when accepted) and
// the one shared player of the broadcast items (instance, startPlayVideo; closing it only hides
// it). Its height follows the widget's, and the widget's send button is enabled exactly while the
// user is not offline (the dialog is a network listener for its whole life).
//
// GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KOVXU {

class MakeVideo : public BDialog, public NetObserver
{
    Q_OBJECT
public:
    explicit MakeVideo(QWidget* parent = nullptr);
    ~MakeVideo() override;

    // The one shared player, made on the first call; closing it hides it.
    static MakeVideo* instance();

    void startPlayVideo(const QString& path, const QStringList& fileNames);
    void prepareRecordMode();
    QString getVideoFilePath() const { return m_strVideoFilePath; }
    QString getVideoFramePath() const { return m_strVideoFramePath; }
    int videoWindowId() const;
    void RefreshButtonStatus();
    void NetStatusChange(int status) override;

    // The form's video message widget.
    VideoWidget* widget;

public slots:
    void onSendRecordedVideoFile(QString _videoFramePath, QString _videoFilePath);
    void onMessageMultiMediaFileUploadEvent(CMessage message, int eResult, bool bVideoSnap);
    void slotVideoWidgetSnapLabelClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitHeight();

    QString m_strVideoFilePath;
    QString m_strVideoFramePath;
};

}  // namespace KOVXU
