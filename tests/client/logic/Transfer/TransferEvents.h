// What the transfer suites share: a receiver on the event bus that keeps every application event
// it sees, the fixture that points the user data, the credentials and the upload server address
// of a test at its own folder and servers, and file helpers.
#pragma once

#include "client/core/KovBaseEvent.h"
#include "client/logic/Message/TransferRecords.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

struct SeenEvent
{
    qint32 msgId = 0;
    qint32 seqId = 0;
    QByteArray body;
};

class EventRecorder : public QObject
{
public:
    EventRecorder();
    ~EventRecorder() override;

    QList<SeenEvent> Events() const { return m_events; }
    QList<SeenEvent> Events(qint32 msgId) const;
    int Count(qint32 msgId) const { return Events(msgId).size(); }
    // Waits until `count` events of the id have arrived.
    bool WaitForCount(qint32 msgId, int count, int timeoutMs = 30000);
    void Clear() { m_events.clear(); }

    static UploadFileResultInfo Upload(const SeenEvent& event);
    static DownloadFileResultInfo Download(const SeenEvent& event);
    static DownloadProgressData Progress(const SeenEvent& event);

protected:
    void customEvent(QEvent* event) override;

private:
    QList<SeenEvent> m_events;
};

class TransferFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of `size` bytes of a fixed pattern in the test's folder.
    QString MakeFile(const QString& name, qint64 size);
    static QByteArray Sha256Of(const QString& path);

    mireltest::TempFolder m_folder;
    std::unique_ptr<EventRecorder> m_events;
};
