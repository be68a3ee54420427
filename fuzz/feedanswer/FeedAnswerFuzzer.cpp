// Fuzz target of the feed server's answers: the first byte picks the answer reader, the rest is the
// answer text as the server sent it. Every list entry is touched afterwards, so a half-built entry
// shows up under the sanitizers; a list never holds more entries than the text has elements. The
// same text then goes through the feed worker's reading of an answer (with the same bytes as the
// queued request, a hostile byte form), and its result record is read back from the event body.
#include "client/api/FeedData.h"
#include "client/api/FeedDataStream.h"
#include "client/services/OSE/OSEByteForm.h"
#include "client/services/OSE/OSEWorker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <typename Entry>
size_t Touch(const QList<Entry>& list, size_t textSize)
{
    // Each entry takes at least "<feed>" or "<comment>" in the text.
    if (static_cast<size_t>(list.size()) * 6 > textSize)
        std::abort();
    size_t total = 0;
    for (const Entry& e : list)
        total += static_cast<size_t>(e.m_strNickName.size());
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* answer = text.c_str();
    size_t total = 0;
    switch (data[0] % 10) {
        case 0: {
            FeedPublishFeedResponse r;
            r.parser(answer);
            total += r.m_strFeedId.size();
            break;
        }
        case 1: {
            FeedRepostFeedResponse r;
            r.parser(answer);
            total += r.m_strFeedId.size();
            break;
        }
        case 2: {
            FeedSendFeedCommentResponse r;
            r.parser(answer);
            total += r.m_strCmntId.size();
            break;
        }
        case 3: {
            FeedGetFeedCommentRspon r;
            r.parser(answer);
            total += Touch(r.m_list, text.size());
            break;
        }
        case 4: {
            FeedGetAllFeedCommentRspon r;
            r.parser(answer);
            total += Touch(r.m_list, text.size());
            break;
        }
        case 5: {
            FeedGetRecvFeedResponse r;
            r.parser(answer);
            total += Touch(r.m_list, text.size());
            for (const FeedRecvFeedInfo& f : r.m_list)
                total += static_cast<size_t>(f.m_originFeed.m_strText.size() + f.m_strTime.size());
            break;
        }
        case 6: {
            FeedDelSendFeedResponse r;
            r.parser(answer);
            total += r.m_strResultCode.size();
            break;
        }
        case 7: {
            FeedDelCommentByIdResponse r;
            r.parser(answer);
            total += r.m_strResultCode.size();
            break;
        }
        case 8: {
            FeedSetRecvConfigResponse r;
            r.parser(answer);
            total += r.m_strResultCode.size();
            break;
        }
        default: {
            FeedQueryRecvConfigRes r;
            r.parser(answer);
            total += r.m_strRejectFlag.size();
            break;
        }
    }
    static const qint32 kFeedRequests[] = {
        FEED_PUBLISH_REQ,       FEED_REPOST_REQ,          FEED_SEND_COMMENT_REQ,
        FEED_GET_COMMENT_REQ,   FEED_GET_ALL_COMMENT_REQ, FEED_GET_RECV_FEED_REQ,
        FEED_GET_SEND_FEED_REQ, FEED_GET_FEED_REQ,        FEED_DEL_SEND_FEED_REQ,
        FEED_DEL_COMMENT_REQ,   FEED_SET_RECV_CONFIG_REQ, FEED_QUERY_RECV_CONFIG_REQ};
    const qint32 msgId = kFeedRequests[(data[0] / 10) % 12];
    const QByteArray request(text.data(), static_cast<int>(text.size()));
    const int status = (data[0] & 0x80) ? 500 : 200;
    const OSEWorker::Outcome outcome = OSEWorker::ReadAnswer(
        msgId, request, status, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    // Every feed exchange posts its record, also a failed one.
    if (outcome.body.isEmpty() || outcome.result != (status == 200))
        std::abort();
    switch (msgId) {
        case FEED_GET_RECV_FEED_REQ:
        case FEED_GET_SEND_FEED_REQ:
        case FEED_GET_FEED_REQ:
            total += Touch(OSE::RecordOf<FeedGetRecvFeedResponse>(outcome.body).m_list, text.size() + 64);
            break;
        case FEED_GET_COMMENT_REQ:
            total += OSE::RecordOf<FeedGetFeedCommentRspon>(outcome.body).m_list.size();
            break;
        case FEED_QUERY_RECV_CONFIG_REQ:
            total += OSE::RecordOf<FeedQueryRecvConfigRes>(outcome.body).m_strRejectFlag.size();
            break;
        default:
            total += static_cast<size_t>(outcome.body.size());
            break;
    }
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
