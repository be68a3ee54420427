/*
 * Turns a group message into its XML document and back by way of a plain content record: the
 * adapter's fields are copied into the record, the shared document code writes or reads it, and
 * after reading the fields are copied back. One list of field pairs serves both directions, so a
 * field missing from that list is neither sent nor received.
 */
#include "client/logic/Group/GroupMessageAdapter.h"

namespace {

// Pairs every field of the adapter with its field of the document's content; `link` copies one
// way or the other.
template <typename Adapter, typename Content, typename Link>
void LinkFields(Adapter& a, Content& c, Link link)
{
    link(a.m_sender.m_strUserID, c.senderId);
    link(a.m_sender.m_strNick, c.senderNick);
    link(a.m_strGroupID, c.groupId);
    link(a.m_strPrivateRecipient, c.privateRecipient);
    link(a.m_strMessageID, c.messageId);
    link(a.m_strType, c.type);
    link(a.m_strBody, c.body);
    link(a.m_strHtml, c.html);
    link(a.m_audio, c.audio);
    link(a.m_image, c.image);
    link(a.m_video, c.video);
    link(a.m_location, c.location);
    link(a.m_emoji, c.emoji);
    link(a.m_strDelayStamp, c.delayStamp);
    link(a.m_nStatusCode, c.status);
    link(a.m_nErrorCode, c.errorCode);
    link(a.m_strErrorReason, c.errorReason);
}

}  // namespace

CXML GroupMessageAdapter::coder() const
{
    Begin();
    GroupMessageContent content;
    LinkFields(*this, content, [](const auto& from, auto& to) { to = from; });
    CXML document;
    if (!WriteGroupMessageDocument(content, document))
        Refuse();
    return document;
}

void GroupMessageAdapter::parser(CXML* document)
{
    GroupMessageContent content;
    // The record starts with the adapter's present values, so a field the reader leaves untouched
    // comes back unchanged from the second copy.
    LinkFields(*this, content, [](const auto& from, auto& to) { to = from; });
    ReadGroupMessageDocument(*document, content);
    LinkFields(*this, content, [](auto& to, const auto& from) { to = from; });
}
