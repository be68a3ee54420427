// The video widget's feed videos over the feed manager: a feed's video address and play time come
// from the feed manager's feeds, a missing video is fetched through it, and its download results
// reach the widgets as the video services' feed download events. Installed by ProgramWiring for
// the life of the main window; GUI thread only.
#pragma once

#include <QtCore/QObject>

class ProgramFeedVideo : public QObject
{
public:
    ProgramFeedVideo();
    ~ProgramFeedVideo() override;
    ProgramFeedVideo(const ProgramFeedVideo&) = delete;
    ProgramFeedVideo& operator=(const ProgramFeedVideo&) = delete;
};
