// The media transfers of the message manager over a real user database, with the component host
// replaced by a recorder and the transfer services by a recorder of requests: a sent picture or
// video goes out once its upload result is in, a received medium is fetched, checked, stored and
// shown, videos come on request, a stranger's portrait releases the stranger's messages whatever
// came, and the upload progress table.
#include "client/api/MessageCallback.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageQueue.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/logic/Message/MessageTestSupport.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using apitest::EventSink;
using apitest::FakeHost;
using apitest::OneLine;

namespace mediatest {

const char kPeer[] = "20002";

struct Transfer
{
    qint32 type = 0;  // downloads; uploads: 0
    QString path;     // upload source or download target
    QString url;
    TransferContext context;
    QString transferId;
    qint32 number = 0;
};

class Services : public OfflineMessageServices
{
public:
    int MyStatus() const override { return 1; }
    bool IsFriend(const QString& userId) const override { return userId == QLatin1String(kPeer); }
    int UploadMessageFile(const QString& path, int kind, CMessage* message, const QString& transferId,
                          int number) override
    {
        if (refuse)
            return -1;
        uploads.push_back({0, path, QString(), TransferContext::Make(kind, message), transferId, number});
        return 0;
    }
    int DownloadFile(qint32 type, const QString& url, const QString& path, const TransferContext& context,
                     const QString& transferId, qint32 number) override
    {
        if (refuse)
            return -1;
        downloads.push_back({type, path, url, context, transferId, number});
        return 0;
    }
    void RequestFriendInfo(const QString& userId) override { profileRequests << userId; }
    bool refuse = false;
    std::vector<Transfer> uploads;
    std::vector<Transfer> downloads;
    QStringList profileRequests;
};

class MessageMediaTransfersTest : public msgtest::MessageDb
{
protected:
    void SetUp() override
    {
        MessageDb::SetUp();
        MessageManagerServices::Set(&services);
        manager = std::make_unique<CMessageMgr>();
        manager->GetMessageQueue()->NetWorkEnabled(1);
        host.Answer(312, "<im><ret>0</ret><id>x-1</id></im>");
        QObject::connect(manager.get(), &CMessageMgr::Signal_MessageStatus,
                         [this](const CMessage& m, MessageStatus s) {
                             statuses << m.m_strMsgID + ":" + QString::number(s);
                         });
        QObject::connect(manager.get(), &CMessageMgr::Signal_RecvMessage,
                         [this](const CMessage& m) { shown.push_back(m); });
        QObject::connect(manager.get(), &CMessageMgr::Signal_MessageMultiMediaFileUploadEvent,
                         [this](const CMessage&, UploadFileResult r, bool frame) {
                             uploadSignals << QString::number(r) + (frame ? "/frame" : "/medium");
                         });
        QObject::connect(manager.get(), &CMessageMgr::Signal_MessageMultiMediaFileDownloadEvent,
                         [this](const CMessage& m, DownloadFileResult r, bool thumb) {
                             downloadSignals << QString::number(r) + (thumb ? "/thumb" : "/video");
                             downloaded.push_back(m);
                         });
    }
    void TearDown() override
    {
        // Heap copies of transfers that never got a result.
        for (const Transfer& t : services.uploads)
            if (t.context.kind == 3 || t.context.kind == 5)
                delete t.context.Pointer<CMessage>();
        for (const Transfer& t : services.downloads) {
            if (t.context.kind == 19)
                delete t.context.Pointer<StrangerProfile>();
            else
                delete t.context.Pointer<CMessage>();
        }
        manager.reset();
        MessageManagerServices::Set(nullptr);
        MessageDb::TearDown();
    }

