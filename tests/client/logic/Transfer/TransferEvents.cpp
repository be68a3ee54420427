/*
 * Collects the events posted on the application's event bus and prepares the global state that
 * transfer code reads. The recorder is attached to the event manager for its whole lifetime and
 * stores each event with its body still serialized; the static helpers decode a body when a test
 * asks for it. SetUp creates the recorder last, and TearDown destroys it only after the thread
 * pool has finished and the posted events have been delivered. The remaining helpers write files
 * with known content and hash them for comparison.
 */
#include "tests/client/logic/Transfer/TransferEvents.h"

#include "client/core/KovAuthMgr.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsSha256.h"
#include "client/db/ServerAddressMap.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/services/common/ServiceConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>

namespace {

// Holds the data folder of the running test. The root source is a plain function without
// arguments, so the path has to be global, and SetUp fills it before registering TestRoot.
QString g_root;

QString TestRoot()
{
    return g_root;
}

}  // namespace

EventRecorder::EventRecorder()
{
    KovEventMgr::GetInstance()->Attach(this);
}

EventRecorder::~EventRecorder()
{
    KovEventMgr::GetInstance()->Detach(this);
}

QList<SeenEvent> EventRecorder::Events(qint32 msgId) const
{
    QList<SeenEvent> found;
    for (const SeenEvent& event : m_events) {
        if (event.msgId == msgId)
            found.append(event);
    }
    return found;
}

// Counts everything recorded since the last Clear(), so older events of the same id satisfy the
// wait at once.
bool EventRecorder::WaitForCount(qint32 msgId, int count, int timeoutMs)
{
    return mireltest::WaitFor([&] { return Count(msgId) >= count; }, timeoutMs);
}

// Qt calls this on the thread the recorder lives in, which is why the list has no lock. Events
// that are not a KovBaseEvent fail the cast and are ignored.
void EventRecorder::customEvent(QEvent* event)
{
    const KovBaseEvent* base = dynamic_cast<const KovBaseEvent*>(event);
    if (base)
        m_events.append(SeenEvent{base->GetMsgId(), base->GetSeqId(), base->GetBody()});
}

// The body must hold this type. Nothing here compares the event id, so the caller has to pick the
// right event; the same goes for the two decoders below.
UploadFileResultInfo EventRecorder::Upload(const SeenEvent& event)
{
    UploadFileResultInfo info;
    ObjectFromByteStream(event.body.constData(), event.body.size(), &info);
    return info;
}

DownloadFileResultInfo EventRecorder::Download(const SeenEvent& event)
{
    DownloadFileResultInfo info;
    ObjectFromByteStream(event.body.constData(), event.body.size(), &info);
    return info;
}

DownloadProgressData EventRecorder::Progress(const SeenEvent& event)
{
    DownloadProgressData data;
    ObjectFromByteStream(event.body.constData(), event.body.size(), &data);
    return data;
}

void TransferFixture::SetUp()
{
    g_root = m_folder.Path() + "/data/";
    QDir().mkpath(g_root);
    SetUserDataRootSource(&TestRoot);
    ServiceConnection::SetProxySettingReader(nullptr);
    KovAuthMgr::GetInstance().SetAuthInfo("sys-alice", "alice", "alice-token", 30);
    m_events.reset(new EventRecorder);
}

// Tasks may still post events and read the settings, so the pool is drained first. The events are
// then delivered while the recorder still exists, and the global state is reset last.
void TransferFixture::TearDown()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    m_events.reset();
    ReBrokenTransferRegistry::GetInstance().Clear();
    SetSyncUploadTaskQuerySender(nullptr);
    ResetServerAddressMap();
    SetUserDataRootSource(nullptr);
}

// Opens the file in an existing folder and writes whole 64 KiB blocks plus a rest: 153600 bytes
// become 65536, 65536 and 22528. A size of 0 leaves an empty file.
QString TransferFixture::MakeFile(const QString& name, qint64 size)
{
    const QString path = m_folder.FilePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(64 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 31 + 7) % 251);
    qint64 left = size;
    qint64 round = 0;
    while (left > 0) {
        // The first byte of each block carries the block number, which wraps after 256 blocks.
        // Without it all full blocks would be equal, and swapped blocks would not change the hash.
        block[0] = static_cast<char>(round++);
        const qint64 count = qMin<qint64>(left, block.size());
        file.write(block.constData(), count);
        left -= count;
    }
    return path;
}

// Returns 64 hex digits, or an empty array if the file cannot be opened. Reading in chunks keeps
// large files out of memory.
QByteArray TransferFixture::Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    Rcs::RSha256 sha;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(256 * 1024);
        sha.Update(chunk.constData(), static_cast<size_t>(chunk.size()));
    }
    uint8_t digest[32];
    sha.Final(digest);
    return QByteArray(reinterpret_cast<const char*>(digest), 32).toHex();
}
