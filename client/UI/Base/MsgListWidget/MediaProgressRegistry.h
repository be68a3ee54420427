// Process-wide record of how far each keyed media download has got, so that windows showing a
// downloading picture, voice or video clip can poll a percentage instead of following every
// progress notice. Two lists in the order of the downloads' length notices: every download with a
// key, and the video downloads (type 3) among them. A key may occur more than once; look-ups take
// the first entry with an equal key.
//
// The main window is the only writer (it forwards the message manager's download notices); the
// message view and the video snapshot label read. All of it runs on the GUI thread: only the
// creation of the instance is locked.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>

struct MediaProgressEntry
{
    QString key;
    int32_t total = 0;  // expected bytes, from the length notice
    float percent = 0;
};

class MediaProgressRegistry
{
public:
    static MediaProgressRegistry* GetInstance();

    // Applies one download progress notice of the message manager: (200, Content-Length text)
    // when the headers arrive, (1, "BEGIN"), (bytes so far, "SUCESS") after each block, (0,
    // "ERROR") on a failure and (1, "END") at the end. Its transfer id is the key; number 3 marks
    // a video download, which is tracked in both lists.
    void Update(const DownloadProgressData& notice);

    // For each entry of the list of all downloads in order: a key that watched holds gets the
    // entry's percent (truncated); totals gets every entry's total.
    void CollectProgress(QMap<QString, int>& watched, QMap<QString, int>& totals) const;
    bool Remove(const QString& key);
    bool RemoveVideo(const QString& key);
    float GetVideoPercent(const QString& key) const;
    float GetPercent(const QString& key) const;
    // Drops the entries at 99.99 percent or more and those without a key; returns how many.
    int PurgeFinished();
    // Empties the list of all downloads (not the video list); returns 0.
    int Clear();

    const QList<MediaProgressEntry>& Entries() const { return m_all; }
    const QList<MediaProgressEntry>& VideoEntries() const { return m_video; }

private:
    MediaProgressRegistry() = default;
    static void Apply(QList<MediaProgressEntry>& list, const DownloadProgressData& notice);
    static void AddEntry(QList<MediaProgressEntry>& list, const MediaProgressEntry& entry);
    static void SetPercent(QList<MediaProgressEntry>& list, const QString& key, int value);
    static bool RemoveFrom(QList<MediaProgressEntry>& list, const QString& key);
    static float PercentIn(const QList<MediaProgressEntry>& list, const QString& key);

    QList<MediaProgressEntry> m_all;
    QList<MediaProgressEntry> m_video;
};