    void Deliver(int msgId, const QByteArray& body)
    {
        KovBaseEvent event(msgId, 1000, body);
        QCoreApplication::sendEvent(manager.get(), &event);
    }
    template <typename Record>
    static QByteArray Stream(const Record& record)
    {
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kByteStreamVersion);
        out << record;
        return body;
    }
    // Hands the result of the upload at `index` to the manager; the transfer's copy is its own then.
    void UploadDone(size_t index, UploadFileResult result, const QString& url)
    {
        Transfer& t = services.uploads.at(index);
        UploadFileResultInfo info;
        info.m_strLocalPath = t.path;
        info.m_strDownloadUrl = url;
        info.m_context = t.context;
        info.m_result = result;
        t.context = TransferContext();
        Deliver(0x7006, Stream(info));
    }
    // The newest upload of the message whose result is still to come.
    size_t UploadOf(const QString& msgId) const
    {
        for (size_t i = services.uploads.size(); i-- > 0;) {
            const CMessage* m = services.uploads[i].context.Pointer<CMessage>();
            if (m && m->m_strMsgID == msgId)
                return i;
        }
        ADD_FAILURE() << "no upload of " << msgId.toStdString();
        return 0;
    }
    void DownloadDone(size_t index, DownloadFileResult result, const QByteArray& bytes = QByteArray())
    {
        Transfer& t = services.downloads.at(index);
        if (result == DownloadFileResult_Success) {
            QDir().mkpath(QFileInfo(t.path).path());
            ASSERT_TRUE(WriteFile(t.path, bytes));
        }
        DownloadFileResultInfo info;
        info.m_strUrl = t.url;
        info.m_strLocalPath = t.path;
        info.m_context = t.context;
        info.m_result = result;
        info.m_iType = t.type;
        t.context = TransferContext();
        Deliver(0x7009, Stream(info));
    }
    std::vector<std::pair<QString, bool>> MediaSentEvents(EventSink& sink, int id)
    {
        sink.Drain();
        std::vector<std::pair<QString, bool>> seen;
        for (const apitest::SeenEvent& e : sink.events) {
            if (e.msgId != id)
                continue;
            QDataStream in(e.body);
            in.setVersion(kByteStreamVersion);
            QString msgId;
            bool ok = false;
            in >> msgId >> ok;
            seen.emplace_back(msgId, ok);
        }
        return seen;
    }
    MessageRecordRow Stored(const QString& msgId)
    {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), QString::fromLatin1(kPeer), msgId, row);
        return row;
    }
    int SendMedia(const QString& msgId, const QString& image, const QString& video = QString(),
                  const QString& frame = QString())
    {
        MessageSendMsgRequest request;
        request.m_strFrom = QString::fromLatin1(msgtest::kMe);
        request.m_strTo = QString::fromLatin1(kPeer);
        request.m_strType = QStringLiteral("chat");
        request.m_strImage = image;
        request.m_strVideo = video;
        request.m_strVideoFrame = frame;
        request.m_strMsgId = msgId;
        return manager->SendOneToOneMessage(request);
    }
    // A message of its own each time (a second one under the same id would be a copy).
    QByteArray Received(const std::string& media)
    {
        const std::string id = "in-" + std::to_string(++receivedCount);
        return QByteArray::fromStdString("<im><message id=\"" + id + "\" from=\"" + std::string(kPeer) +
                                         "@mirel.test/pc\" type=\"chat\">" + media + "</message></im>");
    }

    FakeHost host;
    Services services;
    std::unique_ptr<CMessageMgr> manager;
    int receivedCount = 0;
    QStringList statuses, uploadSignals, downloadSignals;
    std::vector<CMessage> shown, downloaded;
};

