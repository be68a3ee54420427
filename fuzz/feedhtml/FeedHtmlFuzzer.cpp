// Fuzz target of a feed item's HTML and link dispatch on outside input: an arbitrary feed record
// (ids, names, texts with emotion codes and mentions, a repost's origin, a medium) goes through the
// item's HTML builder, and the rendered result may hold no markup of its own and no link or picture
// beyond the templates'; arbitrary link texts go through the item's link handler, which may hand
// the desktop only web addresses and pictures inside the user's folder.
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Feed/CFeed.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_root = nullptr;

QString Root()
{
    return g_root->path();
}

// Refuses what the desktop must never get.
class CheckingServices : public FeedUiServices
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("ftp"))
            return true;
        if (!url.isLocalFile() || !IsInUserDataFolder(url.toLocalFile()))
            std::abort();
        return true;
    }
    void RepostFeed(const QString&, const QString&, const QString&) override {}
    int CommentFeed(const QString&, const QString&, const QString&) override { return 0; }
    int GetFeedComment(const QString&, const QString&) override { return 0; }
    void DelFeedByID(const QString&) override {}
    void RequestGetVideoFile(const QString&) override {}
};

bool AllowedPicture(const QString& src)
{
    if (src.startsWith(QLatin1String("../Resources/")))
        return !src.contains(QLatin1String("/.."));
    const QString path = src.startsWith(QLatin1String("file:")) ? QUrl(src).toLocalFile() : src;
    return path.contains(QLatin1String("/Resources/Emotion/")) || IsInUserDataFolder(path) ||
           path.startsWith(QDir::currentPath());
}

void CheckHtml(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.fontWeight() == QFont::Bold || format.fontItalic())
                std::abort();
            // The origin text's template is an anchor without a link.
            const QString href = format.anchorHref();
            if (format.isAnchor() && !href.isEmpty() &&
                !FeedHtml::IsDispatchedScheme(FeedHtml::LinkScheme(href)))
                std::abort();
            if (format.isImageFormat() && !AllowedPicture(format.toImageFormat().name()))
                std::abort();
        }
    }
}

// The next field of the input: up to a 0x01 byte.
QString Field(QByteArray& rest)
{
    const int end = rest.indexOf('\x01');
    const QByteArray field = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QByteArray() : rest.mid(end + 1);
    return QString::fromUtf8(field);
}

}  // namespace

// What the platform plug-in and the font library allocate once per process and never free (as
// tests/lsan.supp lists them for the suites); no frame of ours is on those stacks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the whole run and never destroyed: what the font and platform libraries hold stays
    // reachable, so the leak check at exit reports only what the runs lose.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    g_root = new QTemporaryDir;
    SetUserDataRootSource([] { return Root(); });
    FeedUiServices::setInstance(new CheckingServices);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray rest(reinterpret_cast<const char*>(data), static_cast<int>(size));
    CFeed feed;
    CFeedData& own = feed.OwnPart();
    own.feedID = Field(rest);
    own.publishUserID = Field(rest);
    own.publishUserName = Field(rest);
    own.feedContent = Field(rest);
    own.originFeedID = Field(rest);
    own.feedType = own.originFeedID.isEmpty() ? 1 : 2;
    CFeedData& origin = feed.OriginPart();
    origin.feedID = own.originFeedID;
    origin.publishUserID = Field(rest);
    origin.publishUserName = Field(rest);
    origin.feedContent = Field(rest);
    const QString type = Field(rest);
    CFeedData& carrier = own.feedType == 1 ? own : origin;
    carrier.media.m_eType = type.isEmpty() ? 0 : type.at(0).unicode() % 4;
    carrier.media.m_strUrl = Field(rest);
    carrier.media.m_strUUID = carrier.media.m_eType ? QStringLiteral("m") : QString();
    carrier.media.m_iPlayTime = type.size();

    QString content;
    QString from;
    FeedHtml::BuildFeedHtml(feed, content, from);
    CheckHtml(content);
    CheckHtml(from);

    // Links as a browser of the item or its detail view would hand them over. The profiles that
    // account links open are closed again, so that the run does not grow.
    BroadcastItem item;
    item.setFeed(feed);
    for (int i = 0; i < 3 && !rest.isEmpty(); ++i)
        item.openFileInFeed(Field(rest));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("KOVXU::FriendProfileDlg"))
            delete window;
    return 0;
}
