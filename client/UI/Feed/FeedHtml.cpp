/*
 * Builds the rich text that the feed and comment views put into their browsers, and edits such
 * HTML after it is read back. BuildFeedHtml joins TextHtml and MediaHtml for the feed's own part
 * and, for a repost, for the origin part; the links written there start with schemes that
 * IsDispatchedScheme knows. The editing functions match icon names and the mention span as literal
 * text, so a changed template has to be changed there too. HeadPicture stands apart and shares
 * scaled pictures through QPixmapCache.
 */
#include "client/UI/Feed/FeedHtml.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/logic/Feed/CFeed.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

namespace FeedHtml {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("BroadcastItem", text);
}

// SpanFix looks for this text character by character, the space before "color" included. The fixed
// form does not contain the plain one, so a second run of the fix changes nothing.
const QString kMentionSpan = QStringLiteral("<span style=\" color:#b39ab2;\">");
const QString kMentionSpanFixed = QStringLiteral("<span style=\"text-decoration:none; color:#b39ab2;\">");

}  // namespace

QString Escape(const QString& text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone, yet the templates quote attributes with it. It is
    // replaced last, because escaping afterwards would also escape the "&" of the entity put in
    // here.
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString MediaHtml(const CFeedData& data, const QString& frameKey)
{
    const CMultiMediaInfo& media = data.GetMedia();
    if (media.m_strUUID.isEmpty())
        return QString();
    const QString path = data.GetFeedMediaFilePath();
    const bool present = !path.isEmpty() && IsFileExist(path);
    switch (media.m_eType) {
        case MultiMedia_Image: {
            // A large picture shows from its scaled copy, one past the bounds as the default picture.
            const QString shown = present ? ShownPicturePath(path) : QString();
            if (!shown.isEmpty())
                return Tr("<br><a onfocus='this.blur()' href='image:mirel' target='_blank'><img "
                          "src='%1'></a>")
                    .arg(Escape(shown));
            return Tr(
                "<br><a onfocus='this.blur()' href='image:mirel' target='_blank'>"
                "<img src='../Resources/Skins_1/Icon/btn_DefaultPic.png' /></a>");
        }
        case MultiMedia_Audio:
            // HoldsClip and SetClipIcon recognise a voice clip by this icon's file name.
            return Tr("<br><a onfocus='this.blur()' href='audio:mirel' target='_blank'>"
                      "<img src='../Resources/Template/images/play_01.png' /></a>") +
                   Tr("<span>  %1秒</span>").arg(media.m_iPlayTime);
        case MultiMedia_Video: {
            // The key comes from the feed's data and ends up in a file path, so an id that
            // IsSafeFeedFileId refuses gets the camera background instead.
            QString frame = IsSafeFeedFileId(frameKey) ? GetVideoFramePath(frameKey) : QString();
            if (frame.isEmpty() || !IsFileExist(frame))
                frame = GetClientPath(kPathSkinBackground) + QStringLiteral("Camera_Bg.png");
            // Without a picture folder to compose it in, the frame itself stands in.
            QString thumbnail = GetVideoThumbnailPath(frame, 150, true);
            if (thumbnail.isEmpty())
                thumbnail = frame;
            // Loaded only for its size, which the width and height attributes below need.
            QPixmap picture;
            LoadHeadPixmap(thumbnail, picture, kHeadCamera);
            // A local file URL (the path is absolute), escaped like every other value.
            return Tr("<br><a onfocus='this.blur()' href='video:mirel' target='_blank'>"
                      "<img src=\"%1\" width=\"%2\" height=\"%3\"/></a>")
                .arg(Escape(QUrl::fromLocalFile(thumbnail).toString()), QString::number(picture.width()),
                     QString::number(picture.height()));
        }
        default:
            return QString();
    }
}

QString TextHtml(const QString& text, QString& plain, bool lineBreaks)
{
    int leftOut = 0;
    // The order matters: the text is cut first, so links and escapes are never cut through, and
    // the break points go in last, so none can split the escaped line break searched for before.
    // "a<br/>b" is escaped by the link step and gets its break back here; another spelling such as
    // "<br>" stays visible text.
    QString html = LinkifyAccountMentions(ShownTextPart(text, &leftOut), plain);
    if (lineBreaks)
        html.replace(QStringLiteral("&lt;br/&gt;"), QStringLiteral("<br/>"));
    html = BreakLongRuns(html, QString(QChar(0x200B)));
    return leftOut > 0 ? html + QStringLiteral("……") : html;
}

void BuildFeedHtml(const CFeed& feed, QString& content, QString& origin)
{
    // The emotion codes become pictures only with the table in place (read on first use).
    GetEmotionTable();
    const CFeedData& own = feed.GetOwnPart();
    QString plain;
    if (!own.GetOriginFeedID().isEmpty()) {
        const CFeedData& from = feed.GetOriginPart();
        // The reposted text is built without lineBreaks, so a "<br/>" in it shows as typed, unlike
        // in the feed's own text below.
        const QString text = Tr("<a style='color:#333;'>%1</a>").arg(TextHtml(from.GetFeedContent(), plain));
        const QString name = Tr("<a onfocus='this.blur()' href='mirel:%1' target='_blank' "
                                "style='text-decoration:none;color:#b39ab2;'>@%2</a>")
                                 .arg(Escape(from.GetPublishUserID()), Escape(from.GetPublishUserName()));
        origin = name + text + MediaHtml(from, own.GetOriginFeedID());
    }
    plain.clear();
    content = TextHtml(own.GetFeedContent(), plain, true) + MediaHtml(own, own.GetFeedID());
}

QString LinkScheme(const QString& url)
{
    const int colon = url.indexOf(QLatin1Char(':'));
    return colon < 0 ? url : url.left(colon);
}

bool IsDispatchedScheme(const QString& scheme)
{
    static const QStringList schemes{
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("ftp"),  QStringLiteral("mirel"),
        QStringLiteral("image"), QStringLiteral("audio"), QStringLiteral("video")};
    return schemes.contains(scheme);
}

QString SpanFix(const QString& html)
{
    QString out = html;
    out.replace(kMentionSpan, kMentionSpanFixed);
    return out;
}

bool HoldsClip(const QString& html)
{
    return html.contains(QLatin1String("play_0")) || html.contains(QLatin1String("stop_0"));
}

QString SetClipIcon(const QString& html, bool playing)
{
    QString out = html;
    if (playing)
        out.replace(QStringLiteral("play_01.png"), QStringLiteral("stop_01.png"));
    else
        out.replace(QStringLiteral("stop_01.png"), QStringLiteral("play_01.png"));
    return out;
}

// Tries the cached scaled file, then the file, then the cached default picture, then the default
// file. The key stays empty when path names no existing file, and whatever was loaded then is not
// cached under it.
QPixmap HeadPicture(const QString& path, int side, Qt::AspectRatioMode mode)
{
    QPixmap picture;
    // A long list shows many feeds of the same few people: a picture file is read and scaled once
    // per size and per version of the file (its time and length tell a replaced picture).
    QString key;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isFile()) {
            key = QStringLiteral("feedface:%1:%2:%3:%4:%5")
                      .arg(path)
                      .arg(info.lastModified().toMSecsSinceEpoch())
                      .arg(info.size())
                      .arg(side)
                      .arg(int(mode));
            if (QPixmapCache::find(key, &picture))
                return picture;
        }
        LoadHeadPixmap(path, picture, kHeadFriend);
    }
    if (!picture.isNull()) {
        // The mode decides the real size: with side 40, a 200 x 100 picture becomes 40 x 20 under
        // KeepAspectRatio and 80 x 40 under KeepAspectRatioByExpanding.
        picture = picture.scaled(side, side, mode, Qt::SmoothTransformation);
        if (!key.isEmpty())
            QPixmapCache::insert(key, picture);
        return picture;
    }
    // Most publishers of a long list share the default picture: it is read and scaled once per
    // size; the skin does not change while the program runs.
    const QString fallback = GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    const QString fallbackKey = QStringLiteral("feedhead:%1:%2:%3").arg(fallback).arg(side).arg(int(mode));
    if (QPixmapCache::find(fallbackKey, &picture))
        return picture;
    // A failed load is not remembered, so the next call tries the file again.
    if (LoadPixmapByFormat(fallback, picture) && !picture.isNull()) {
        picture = picture.scaled(side, side, mode, Qt::SmoothTransformation);
        QPixmapCache::insert(fallbackKey, picture);
    }
    return picture;
}

}  // namespace FeedHtml
