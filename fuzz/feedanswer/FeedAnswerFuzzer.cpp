// Fuzz target of the feed server's answers: the first byte picks the answer reader, the rest is the
// answer text as the server sent it. Every list entry is touched afterwards, so a half-built entry
// shows up under the sanitizers; a list never holds more entries than the text has elements.
#include "client/api/FeedData.h"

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
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
