// The HTML of a feed item's two text browsers (the feed itself and, for a repost, the reposted
// feed), the link schemes the item dispatches, and the text edits made on HTML read back from a
// browser (the play and stop icons of a voice clip, the underline-free mention links).
//
// Everything a feed brings in (ids, names, texts, file paths) is HTML-escaped, quotes included,
// before it goes into a template, and each template is filled in one pass, so no value can add
// markup or a link of its own. Texts become HTML through LinkifyAccountMentions, which escapes
// them as well. GUI thread only (the emotion table and the picture files are read).
#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>

class CFeed;
class CFeedData;

namespace FeedHtml {

// text with &, <, >, " and ' as entities.
QString Escape(const QString& text);

// The media part of one feed record: empty without a medium; a picture (or its placeholder while
// the file is missing), a voice clip with its play icon and duration, or a video thumbnail with
// its size. frameKey names the video's frame picture (the id of the feed that owns the video).
QString MediaHtml(const CFeedData& data, const QString& frameKey);

// A feed's or a comment's text as LinkifyAccountMentions makes it, laid out in bounded time: at most
// what a view shows of one message text (an ellipsis after a cut one), and zero-width spaces as
// break points in long runs. With `lineBreaks` the escaped "<br/>" of a feed's own text is a line
// break again.
QString TextHtml(const QString& text, QString& plain, bool lineBreaks = false);

// The content HTML of the feed, and for a repost the origin HTML (publisher mention, text and
// medium of the reposted feed); origin is left as it is for a feed posted directly.
void BuildFeedHtml(const CFeed& feed, QString& content, QString& origin);

// The part of a link before its first ":" (all of it without one).
QString LinkScheme(const QString& url);
// Whether the item acts on links of this scheme.
bool IsDispatchedScheme(const QString& scheme);

// Browser HTML renders mention links as spans with " color:#b39ab2;"; the fix gives them back
// "text-decoration:none;" so that setting the HTML again keeps them without underline.
QString SpanFix(const QString& html);
// Whether the HTML holds a voice clip (its play or stop icon).
bool HoldsClip(const QString& html);
// The clip icon shown as playing ("stop_01.png") or idle ("play_01.png").
QString SetClipIcon(const QString& html, bool playing);

// A publisher's head picture at side x side pixels: the file, or the default head picture of the
// skin when it does not load (null when neither does).
QPixmap HeadPicture(const QString& path, int side, Qt::AspectRatioMode mode);

}  // namespace FeedHtml