TEST_F(MessageMediaTransfersTest, SentPictureGoesOutWithItsAddressOnceUploaded)
{
    const QString source = dbtest::Root() + "pic.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(1500, 'p')));
    ASSERT_EQ(SendMedia("p-1", source), 0);
    ASSERT_EQ(services.uploads.size(), 1u);
    EXPECT_EQ(services.uploads[0].context.kind, 3);
    EXPECT_EQ(host.Count(312), 0u);  // nothing goes out before the upload
    EXPECT_EQ(Stored("p-1").msgStatus, MessageStatus_Sending);

    EventSink sink;
    UploadDone(0, UploadFileResult_Success, "http://files.test/download?id=1000");
    ASSERT_EQ(host.Count(312), 1u);
    const std::string doc = OneLine(host.commands.back().input);
    EXPECT_NE(doc.find("<image src=\"http://files.test/download?id=1000\" size=\"1500\""), std::string::npos)
        << doc;
    const MessageRecordRow row = Stored("p-1");
    EXPECT_EQ(row.msgStatus, MessageStatus_Sent);
    EXPECT_EQ(row.msgSequence, QStringLiteral("x-1"));
    EXPECT_EQ(uploadSignals, QStringList{"0/medium"});
    EXPECT_EQ(statuses, QStringList{"p-1:2"});
    const auto sent = MediaSentEvents(sink, 0x7007);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(QStringLiteral("p-1"), true));
}

// The network drops and returns while a picture uploads: the queue sends again what went out
// without a result, but not the picture, whose upload is still under way (no second upload, no
// second message).
TEST_F(MessageMediaTransfersTest, APictureUploadingWhenTheNetworkReturnsIsNotSentAgain)
{
    const QString source = dbtest::Root() + "slow.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(900, 's')));
    ASSERT_EQ(SendMedia("p-2", source), 0);
    ASSERT_EQ(services.uploads.size(), 1u);
    MessageSendMsgRequest text;
    text.m_strFrom = QString::fromLatin1(msgtest::kMe);
    text.m_strTo = QString::fromLatin1(kPeer);
    text.m_strType = QStringLiteral("chat");
    text.m_strBody = QStringLiteral("unanswered");
    text.m_strMsgId = QStringLiteral("t-2");
    ASSERT_EQ(manager->SendOneToOneMessage(text), 0);
    ASSERT_EQ(host.Count(312), 1u);

    host.Answer(312, "<im><ret>0</ret><id>x-2</id></im>");
    manager->GetMessageQueue()->NetWorkEnabled(0);
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(312), 2u);  // the text, again
    EXPECT_NE(OneLine(host.commands.back().input).find("unanswered"), std::string::npos);
    EXPECT_EQ(services.uploads.size(), 1u);

    UploadDone(0, UploadFileResult_Success, "http://files.test/download?id=2");
    ASSERT_EQ(host.Count(312), 3u);
    EXPECT_NE(OneLine(host.commands.back().input).find("http://files.test/download?id=2"), std::string::npos);
}

// A picture to several people is stored once per receiver; once uploaded it goes out and every
// receiver's row says sent.
TEST_F(MessageMediaTransfersTest, APictureToSeveralPeopleGoesOutOnceUploaded)
{
    const QString source = dbtest::Root() + "many.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(800, 'm')));
    CMultiMediaInfo media;
    media.m_eType = MultiMedia_Image;
    media.m_strSrcFile = source;
    media.m_strFileSize = QStringLiteral("800");
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(manager->SendOneToMoreMessage(QStringLiteral("m-1"), {QString::fromLatin1(kPeer), "20009"},
                                            QStringLiteral("look"), media),
              0);
    ASSERT_EQ(services.uploads.size(), 1u);
    EXPECT_EQ(host.Count(312), 0u);
    UploadDone(0, UploadFileResult_Success, "http://files.test/download?id=77");
    ASSERT_EQ(host.Count(312), 1u);
    EXPECT_NE(OneLine(host.commands.back().input).find("http://files.test/download?id=77"),
              std::string::npos);
    for (const QString& receiver : {QString::fromLatin1(kPeer), QStringLiteral("20009")}) {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), receiver, QStringLiteral("m-1"), row);
        EXPECT_EQ(row.msgStatus, MessageStatus_Sent) << receiver.toStdString();
    }
    EXPECT_EQ(statuses, QStringList{"m-1:2"});
}

