// One comment on a feed as the client holds it, its conversions from the server's comment lists
// and from the answer to a sent comment, and its row of the user database (feedComment). A plain
// value, used on the GUI thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class FeedCommentEntry;
class FeedSendFeedCommentResponse;
struct FeedCommentRecord;

class CFeedCmnt
{
public:
    QString GetFeedID() const { return feedID; }
    QString GetCmntID() const { return cmntID; }
    QString GetFeedUserID() const { return feedUserID; }
    QString GetCmntTime() const { return cmntTime; }
    QString GetCmntUsrID() const { return cmntUsrID; }
    QString GetCmntUserName() const { return cmntUserName; }
    QString GetCmntDesc() const { return cmntDesc; }
    int GetChannel() const { return channel; }

    // From one entry of a comment page: the writer named as the feed manager names users. 0.
    int ConvertFrom(const FeedCommentEntry& entry);
    // From the answer to a comment the user sent: the client's time, channel 6, the own name. 0.
    int ConvertFrom(const FeedSendFeedCommentResponse& answer);
    int ConvertFrom(const FeedCommentRecord& row);
    int ConvertTo(FeedCommentRecord& row) const;
    // Replaces the stored comment of the same comment and feed id: 0, or -1 without either id.
    int SaveToDB() const;

    QString feedID;
    QString cmntID;
    QString feedUserID;
    QString cmntTime;
    QString cmntUsrID;
    QString cmntUserName;
    QString cmntDesc;
    int channel = 0;
};

typedef QList<CFeedCmnt> CFeedCmntList;
