// The device test dialog: a small modeless window in which the user checks the camera (a live
// preview in the window, the camera list, the camera's own picture settings) and sees the sound
// input and output devices. It stores nothing: the lists are for display and OK and Cancel only
// close it. The preview runs from construction until the dialog closes, and closing stops only a
// preview that runs in this dialog's own window. The dialog deletes itself when closed.
//
// The opener keeps the one instance (clearing its pointer on destroyed()), chooses the page with
// on_topButtonGroup_clicked (1 video, 0 audio) and shows it.
//
// GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Widget/Video/ui_VideoTestDlg.h"

namespace KOVXU {

class VideoTestDlg : public BDialog, public Ui::VideoTestDlg
{
    Q_OBJECT
public:
    explicit VideoTestDlg(QWidget* parent = nullptr);

public slots:
    void on_topButtonGroup_clicked(int id);
    void on_bottomButtonGroup_clicked(int id);
    void on_pushButtonVideoSet_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillAudioPage();
    void fillVideoPage();
    void setStatusIcon(const QString& picture);
};

}  // namespace KOVXU
