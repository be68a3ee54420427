// What the feed windows ask of the rest of the program, behind one replaceable object: the feed
// manager's requests that leave the client, and handing a web page or a file to the desktop. The
// program's wiring installs this class itself; tests put in their own to see what the windows asked for.
#pragma once

#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class QPixmap;
class QWidget;

class FeedUiServices
{
public:
    virtual ~FeedUiServices() = default;

    // The object in use, which the program's wiring installs (a window that finds none stops the
    // program).
    static FeedUiServices* instance();
    // Null sets the program's back.
    static void setInstance(FeedUiServices* services);

    virtual void RepostFeed(const QString& feedId, const QString& publisherId, const QString& text);
    virtual int CommentFeed(const QString& feedId, const QString& publisherId, const QString& text);
    virtual int GetFeedComment(const QString& feedId, const QString& publisherId);
    virtual void DelFeedByID(const QString& feedId);
    virtual void RequestGetVideoFile(const QString& feedId);
    // Publishes a broadcast of the current user (the feed manager uploads the media first).
    virtual void PublishFeed(const QString& text, const CMultiMediaInfo& media);
    // The picture files the user chooses in the image file dialog; empty when cancelled.
    virtual QStringList ChoosePictures();
    // Runs the screenshot dialog over parent; true with the selected area in picture, false when
    // the user cancelled.
    virtual bool CutScreen(QWidget* parent, QPixmap& picture);
    // The desktop's handler for a web address or a local file; false when none took it.
    virtual bool OpenUrl(const QUrl& url);
};
