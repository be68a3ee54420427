// A media manager, message manager and session for the video widgets, in memory: it keeps what
// previews, records and plays (file, type, window) and emits the media events the real manager
// emits for each action, answers with scripted results and device lists, writes a picture for a
// snapshot, and records every request. It installs itself while it lives.
#pragma once

#include "client/UI/Widget/Video/VideoServices.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

// The stop methods and the successful starts change the state first and emit last, so a slot that
// asks back already sees the new state. The event numbers used here are 0 and 3 for a play that
// starts and stops, 4 and 5 for a record, 6 and 8 for a preview. Event 7, a preview's first
// picture, is not emitted here; a test emits it itself.
class FakeVideoServices : public KOVXU::VideoServices
{
public:
    FakeVideoServices() { setInstance(this); }
    // The instance becomes null and not the one before, so two fakes must not overlap, and widgets
    // that use the services should go first.
    ~FakeVideoServices() override { setInstance(nullptr); }

    // ---- Scripted answers ----
    QString userId = QStringLiteral("alice");
    bool offline = false;
    // Zero lets the request through. Any other preview result makes PreviewStart return -1, while
    // the record and play results are returned as they are.
    int previewResult = 0;
    int recordResult = 0;
    int playResult = 0;
    int videoCapsResult = 0;
    int cameras = 1;
    int audioInputs = 1;
    int audioOutputs = 1;
    int advancedResult = 0;
    QMap<QString, CMessage> stored;  // by message id
    QMap<QString, float> downloads;  // registry percentages by id
    QMap<QString, float> uploads;    // upload fractions by id
    QStringList downloadingUrls;
    QMap<QString, KOVXU::FeedVideoInfo> feeds;

    // ---- What runs ----
    bool previewing = false;
    int previewType = 0;
    int previewWindow = -1;
    bool recording = false;
    int recordType = 0;
    QString recordFile;
    int recordWindow = -1;
    int playType = 0;
    QString playFile;
    // Zero means that nothing plays. PreviewStart refuses windows below 1 anyway, so this value
    // never blocks a real window.
    int playWindow = 0;
    bool locked = false;

    // ---- What was asked ----
    QStringList calls;  // "preview 3 <window>", "record <file>", "snapshot <file>", "play <file>", ...
    QStringList boxes;  // the texts of the message and tip boxes
    QStringList feedDownloads;

    QString MyUserId() override { return userId; }
    bool IsOffline() override { return offline; }

