/*
 * Fills the two pages of a device check window once, at construction, and runs a live camera
 * preview in it until it closes. The constructor builds the form, then asks the video services for
 * the sound devices and the cameras; a usable camera list leads straight to a preview start, whose
 * outcome sets the status icon. Closing stops the preview if it is still the one in this window.
 */
#include "client/UI/Widget/Video/VideoTestDlg.h"

#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoWidgetShared.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPixmap>

namespace KOVXU {

using video::Text;

namespace {

// The device names, or the one "none" item when the count or the list says there are none.
void FillDevices(QComboBox* box, int count, const QStringList& names, const QString& none)
{
    // A count of 2 with an empty list still gives the single "none" item, so the box is never left
    // empty.
    box->clear();
    if (count <= 0 || names.isEmpty())
        box->addItem(none, QString());
    else
        box->addItems(names);
}

}  // namespace

VideoTestDlg::VideoTestDlg(QWidget* parent) : BDialog(parent, false)
{
    setupUi(mWorkWidget);
    setMinButtonHidden(true);
    setTitle(tr("语音视频"));
    // Qt deletes the dialog once it has closed, so it must live on the heap and its opener must
    // not use the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(462, 368);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this, &VideoTestDlg::on_bottomButtonGroup_clicked);
    connect(dlgtopButtonGroup, &Q3ButtonGroup::clicked, this, &VideoTestDlg::on_topButtonGroup_clicked);
    connect(pushButtonVideoSet, &QPushButton::clicked, this, &VideoTestDlg::on_pushButtonVideoSet_clicked);
    fillAudioPage();
    fillVideoPage();
}

void VideoTestDlg::fillAudioPage()
{
    // Starting at -1 makes a query that writes nothing count as no devices.
    int inputs = -1;
    int outputs = -1;
    QStringList inputNames;
    QStringList outputNames;
    // Only the counts and the lists decide, not the query's result.
    VideoServices::instance()->GetAudioCaps(inputs, outputs, inputNames, outputNames);
    FillDevices(comboBoxAudioOutput, outputs, outputNames, Text("没有音频输出设备!"));
    FillDevices(comboBoxAudioInput, inputs, inputNames, Text("没有音频输入设备!"));
}

void VideoTestDlg::setStatusIcon(const QString& picture)
{
    label->setPixmap(QPixmap(picture).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void VideoTestDlg::fillVideoPage()
{
    VideoServices* services = VideoServices::instance();
    int count = -1;
    QStringList names;
    // A failed query and a count of 0 both end here, before a preview is tried.
    if (services->GetVideoCaps(count, names) != 0 || count <= 0) {
        comboBox->clear();
        comboBox->addItem(Text("没有摄像头"), QString());
        labelWarning->setText(Text("没有摄像头!"));
        setStatusIcon(QStringLiteral(":/Other/Skins_1/Icon/XWarning.png"));
        return;
    }
    comboBox->clear();
    comboBox->addItems(names);
    // winId() makes the area a native window if it is not one yet; closeEvent recognises the
    // dialog's own preview by this same handle.
    const int window = static_cast<int>(Video->winId());
    if (services->PreviewStart(3, window, Video->x(), Video->y(), Video->width(), Video->height()) == 0) {
        labelWarning->setText(Text("视频组件启动成功!\n"));
        setStatusIcon(QStringLiteral(":/Other/Skins_1/Icon/XOk.png"));
    } else {
        // Refused (another window previews, or the camera cannot open): the failure text stays.
        setStatusIcon(QStringLiteral(":/Other/Skins_1/Icon/XWarning.png"));
    }
}

void VideoTestDlg::on_topButtonGroup_clicked(int id)
{
    // Button id 0 shows page 1 and any other id shows page 0, so ids and page numbers run
    // opposite.
    const int page = id == 0 ? 1 : 0;
    pushButtonAudio->setChecked(id == 0);
    pushButtonVideo->setChecked(id != 0);
    if (stackedWidget->currentIndex() != page)
        stackedWidget->setCurrentIndex(page);
}

void VideoTestDlg::on_bottomButtonGroup_clicked(int)
{
    close();
}

void VideoTestDlg::on_pushButtonVideoSet_clicked()
{
    VideoServices::instance()->VideoSystemAdvancedSetting();
}

void VideoTestDlg::closeEvent(QCloseEvent* event)
{
    VideoServices* services = VideoServices::instance();
    int type = 0;
    int window = -1;
    // Only this dialog's own preview: another window's keeps running.
    if (services->GetPreviewInfo(type, window) && window == static_cast<int>(Video->winId()))
        services->PreviewStop();
    BDialog::closeEvent(event);
}

}  // namespace KOVXU