// The server refuses the first hand-over of a picture to several people: the queue sends it again
// from the start, and that upload finds the picture where the first one took it from. Once the
// server has taken the message, the send's own copy goes; each receiver's copy stays.
TEST_F(MessageMediaTransfersTest, APictureToSeveralPeopleRefusedOnceGoesAgainWithItsPicture)
{
    const QString source = dbtest::Root() + "shared.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(600, 's')));
    CMultiMediaInfo media;
    media.m_eType = MultiMedia_Image;
    media.m_strSrcFile = source;
    const QStringList receivers{QString::fromLatin1(kPeer), "20009"};
    EventSink sink;
    ASSERT_EQ(manager->SendOneToMoreMessage(QStringLiteral("r-1"), receivers, QString(), media), 0);
    ASSERT_EQ(services.uploads.size(), 1u);
    const QString staged = services.uploads[0].path;
    UploadDone(0, UploadFileResult_Success, "http://files.test/download?id=5");
    ASSERT_EQ(host.Count(312), 1u);
    sink.Drain();
    auto sendResult = [this](const char* code) {
        const QByteArray body = QByteArray("<im><from>multicast.mirel.test</from><id>x-1</id><error-code>") +
                                code + "</error-code></im>";
        KovBaseEvent event(0x4003, 1000, body);
        QCoreApplication::sendEvent(manager->GetMessageQueue(), &event);
    };
    sendResult("404");
    ASSERT_EQ(services.uploads.size(), 2u) << "the refused message is not sent again";
    EXPECT_EQ(services.uploads[1].path, staged);
    EXPECT_TRUE(QFileInfo::exists(services.uploads[1].path)) << "the second upload has no file";
    UploadDone(1, UploadFileResult_Success, "http://files.test/download?id=6");
    ASSERT_EQ(host.Count(312), 2u);
    EXPECT_NE(OneLine(host.commands.back().input).find("http://files.test/download?id=6"), std::string::npos);
    sink.Drain();
    sendResult("0");
    EXPECT_FALSE(QFileInfo::exists(staged));
    for (const QString& receiver : receivers) {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), receiver, QStringLiteral("r-1"), row);
        EXPECT_EQ(row.msgStatus, MessageStatus_Sent) << receiver.toStdString();
        ASSERT_EQ(row.mediaList.size(), 1) << receiver.toStdString();
        EXPECT_TRUE(QFileInfo::exists(row.mediaList.first().mediaFilepath)) << receiver.toStdString();
    }
    EXPECT_FALSE(manager->GetMessageQueue()->HoldsAny());
}

TEST_F(MessageMediaTransfersTest, FailedOrOrphanedUploadsSendNothing)
{
    const QString source = dbtest::Root() + "pic.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(10, 'p')));
    ASSERT_EQ(SendMedia("f-1", source), 0);
    EventSink sink;
    UploadDone(UploadOf("f-1"), UploadFileResult_Failure, QString());
    EXPECT_EQ(host.Count(312), 0u);
    EXPECT_EQ(statuses, QStringList{"f-1:101"});
    EXPECT_EQ(Stored("f-1").msgStatus, MessageStatus_Failed);
    ASSERT_EQ(MediaSentEvents(sink, 0x7007).size(), 1u);
    EXPECT_FALSE(MediaSentEvents(sink, 0x7007)[0].second);

    // Deleted by the user while it was uploading: no send, no event.
    ASSERT_EQ(SendMedia("f-2", source), 0);
    CMessage gone;
    gone.m_strMsgID = "f-2";
    gone.m_fromMessagePartner = CMessagePartner(msgtest::kMe, Partner_User);
    gone.m_toMessagePartner = CMessagePartner(kPeer, Partner_User);
    ASSERT_EQ(manager->RemoveMessage(gone), 0);
    sink.Drain();
    sink.events.clear();
    UploadDone(UploadOf("f-2"), UploadFileResult_Success, "http://files.test/x");
    EXPECT_EQ(host.Count(312), 0u);
    EXPECT_TRUE(MediaSentEvents(sink, 0x7007).empty());

    // Results of other kinds and without data are not the manager's.
    UploadFileResultInfo other;
    other.m_context = TransferContext{10, 0};
    EXPECT_EQ(manager->Process_UploadMessageResult(other), -1);
    other.m_context = TransferContext{3, 0};
    EXPECT_EQ(manager->Process_UploadMessageResult(other), -1);
}