    bool IsPreviewing() override { return previewing; }
    bool IsRecording() override { return recording; }
    bool IsMediaLocked() override { return locked; }
    bool GetRecordingVideoFile(QString& file) override
    {
        // Type 3 is video and type 2 a voice clip. While a voice clip records, this method gives
        // false and an empty file, and GetRecordingAudioFile gives the name.
        file = recording && recordType == 3 ? recordFile : QString();
        return recording && recordType == 3;
    }
    bool GetRecordingAudioFile(QString& file) override
    {
        file = recording && recordType == 2 ? recordFile : QString();
        return recording && recordType == 2;
    }
    bool GetPlayingVideoFile(QString& file) override
    {
        file = playType == 3 ? playFile : QString();
        return playType == 3;
    }
    bool GetPreviewInfo(int& type, int& window) override
    {
        // Without a preview both outputs keep the caller's values, so the result has to be checked
        // first.
        if (!previewing)
            return false;
        type = previewType;
        window = previewWindow;
        return true;
    }
    int PreviewStart(int type, int window, int, int, int, int) override
    {
        // The request is noted before it is judged, so a refused preview also shows up in the
        // calls.
        calls << QStringLiteral("preview %1 %2").arg(type).arg(window);
        // One preview runs at a time: a second start is refused even for the same window, and so
        // is a window in which something plays.
        if (previewing || window < 1 || window == playWindow || cameras <= 0 || previewResult != 0)
            return -1;
        previewing = true;
        previewType = type;
        previewWindow = window;
        emit MediaEvent(6, type, QString::number(window));
        return 0;
    }
    int PreviewStop() override
    {
        // Stopping when nothing runs succeeds without a note or an event; the record and play
        // stops do the same.
        if (!previewing)
            return 0;
        calls << QStringLiteral("preview stop");
        previewing = false;
        // The window is copied because the event must still name it after the member is reset.
        const int window = previewWindow;
        previewWindow = -1;
        emit MediaEvent(8, previewType, QString::number(window));
        return 0;
    }
    int MediaRecordStart(int type, const QString& file, int window, int, int, int, int) override
    {
        calls << QStringLiteral("record ") + file;
        // A running recording is refused before the scripted result counts. A running preview is
        // neither checked nor stopped, so the caller has to end it.
        if (recording)
            return -1;
        if (recordResult != 0) {
            // As the recorder does when its sound cannot start: the file is made, empty.
            QFile empty(file);
            empty.open(QIODevice::WriteOnly);
            return recordResult;
        }
        recording = true;
        recordType = type;
        recordFile = file;
        recordWindow = window;
        emit MediaEvent(4, type, file);
        return 0;
    }
    int MediaRecordStop() override
    {
        if (!recording)
            return 0;
        calls << QStringLiteral("record stop");
        recording = false;
        const QString file = recordFile;
        recordFile.clear();
        recordWindow = -1;
        emit MediaEvent(5, recordType, file);
        return 0;
    }
    int VideoSnapShoot(const QString& file) override
    {
        calls << QStringLiteral("snapshot ") + file;
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        // The format is given explicitly, so the file's extension does not choose it.
        return picture.save(file, "BMP") ? 0 : -1;
    }
    int PlayMediaStart(int type, const QString& file, int window, int, int, int, int) override
    {
        calls << QStringLiteral("play ") + file;
        if (playResult != 0)
            return playResult;
        // A new play replaces the running one without a stop event for the old file.
        playType = type;
        playFile = file;
        playWindow = window;
        emit MediaEvent(0, type, file);
        return 0;
    }
    int PlayMediaStop() override
    {
        if (playType == 0)
            return 0;
        calls << QStringLiteral("play stop");
        // Type and file are copied and the members cleared before the event, so a slot may start
        // the next play without this method wiping it afterwards.
        const int type = playType;
        const QString file = playFile;
        playType = 0;
        playFile.clear();
        playWindow = 0;
        emit MediaEvent(3, type, file);
        return 0;
    }
    bool CheckVideoPlayConflict(int window, int& code) override
    {
        // Only a recording or preview in the asked window is a conflict. A play is merely
        // reported: with playType 3 the code is 2 and the result still true.
        if (recording && recordType == 3 && recordWindow == window) {
            code = 4;
            return false;
        }
        if (previewing && previewWindow == window) {
            code = 9;
            return false;
        }
        code = playType == 2 ? 1 : playType == 3 ? 2 : 0;
        return true;
    }
    int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                     QStringList& outputNames) override
    {
        inputCount = audioInputs;
        outputCount = audioOutputs;
        // Names are appended, so lists that are not empty on entry keep their old items in front.
        for (int i = 0; i < audioInputs; ++i)
            inputNames << QStringLiteral("Microphone %1").arg(i + 1);
        for (int i = 0; i < audioOutputs; ++i)
            outputNames << QStringLiteral("Speaker %1").arg(i + 1);
        return 0;
    }
    int GetVideoCaps(int& count, QStringList& names) override
    {
        // A scripted failure gives a count of -1 and no names, whatever cameras holds.
        count = videoCapsResult == 0 ? cameras : -1;
        for (int i = 0; videoCapsResult == 0 && i < cameras; ++i)
            names << QStringLiteral("Camera %1").arg(i + 1);
        return videoCapsResult;
    }
    int VideoSystemAdvancedSetting() override
    {
        calls << QStringLiteral("settings");
        return advancedResult;
    }

    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        if (!stored.contains(key.m_strMsgID))
            return -1;
        out = stored.value(key.m_strMsgID);
        return 0;
    }
    // The default of -1 tells "no entry yet" from an upload at 0, whereas a download without an
    // entry reads as 0 percent.
    float GetUploadProgress(const QString& id) override { return uploads.value(id, -1.0f); }
    float DownloadPercent(const QString& id) override { return downloads.value(id, 0.0f); }
    bool IsUrlDownloading(const QString& url, const QString&) override
    {
        return downloadingUrls.contains(url);
    }
    bool FeedVideo(const QString& feedId, KOVXU::FeedVideoInfo& info) override
    {
        if (!feeds.contains(feedId))
            return false;
        info = feeds.value(feedId);
        return true;
    }
    bool RequestFeedDownload(const QString& feedId, const QString& file) override
    {
        // The request is only noted: no file appears and no event follows.
        feedDownloads << feedId + QLatin1Char(' ') + file;
        return true;
    }

    void ShowMessage(QWidget*, const QString&, const QString& text, int icon) override
    {
        // The box returns at once, so a test never waits for a click. Parent and title are
        // dropped, and the icon number stands before the text, as in "message 1 ...".
        boxes << QStringLiteral("message %1 ").arg(icon) + text;
    }
    void ShowTip(QWidget*, const QString&, const QString& text, int icon) override
    {
        boxes << QStringLiteral("tip %1 ").arg(icon) + text;
    }
};
