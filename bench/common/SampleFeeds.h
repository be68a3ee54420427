// Feeds for the feed benchmarks: texts with an emotion code, a mention and a link, every fifth a
// repost, publish times 37 s apart going back from now; and the event-loop rounds that let the
// widgets finish their layout and first paint (each round can post the next one's events).
#pragma once

#include "client/logic/Feed/CFeed.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QList>

namespace benchfeeds {

inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// `count` feeds with ids from `firstId` on.
inline QList<CFeed> SampleFeeds(int count, int firstId)
{
    QList<CFeed> feeds;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        CFeed feed;
        CFeedData& own = feed.OwnPart();
        own.feedID = QString::number(firstId + i);
        own.publishUserID = QStringLiteral("friend%1").arg(i % 40);
        own.publishUserName = QStringLiteral("朋友 %1").arg(i % 40);
        own.feedContent =
            QStringLiteral("今天的第 %1 条广播 [smile] 和 @小王<1380013%2> 一起 www.example.com/%1")
                .arg(i)
                .arg(i % 10);
        own.feedTime = now.addSecs(-37 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        own.fwdCount = i % 7;
        own.cmntCount = i % 11;
        if (i % 5 == 0) {
            own.feedType = 2;
            own.originFeedID = QString::number(i);
            CFeedData& origin = feed.OriginPart();
            origin.feedID = own.originFeedID;
            origin.publishUserID = QStringLiteral("origin%1").arg(i);
            origin.publishUserName = QStringLiteral("原作者");
            origin.feedContent = QStringLiteral("被转发的广播 [smile]");
        }
        feeds.append(feed);
    }
    return feeds;
}

}  // namespace benchfeeds
