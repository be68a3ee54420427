// The device test dialog on the in-memory media manager: the device lists and their "none"
// items, the preview in its own window with the status line for success, refusal and no camera,
// the camera settings request, the page buttons, and closing stopping only its own preview.
#include "client/UI/Widget/Video/VideoTestDlg.h"
#include "tests/client/UI/Widget/Video/VideoTestSupport.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

using KOVXU::VideoTestDlg;

namespace {

class VideoTestDlgTest : public VideoFixture
{
protected:
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

}  // namespace

TEST_F(VideoTestDlgTest, ACameraPreviewsInTheDialogUntilItCloses)
{
    services.cameras = 2;
    services.audioInputs = 1;
    services.audioOutputs = 2;
    QPointer<VideoTestDlg> dialog = new VideoTestDlg(nullptr);
    EXPECT_EQ(dialog->windowTitle(), U("语音视频"));
    EXPECT_EQ(Items(dialog->comboBox), (QStringList{QStringLiteral("Camera 1"), QStringLiteral("Camera 2")}));
    EXPECT_EQ(Items(dialog->comboBoxAudioInput), QStringList{QStringLiteral("Microphone 1")});
    EXPECT_EQ(Items(dialog->comboBoxAudioOutput),
              (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2")}));
    const int window = static_cast<int>(dialog->Video->winId());
    EXPECT_EQ(services.calls.value(0), QStringLiteral("preview 3 %1").arg(window));
    EXPECT_TRUE(services.previewing);
    EXPECT_EQ(dialog->labelWarning->text(), U("视频组件启动成功!\n"));
    EXPECT_EQ(dialog->label->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));

    // The opener chooses the page: 0 audio, 1 video.
    dialog->on_topButtonGroup_clicked(0);
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(dialog->pushButtonAudio->isChecked());
    EXPECT_FALSE(dialog->pushButtonVideo->isChecked());
    dialog->on_topButtonGroup_clicked(1);
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(dialog->pushButtonVideo->isChecked());
    QTest::mouseClick(dialog->pushButtonVideoSet, Qt::LeftButton);
    EXPECT_EQ(services.calls.last(), QStringLiteral("settings"));

    // OK closes the dialog, which stops its preview and deletes itself.
    dialog->show();
    QTest::mouseClick(dialog->pushButtonOk, Qt::LeftButton);
    EXPECT_FALSE(services.previewing);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(VideoTestDlgTest, NoDevicesAndARefusedPreview)
{
    const struct
    {
        int capsResult;
        int cameras;
    } none[] = {{-1, 1}, {0, 0}};
    for (const auto& c : none) {
        services.videoCapsResult = c.capsResult;
        services.cameras = c.cameras;
        services.audioInputs = 0;
        services.audioOutputs = 0;
        services.calls.clear();
        VideoTestDlg dialog(nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(Items(dialog.comboBox), QStringList{U("没有摄像头")});
        EXPECT_EQ(dialog.labelWarning->text(), U("没有摄像头!"));
        EXPECT_TRUE(services.calls.isEmpty());
        EXPECT_EQ(Items(dialog.comboBoxAudioInput), QStringList{U("没有音频输入设备!")});
        EXPECT_EQ(Items(dialog.comboBoxAudioOutput), QStringList{U("没有音频输出设备!")});
        // The settings are asked for all the same.
        dialog.on_pushButtonVideoSet_clicked();
        EXPECT_EQ(services.calls, QStringList{QStringLiteral("settings")});
    }

    // Another window previews: refused, the failure text stays, and closing leaves that preview.
    services.videoCapsResult = 0;
    services.cameras = 1;
    services.PreviewStart(3, 4242, 0, 0, 320, 240);
    VideoTestDlg dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(dialog.labelWarning->text(),
              U("启动摄像头失败!请检查驱动程序是否正确，\n或者有其它应用程序在占用此设备。"));
    dialog.show();
    dialog.close();
    EXPECT_TRUE(services.previewing);
    EXPECT_EQ(services.previewWindow, 4242);
}
