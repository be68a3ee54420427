// What the history and notice panels ask of the rest of the program: the names shown above the
// entries, the media being played, the question before a deletion and the desktop's handler for
// a picture. One replaceable object; the default asks the current user, the friend manager, the
// group member names, the media manager, the standard question box and the desktop. GUI thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

class QWidget;

namespace KOVXU {

class HistoryViewServices
{
public:
    virtual ~HistoryViewServices();

    virtual QString OwnUserId() const;
    virtual QString OwnShowName() const;
    // The friend's shown name (remark, nickname or user ID).
    virtual QString FriendShowName(const QString& userId) const;
    // The member's name in the group; empty when unknown.
    virtual QString GroupMemberName(const QString& groupId, const QString& userId) const;

    // The audio file being played, when one is.
    virtual bool PlayingAudioFile(QString& file) const;
    // Whether the file is being played as audio or as video.
    virtual bool IsPlaying(const QString& file) const;
    virtual void StopPlaying();

    // The two-button question titled "提示" with the warning icon; true only for "确定".
    virtual bool Confirm(QWidget* parent, const QString& text);
    // Opens a local picture with the desktop's handler.
    virtual void OpenUrl(const QUrl& url);

    // The installed object, which the program's wiring installs (a window that finds none stops
    // the program).
    static HistoryViewServices& Get();
    // Installs services (not owned; null removes them).
    static void Install(HistoryViewServices* services);
};

}  // namespace KOVXU
