/*
 * Passes the feed windows' requests on to the feed manager, the desktop and the modal dialogs,
 * through one object held in g_services that setInstance can replace with a subclass.
 */
#include "client/UI/Feed/FeedUiServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "client/core/desktop/KovFileDialog.h"
#include "client/logic/Feed/CFeedMgr.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QPixmap>

namespace {

FeedUiServices* g_services = nullptr;

}  // namespace

FeedUiServices* FeedUiServices::instance()
{
    // InstalledServices hands back a reference, so callers use the pointer without a null check.
    return &InstalledServices(g_services, "FeedUiServices");
}

void FeedUiServices::setInstance(FeedUiServices* services)
{
    // Only the pointer is kept: the caller still owns the object, has to keep it alive while it is
    // installed, and the one replaced is not deleted.
    g_services = services;
}

void FeedUiServices::RepostFeed(const QString& feedId, const QString& publisherId, const QString& text)
{
    CFeedMgr::GetInstance()->RepostFeed(feedId, publisherId, text);
}

int FeedUiServices::CommentFeed(const QString& feedId, const QString& publisherId, const QString& text)
{
    return CFeedMgr::GetInstance()->CommentFeed(feedId, publisherId, text);
}

int FeedUiServices::GetFeedComment(const QString& feedId, const QString& publisherId)
{
    return CFeedMgr::GetInstance()->GetFeedComment(feedId, publisherId, QStringLiteral("0"),
                                                   QStringLiteral("0"));
}

void FeedUiServices::DelFeedByID(const QString& feedId)
{
    CFeedMgr::GetInstance()->DelFeedByID(feedId);
}

void FeedUiServices::RequestGetVideoFile(const QString& feedId)
{
    CFeedMgr::GetInstance()->RequestGetVideoFile(feedId);
}

bool FeedUiServices::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void FeedUiServices::PublishFeed(const QString& text, const CMultiMediaInfo& media)
{
    CFeedMgr::GetInstance()->PublishFeed(text, media);
}

QStringList FeedUiServices::ChoosePictures()
{
    return ShowFileDialog(2);
}

bool FeedUiServices::CutScreen(QWidget* parent, QPixmap& picture)
{
    ScreenCutDialog dialog(parent);
    // exec blocks in its own event loop until the user is done. On a cancel, picture keeps what
    // the caller had in it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    picture = dialog.cutPixmap();
    return true;
}