TEST_F(MessageMediaTransfersTest, VideoSendsFrameThenVideoWithProgress)
{
    // The recorder leaves a video in the own video folder under the message's id.
    ASSERT_TRUE(QDir().mkpath(UserFolder("Video")));
    const QString video = UserFolder("Video") + "v-1.mp4";
    const QString frame = dbtest::Root() + "clip.jpg";
    ASSERT_TRUE(WriteFile(video, QByteArray(2000, 'v')));
    ASSERT_TRUE(WriteFile(frame, QByteArray(300, 'f')));
    EXPECT_EQ(manager->GetUploadProgress("v-1"), -1.0f);
    ASSERT_EQ(SendMedia("v-1", QString(), video, frame), 0);
    ASSERT_EQ(services.uploads.size(), 1u);
    EXPECT_EQ(services.uploads[0].context.kind, 5);
    EXPECT_EQ(services.uploads[0].path, frame);

    EventSink sink;
    UploadDone(0, UploadFileResult_Success, "http://files.test/frame");
    EXPECT_EQ(uploadSignals, QStringList{"0/frame"});
    const auto frameSent = MediaSentEvents(sink, 0x7008);
    ASSERT_EQ(frameSent.size(), 1u);
    EXPECT_EQ(frameSent[0], std::make_pair(QStringLiteral("v-1"), true));
    ASSERT_EQ(services.uploads.size(), 2u);
    const Transfer& second = services.uploads[1];
    EXPECT_EQ(second.context.kind, 3);
    EXPECT_EQ(second.path, video);
    EXPECT_EQ(second.transferId, QStringLiteral("v-1"));
    EXPECT_EQ(second.number, 3);
    EXPECT_EQ(manager->GetUploadProgress("v-1"), 0.0f);

    DownloadProgressData step;
    step.m_strTransferId = "v-1";
    step.m_iValue = 500;
    step.m_strStep = "SendProgress";
    Deliver(0x9021, Stream(step));
    step.m_strStep = "anything";
    Deliver(0x9021, Stream(step));
    EXPECT_FLOAT_EQ(manager->GetUploadProgress("v-1"), 0.5f);

    UploadDone(1, UploadFileResult_Success, "http://files.test/video");
    ASSERT_EQ(host.Count(312), 1u);
    const std::string doc = OneLine(host.commands.back().input);
    EXPECT_NE(doc.find("src=\"http://files.test/video\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("thumbnail=\"http://files.test/frame\""), std::string::npos) << doc;
    EXPECT_EQ(Stored("v-1").msgStatus, MessageStatus_Sent);
    const auto videoSent = MediaSentEvents(sink, 0x7007);
    ASSERT_EQ(videoSent.size(), 1u);
    EXPECT_TRUE(videoSent[0].second);
    EXPECT_EQ(statuses, QStringList{"v-1:2"});
}

// A picture whose send was not acknowledged in time goes again from its upload, under the id it
// went under first, in its one row.
TEST_F(MessageMediaTransfersTest, APictureSentAgainGoesUnderItsFirstId)
{
    const QString source = dbtest::Root() + "pic.jpg";
    ASSERT_TRUE(WriteFile(source, QByteArray(1500, 'p')));
    ASSERT_EQ(SendMedia("p-9", source), 0);
    UploadDone(UploadOf("p-9"), UploadFileResult_Success, "http://files.test/download?id=9");
    ASSERT_EQ(host.Count(312), 1u);
    EXPECT_EQ(OneLine(host.commands.back().input).find("<id>"), std::string::npos);
    KovBaseEvent timedOut(
        MESSAGE_EVENT_SEND_RESULT, 1000,
        "<im><from>20002@mirel.test/pc</from><id>x-1</id><error-code>1003</error-code></im>");
    QCoreApplication::sendEvent(manager->GetMessageQueue(), &timedOut);
    UploadDone(UploadOf("p-9"), UploadFileResult_Success, "http://files.test/download?id=10");
    ASSERT_EQ(host.Count(312), 2u);
    EXPECT_NE(OneLine(host.commands.back().input).find("<id>x-1</id>"), std::string::npos)
        << OneLine(host.commands.back().input);
    QList<MessageRecordRow> rows;
    DBMessage::DB_MSG_GetMsgRecord(QString(), QString::fromLatin1(kPeer), rows, -1, 0);
    EXPECT_EQ(rows.size(), 1);
}

