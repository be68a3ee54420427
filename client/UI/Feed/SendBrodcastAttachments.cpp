// The broadcast window's one attachment: where it comes from (a picture file, a screenshot, a
// pasted picture, a voice or video recording, a shared chat message), the question before it
// replaces a shown one, its preview and its removal, and the lengths of recorded clips.
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/SendBrodcast.h"
#include "client/UI/Feed/SendBrodcastEditing.h"
#include "client/UI/Feed/ui_SendBrodcastWidget.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QImageReader>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

// The leading colon makes this a path into the Qt resources compiled into the program; the next
// two are relative and get m_strResourceFolder put in front.
const char kComposerDefaultPicture[] = ":/Broadcast/Skins_1/Icon/btn_DefaultPic.png";
const char kComposerVoicePicture[] = "Skins_1/Background/Dlg_AudioPic.png";
const char kComposerCameraPicture[] = "Skins_1/Background/Camera_Bg.png";
const int kComposerPreviewSide = 150;
const int kComposerSmallSide = 25;

const QString kComposerTitle = QStringLiteral("提示");

// The comparison is case-sensitive and knows the all-lower and all-upper spellings alone: "a.JPG"
// passes, while "a.Jpg" and "a.jpeg" are refused.
bool HasPictureExtension(const QString& path)
{
    for (const char* ext : {".jpg", ".png", ".JPG", ".PNG"})
        if (path.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

// A picture that cannot be loaded, or loads as null, is replaced by the default one, so an
// unreadable file can still be shown as an attachment.
QPixmap PictureOrDefault(const QString& path)
{
    QPixmap picture;
    if (!LoadPixmapByFormat(path, picture) || picture.isNull())
        picture = QPixmap(QString::fromLatin1(kComposerDefaultPicture));
    return picture;
}

}  // namespace

bool SendBrodcast::attachmentShown() const
{
    // isHidden() reports the widget's own hidden flag. isVisible() would also turn false whenever
    // the whole window is hidden, and a kept attachment would then look like none.
    return !ui->widgetFile->isHidden();
}

bool SendBrodcast::mayAttach()
{
    // With nothing shown there is nothing to lose, so the question is skipped. Callers ask before
    // they touch m_multiMediaInfo, so a refusal leaves the old attachment whole.
    if (!attachmentShown())
        return true;
    return XMessageBox::showQuestion(this, kComposerTitle, tr("已存在多媒体，确定覆盖吗？"), false, 1) == 1;
}

void SendBrodcast::showFilePreview(QPixmap& pixmap)
{
    ui->labelFile->clear();
    // At most 150 on either side, in the picture's own proportions: a wide picture is not
    // squeezed into a square.
    if (pixmap.width() > kComposerPreviewSide || pixmap.height() > kComposerPreviewSide)
        pixmap = pixmap.scaled(kComposerPreviewSide, kComposerPreviewSide, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    // Tested after the scaling: a 600x80 picture becomes 150x20 and counts as small because 20 is
    // below 25. The delete label would cover too much of it, so it goes beside the picture, at x =
    // 155, and the widget is widened by the label's width.
    const bool small = pixmap.width() < kComposerSmallSide || pixmap.height() < kComposerSmallSide;
    const int width = pixmap.width() + (small ? m_pDeleteLabel->width() : 0);
    ui->widgetFile->setMinimumWidth(width + 10);
    ui->widgetFile->setMaximumWidth(width + 10);
    ui->labelFile->setPixmap(pixmap);
    // The delete label is shown and hidden together with the widget, so replacing a shown
    // attachment needs no new show() and just moves the label.
    if (ui->widgetFile->isHidden()) {
        ui->widgetFile->show();
        m_pDeleteLabel->show();
    }
    const int top = ui->labelFile->geometry().top();
    if (small)
        m_pDeleteLabel->move(pixmap.width() + 5, top);
    else
        m_pDeleteLabel->move(pixmap.width() - m_pDeleteLabel->width() + 10, top - 4);
    // The label can overlap the picture, so it has to be on top to be seen and clicked.
    m_pDeleteLabel->raise();
}

// Returns the composer to the state without attachment; the text stays. The source path and the
// type are reset with the preview, so that the hidden attachment is not left behind in
// m_multiMediaInfo.
void SendBrodcast::slot_deleteFile()
{
    ui->widgetFile->hide();
    m_pDeleteLabel->hide();
    dropPastedPicture();
    m_multiMediaInfo.m_strSrcFile.clear();
    m_multiMediaInfo.m_eType = MultiMedia_None;
    m_multiMediaInfo.m_strThumbnailFile.clear();
    ui->textEdit->setFocus();
}

void SendBrodcast::dropPastedPicture()
{
    // A picture being sent is still read by the upload; it goes once the send has ended (the
    // sent state removes the attachment again) or with the window.
    if (m_pastedPicture.isEmpty() || m_sending)
        return;
    QFile::remove(m_pastedPicture);
    // An empty path means that the window owns no file, so a second call does nothing.
    m_pastedPicture.clear();
}

void SendBrodcast::showVoicePreview()
{
    // Loaded once, at the first call, and reused; a later change of m_strResourceFolder has no
    // effect on it. The copy below is needed because showFilePreview may rescale the pixmap it is
    // given.
    static const QPixmap picture(m_strResourceFolder + QString::fromLatin1(kComposerVoicePicture));
    QPixmap shown = picture;
    showFilePreview(shown);
}

QString SendBrodcast::showVideoPreview(const QString& thumbnail)
{
    const QString picture =
        QFileInfo::exists(thumbnail)
            ? thumbnail
            : QFileInfo(m_strResourceFolder + QString::fromLatin1(kComposerCameraPicture)).absoluteFilePath();
    // The scaled thumbnail comes as a file path; if that file does not load, the picture itself is
    // used.
    QPixmap shown(GetVideoThumbnailPath(picture, kComposerPreviewSide, true));
    if (shown.isNull())
        shown.load(picture);
    // Video previews are 70 high, so a 150x100 thumbnail is shown as 105x70. The null check avoids
    // scaling an empty pixmap when neither file could be read.
    if (!shown.isNull())
        shown = shown.scaledToHeight(70, Qt::SmoothTransformation);
    showFilePreview(shown);
    return picture;
}

// ---- pictures

void SendBrodcast::on_toolButtonPicture_clicked()
{
    const QStringList chosen = FeedUiServices::instance()->ChoosePictures();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // One attachment is all the composer holds, so further chosen files are ignored.
    const QString path = chosen.first();
    // Checked before mayAttach, so a file of the wrong kind does not first make the user agree to
    // an overwrite.
    if (!HasPictureExtension(path)) {
        RCS_LOG(3, "KOVXU::SendBrodcast::on_toolButtonPicture_clicked", "the picture is not valid format.");
        XMessageBox::showMessage(this, kComposerTitle, tr("图片格式非法，请重新选择！"), 1);
        return;
    }
    if (!mayAttach())
        return;
    QPixmap preview = PictureOrDefault(path);
    showFilePreview(preview);
    m_multiMediaInfo.m_strSrcFile = path;
    m_multiMediaInfo.m_eType = MultiMedia_Image;
}

void SendBrodcast::on_toolButtonScreenCut_clicked()
{
    QPixmap picture;
    const bool cut = FeedUiServices::instance()->CutScreen(this, picture);
    // Done before the result is looked at, so typing can go on after a cancelled screenshot too.
    ui->textEdit->setFocus();
    if (!cut)
        return;
    // The file name is appended to this folder without a separator, so the path must end in one.
    // mkpath also succeeds when the folder already exists.
    const QString folder = GetClientPath(kPathUserTemp, CUser::GetInstance()->GetUserID());
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    if (!mayAttach())
        return;
    // The server's time names the file; the local clock steps in when that time is not valid.
    QDateTime now = GetServerDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QString file = folder + now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg");
    // Saved before the preview, because showFilePreview shrinks this same pixmap to at most 150 a
    // side and the file would otherwise hold the small version.
    picture.save(file);
    showFilePreview(picture);
    m_multiMediaInfo.m_eType = MultiMedia_Image;
    m_multiMediaInfo.m_strSrcFile = file;
}

// Image data wins over file links. Text on the clipboard is inserted as well, after either of
// them, except when the image could not be saved or its overwrite was refused: both return early.
void SendBrodcast::pasteClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QPixmap image = data->hasImage() ? qvariant_cast<QPixmap>(data->imageData()) : QPixmap();
    if (!image.isNull()) {
        const QString file = QDir::tempPath() + QLatin1Char('/') +
                             QUuid::createUuid().toString(QUuid::WithBraces) + QStringLiteral(".jpg");
        if (!image.save(file, "JPG"))
            return;
        // The file is already written when the question is asked, so a refusal has to remove it
        // again.
        if (!mayAttach()) {
            QFile::remove(file);
            return;
        }
        // Must come before m_pastedPicture is assigned, since it deletes the file which that
        // member names.
        dropPastedPicture();
        m_pastedPicture = QFileInfo(file).absoluteFilePath();
        QPixmap preview = image;
        m_multiMediaInfo.m_eType = MultiMedia_Image;
        m_multiMediaInfo.m_strSrcFile = m_pastedPicture;
        showFilePreview(preview);
    } else if (data->hasUrls()) {
        QString first;
        // Takes the first link to a local file that Qt recognises as an image, so folders, web
        // links and other files are passed over.
        for (const QUrl& url : data->urls()) {
            const QFileInfo info(url.toLocalFile());
            if (url.isLocalFile() && info.isFile() && !QImageReader::imageFormat(info.filePath()).isEmpty()) {
                first = info.absoluteFilePath();
                break;
            }
        }
        // This is the user's own file, used where it lies. m_pastedPicture is not set to it,
        // because dropPastedPicture would delete the original.
        if (!first.isEmpty() && mayAttach()) {
            QPixmap preview = PictureOrDefault(first);
            m_multiMediaInfo.m_eType = MultiMedia_Image;
            m_multiMediaInfo.m_strSrcFile = first;
            showFilePreview(preview);
        }
    }
    const QString text = FeedEditing::PastedText(data);
    if (!text.isEmpty())
        FeedEditing::InsertPlainText(ui->textEdit, text);
}

// ---- voice clips

void SendBrodcast::on_toolButtonVoice_clicked()
{
    MediaManager* media = MediaManager::GetInstance();
    if (!media->HasAudioInputDevice()) {
        XMessageBox::showMessage(this, kComposerTitle, tr("请检测您的音频设备是否可用！"), 2);
        return;
    }
    // A second click while the recorder is open must not restart the running recording; it just
    // repeats the claim on the media devices.
    if (!ui->audioRecordWidget->isVisible()) {
        ui->audioRecordWidget->setUserId(CUser::GetInstance()->GetUserID());
        ui->audioRecordWidget->beginRecord();
        ui->audioRecordWidget->show();
    }
    media->SetAuVedioOrVoIPDlg(this, 1);
}

void SendBrodcast::slotGetRecordedAudioFile(QString path, QString)
{
    if (!mayAttach())
        return;
    showVoicePreview();
    m_multiMediaInfo.m_strSrcFile = path;
    m_multiMediaInfo.m_eType = MultiMedia_Audio;
    // The length is known here only for the clip named in m_strRecordedFile; for another file the
    // play time is left as it was.
    if (path == m_strRecordedFile)
        m_multiMediaInfo.m_iPlayTime = m_iVoiceSeconds;
}

void SendBrodcast::slotMediaRecordFinished(QString file, MultiMediaFileType type, int milliseconds)
{
    // Recordings other than the one this window noted are ignored, so their length cannot end up
    // on its clip.
    if (file != m_strRecordedFile)
        return;
    // Whole seconds, rounded down and kept within 1 to 60: 400 ms gives 1, 2900 ms gives 2 and
    // 75000 ms gives 60.
    const int seconds = qBound(1, milliseconds / 1000, 60);
    if (type == MULTIMEDIA_AUDIO)
        m_iVoiceSeconds = seconds;
    else if (type == MULTIMEDIA_VIDEO)
        m_iVideoSeconds = seconds;
}

// ---- video clips

void SendBrodcast::on_toolButtonVideo_clicked()
{
    MediaManager* media = MediaManager::GetInstance();
    if (!media->HasVideoDevice()) {
        XMessageBox::showMessage(this, kComposerTitle, tr("请检测您的视频设备是否可用！"), 2);
        return;
    }
    m_pVideoWidget->resetVideo();
    m_pVideoWidget->show();
    media->SetAuVedioOrVoIPDlg(this, 2);
    // When record mode cannot be entered, the dialog is not opened at all.
    if (m_pVideoWidget->switchToRecordMode() == -1)
        return;
    m_pVideoDialog->setWindowModality(Qt::WindowModal);
    // exec() blocks here in its own event loop. slotSendRecordedVideoFile runs meanwhile and ends
    // it with accept(); a rejected dialog means that no clip was handed over, and the video widget
    // is closed here.
    if (m_pVideoDialog->exec() == QDialog::Rejected)
        m_pVideoWidget->close();
}

void SendBrodcast::slotStartVedio()
{
    if (m_pVideoWidget)
        MediaManager::GetInstance()->SetAuVedioOrVoIPDlg(this, 2);
}

void SendBrodcast::slotSendRecordedVideoFile(QString thumbnail, QString video)
{
    if (!mayAttach()) {
        // Keeping the old attachment also ends the recording dialog; the new clip is simply not
        // attached.
        m_pVideoDialog->accept();
        return;
    }
    m_multiMediaInfo.m_strSrcFile = video;
    m_multiMediaInfo.m_strThumbnailFile = thumbnail;
    m_strVideoThumbnail = thumbnail;
    m_multiMediaInfo.m_eType = MultiMedia_Video;
    showVideoPreview(thumbnail);
    if (video == m_strRecordedFile)
        m_multiMediaInfo.m_iPlayTime = m_iVideoSeconds;
    m_pVideoDialog->accept();
}

// ---- shared chat messages

void SendBrodcast::refreshShareRow()
{
    // Stays false unless the list exists, contains the platform and the platform reports a
    // binding.
    bool bound = false;
    if (eLum::MicroblogPlatList* list = eLum::MicroblogServer::GetInstance().GetPlatList()) {
        if (eLum::ThirdMicroblogInfo* platform = list->FindPlat(QStringLiteral("SINA_WEIBO")))
            bound = platform->IsBind();
    }
    slot_BindMicroblog(bound);
}

void SendBrodcast::slotShareMessage2Broadcast(QString key, QString source)
{
    refreshShareRow();
    // The first field is the message id and the third the chat partner: "15;;;7;;;42" gives 15 and
    // 42, and the middle field is not used. value() returns an empty string for a missing field,
    // where indexing would run out of range.
    const QStringList parts = key.split(QStringLiteral(";;;"));
    const QString id = parts.value(0);
    const QString partner = parts.value(2);
    CMessageIndex index;
    if (source == QLatin1String("chatDlg_shareToBroadcast"))
        index = MakeOneToOneMessageIndex(id, partner);
    else if (source == QLatin1String("grpChatDlg_shareToBroadcast"))
        index = MakeGroupMessageIndex(id, partner);
    CMessage message;
    CMessageMgr* messages = CMessageMgr::GetInstance();
    // A return of 0 is not enough; the message must also carry an id to count as found.
    const bool found = messages->GetMessageByIndex(index, message) == 0 && !message.m_strMsgID.isEmpty();
    if (found && message.m_multiMediaInfo.m_eType == MultiMedia_Video) {
        const QString file = CMessage::GetMsgMultiMediaFilePath(message.m_multiMediaInfo);
        // A video can be shared once its file is on disk. Until then a download is requested,
        // unless one is already running, and the composer stays untouched; the user has to share
        // again later.
        if (!QFileInfo::exists(file)) {
            if (!CDownloadService::GetInstance()->IsUrlDownloading(message.m_multiMediaInfo.m_strUrl, file))
                messages->RequestDownloadVideo(index);
            if (m_pMainWindow)
                QToolTip::showText(QCursor::pos() + QPoint(0, 60), tr("正在下载多媒体文件，\n请稍后再试！"),
                                   this, rect());
            return;
        }
    }
    // A null message makes shareMessage return at once, without showing the window.
    shareMessage(found ? &message : nullptr);
}

void SendBrodcast::shareMessage(const CMessage* message)
{
    if (!message)
        return;
    // The visible label stands for a send in progress. It lingers for a second after a final
    // state, so a share in that second is turned away too.
    if (m_pStatusLabel->isVisible()) {
        XMessageBox::showMessage(this, kComposerTitle, tr("正在发送广播，请稍后再试！"), 1);
        return;
    }
    // Text and attachment are covered by one common question, which is why mayAttach is not used
    // here.
    const bool hadAttachment = attachmentShown();
    const QStringList content = ui->textEdit->getSendContent();
    const bool hadText = !content.isEmpty() && !content.first().isEmpty();
    if (hadAttachment || hadText) {
        if (XMessageBox::showQuestion(this, kComposerTitle, tr("已经存在广播内容，确定覆盖吗？"), false, 1) !=
            1)
            return;
        // Runs before the new media is set, because it clears the source path and the type.
        if (hadAttachment)
            slot_deleteFile();
        if (hadText)
            ui->textEdit->clear();
    }
    FeedEditing::SetPlainText(ui->textEdit, message->m_strBody);
    ui->textEdit->moveCursor(QTextCursor::End);
    if (message->IsMediaMessage()) {
        const CMultiMediaInfo& media = message->m_multiMediaInfo;
        m_multiMediaInfo.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
        m_multiMediaInfo.m_eType = media.m_eType;
        switch (media.m_eType) {
            case MultiMedia_None: {
                QPixmap preview(QString::fromLatin1(kComposerDefaultPicture));
                showFilePreview(preview);
                break;
            }
            case MultiMedia_Image: {
                QPixmap preview = PictureOrDefault(m_multiMediaInfo.m_strSrcFile);
                showFilePreview(preview);
                break;
            }
            case MultiMedia_Audio:
                showVoicePreview();
                // The length comes from the message, since no recording took place that could
                // report it.
                m_iVoiceSeconds = media.m_iPlayTime;
                break;
            case MultiMedia_Video:
                // Keeps the picture actually used, which is the camera picture when the message's
                // thumbnail file is missing.
                m_strVideoThumbnail = showVideoPreview(media.m_strThumbnailFile);
                m_iVideoSeconds = media.m_iPlayTime;
                break;
            default:
                break;
        }
    }
    // Brings the window back whether it was hidden or minimized, then gives it the focus.
    showNormal();
    activateWindow();
}

}  // namespace KOVXU