TEST_F(MessageMediaTransfersTest, ReceivedPictureIsShownTwiceStoredOnceAndCheckedForLength)
{
    const struct
    {
        int arrived;
        bool kept;
    } cases[] = {{1000, true}, {990, true}, {989, false}, {980, false}};  // more than 1 % short: gone
    size_t index = 0;
    for (const auto& c : cases) {
        shown.clear();
        Deliver(MESSAGE_EVENT_RECV_MESSAGE,
                Received("<image src=\"http://files.test/download?fileid=7.jpg\" size=\"1000\"/>"));
        ASSERT_EQ(shown.size(), 1u);  // from the document, before the download
        // Without a file yet, so that a window puts in a placeholder to fill later.
        EXPECT_TRUE(shown[0].m_bNewArrival);
        EXPECT_TRUE(shown[0].m_multiMediaInfo.m_strSrcFile.isEmpty())
            << shown[0].m_multiMediaInfo.m_strSrcFile.toStdString();
        ASSERT_EQ(services.downloads.size(), index + 1);
        const Transfer t = services.downloads[index];
        EXPECT_EQ(t.type, 2);
        EXPECT_EQ(t.context.kind, 4);
        EXPECT_EQ(t.number, -1);
        EXPECT_EQ(t.transferId, shown[0].m_strMsgID);
        EXPECT_EQ(t.path, UserFolder("Image") + shown[0].m_strMsgID + ".jpg");
        EXPECT_TRUE(Stored(shown[0].m_strMsgID).msgID.isEmpty());  // not stored yet

        DownloadDone(index++, DownloadFileResult_Success, QByteArray(c.arrived, 'x'));
        ASSERT_EQ(shown.size(), 2u) << c.arrived;
        EXPECT_EQ(shown[1].m_multiMediaInfo.m_bDownloadOk, c.kept) << c.arrived;
        EXPECT_FALSE(shown[1].m_bNewArrival);
        EXPECT_EQ(shown[1].m_multiMediaInfo.m_strSrcFile, t.path);
        EXPECT_EQ(QFileInfo::exists(t.path), c.kept) << c.arrived;
        EXPECT_EQ(Stored(shown[1].m_strMsgID).msgID, shown[1].m_strMsgID) << c.arrived;
    }
}

TEST_F(MessageMediaTransfersTest, MediaThatDidNotArriveAreStoredFlagged)
{
    // A voice clip whose download fails.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE,
            Received("<audio src=\"http://files.test/download?fileid=9.amr\" size=\"10\" playtime=\"3\"/>"));
    ASSERT_EQ(services.downloads.size(), 1u);
    DownloadDone(0, DownloadFileResult_Failure);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].m_multiMediaInfo.m_bDownloadOk);
    EXPECT_EQ(Stored(shown[1].m_strMsgID).msgID, shown[1].m_strMsgID);

    // A video whose thumbnail fails: stored and shown without it.
    shown.clear();
    Deliver(
        MESSAGE_EVENT_RECV_MESSAGE,
        Received("<video src=\"http://files.test/v.mp4\" thumbnail=\"http://files.test/t.jpg\" size=\"5\" "
                 "playtime=\"2\"/>"));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(services.downloads.size(), 2u);
    EXPECT_EQ(services.downloads[1].context.kind, 6);
    EXPECT_TRUE(services.downloads[1].transferId.isEmpty());
    DownloadDone(1, DownloadFileResult_Failure);
    EXPECT_EQ(downloadSignals, QStringList{"1/thumb"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].m_multiMediaInfo.m_bDownloadOk);
    EXPECT_EQ(Stored(shown[0].m_strMsgID).msgID, shown[0].m_strMsgID);

    // No download service at all: the same, at once.
    services.refuse = true;
    shown.clear();
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, Received("<image src=\"http://files.test/p.png\" size=\"4\"/>"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].m_multiMediaInfo.m_bDownloadOk);
    EXPECT_EQ(Stored(shown[1].m_strMsgID).msgID, shown[1].m_strMsgID);
}

TEST_F(MessageMediaTransfersTest, VideoComesOnRequestOnly)
{
    Deliver(
        MESSAGE_EVENT_RECV_MESSAGE,
        Received(
            "<video src=\"http://files.test/download?fileid=v.mp4\" thumbnail=\"http://files.test/t.jpg\" "
            "size=\"5\" playtime=\"2\"/>"));
    ASSERT_EQ(services.downloads.size(), 1u);
    DownloadDone(0, DownloadFileResult_Success, "jpeg");
    ASSERT_EQ(shown.size(), 1u);
    const CMessage video = shown[0];
    EXPECT_EQ(downloadSignals, QStringList{"0/thumb"});
    EXPECT_EQ(services.downloads.size(), 1u);  // the video itself waits for a request

    CMessageIndex unknown = video;
    unknown.m_strMsgID = "not-stored";
    EXPECT_EQ(manager->RequestDownloadVideo(unknown), -1);
    ASSERT_EQ(manager->RequestDownloadVideo(video), 0);
    ASSERT_EQ(services.downloads.size(), 2u);
    const Transfer t = services.downloads[1];
    EXPECT_EQ(t.type, 2);
    EXPECT_EQ(t.url, QStringLiteral("http://files.test/download?fileid=v.mp4"));
    EXPECT_EQ(t.path, UserFolder("Video") + video.m_strMsgID + ".mp4");
    EXPECT_EQ(t.transferId, video.m_strMsgID);
    EXPECT_EQ(t.number, 3);
    DownloadDone(1, DownloadFileResult_Success, "mp4 bytes");
    EXPECT_EQ(downloadSignals, (QStringList{"0/thumb", "0/video"}));
    // The file is there now: no second download.
    EXPECT_EQ(manager->RequestDownloadVideo(video), -1);
    EXPECT_EQ(services.downloads.size(), 2u);
}

TEST_F(MessageMediaTransfersTest, StrangerIsReleasedWhetherThePortraitCameOrNot)
{
    for (DownloadFileResult result : {DownloadFileResult_Failure, DownloadFileResult_Success}) {
        shown.clear();
        const std::string stranger = result == DownloadFileResult_Failure ? "30003" : "30004";
        Deliver(
            MESSAGE_EVENT_RECV_MESSAGE,
            QByteArray::fromStdString("<im><message id=\"s-1\" from=\"" + stranger +
                                      "@mirel.test/pc\" type=\"chat\"><body>hello</body><person nick=\"N\"/>"
                                      "</message></im>"));
        ASSERT_EQ(manager->WaitingStrangers(), 1) << stranger;
        StrangerProfile profile;
        profile.m_strAccount = QString::fromStdString(stranger);
        profile.m_strPhotoUrl = "http://portraits.test/" + profile.m_strAccount + ".jpg";
        const size_t before = services.downloads.size();
        ASSERT_EQ(manager->Process_Cab_FriendDetail({profile}), 0);
        ASSERT_EQ(services.downloads.size(), before + 1);
        const Transfer t = services.downloads.back();
        EXPECT_EQ(t.type, 1);
        EXPECT_EQ(t.context.kind, 19);
        EXPECT_EQ(t.path, UserFolder("Image") + "ContactFace/" + profile.m_strAccount + ".jpg");
        EXPECT_TRUE(shown.empty());
        DownloadDone(before, result, "jpeg");
        EXPECT_EQ(manager->WaitingStrangers(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].m_strBody, QStringLiteral("hello"));
    }
}

}  // namespace mediatest
