// Fixture of the feed window suites: the friend manager's fixture (a private user data root, the
// current user "me" online), the emotion table of the editor suites, and a services object that
// records the feed requests and the desktop openings instead of making them.
#pragma once

#include "client/UI/Feed/FeedUiServices.h"
#include "client/api/XmppApi.h"
#include "client/logic/Feed/CFeed.h"
#include "tests/client/UI/common/EmotionFixture.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace feedui {

// Turns each feed request into one line of text, the operation first and its arguments after it,
// joined by '|'. RepostFeed("f1", "bob", "hi") adds "repost|f1|bob|hi", so a test compares a whole
// call, arguments and order included, as one string. Opened addresses go to a list of their own.
class RecordingFeedServices : public FeedUiServices
{
public:
    void RepostFeed(const QString& feedId, const QString& publisherId, const QString& text) override
    {
        calls << QStringList{"repost", feedId, publisherId, text}.join('|');
    }
    int CommentFeed(const QString& feedId, const QString& publisherId, const QString& text) override
    {
        calls << QStringList{"comment", feedId, publisherId, text}.join('|');
        return 0;
    }
    int GetFeedComment(const QString& feedId, const QString& publisherId) override
    {
        calls << QStringList{"comments", feedId, publisherId}.join('|');
        return 0;
    }
    void DelFeedByID(const QString& feedId) override { calls << "delete|" + feedId; }
    void RequestGetVideoFile(const QString& feedId) override { calls << "video|" + feedId; }
    bool OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        // Reports success although nothing was opened, so the caller goes on as after a real
        // opening.
        return true;
    }
    QStringList calls;
    QStringList opened;
};

// Installs the recording services around each test and removes whatever windows the test left
// open. A derived fixture may install its own services after this SetUp; this TearDown clears the
// instance whichever object it points to.
class FeedUiFixture : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        uitest::UseEmotionFixture();
        FriendFixture::SetUp();
        mgr->Init(friendtest::kOwn);
        FeedUiServices::setInstance(&services);
    }
    void TearDown() override
    {
        // Deleting a window also deletes the dialogs it is parent of, and those are in the same
        // list. The QPointer of such a dialog turns null, and deleting null does nothing, so no
        // window is deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        // Cleared after the windows are gone, so their destructors still find a services object,
        // and before the fixture that holds that object is destroyed.
        FeedUiServices::setInstance(nullptr);
        FriendFixture::TearDown();
    }

    // A feed of `publisher` posted a minute ago.
    static CFeed Feed(const QString& id, const QString& publisher, const QString& name, const QString& text)
    {
        CFeed feed;
        CFeedData& own = feed.OwnPart();
        own.feedID = id;
        own.publishUserID = publisher;
        own.publishUserName = name;
        own.feedContent = text;
        // Local time, sixty seconds back, written as text because the feed keeps its time as a
        // string.
        own.feedTime = QDateTime::currentDateTime().addSecs(-60).toString("yyyy-MM-dd hh:mm:ss");
        return feed;
    }
    // A repost by `publisher` of `origin`.
    static CFeed Repost(const QString& id, const QString& publisher, const QString& text, const CFeed& origin)
    {
        CFeed feed = Feed(id, publisher, "name-" + publisher, text);
        feed.OwnPart().feedType = 2;
        feed.OwnPart().originFeedID = origin.GetOwnPart().GetFeedID();
        // Copies the origin's own part alone. If the origin is itself a repost, its own origin
        // does not come along.
        feed.OriginPart() = origin.GetOwnPart();
        return feed;
    }
    // A medium of the type for the feed part, with its file written when `present`.
    static void AddMedia(CFeedData& part, int type, const QString& url, bool present, int seconds = 0)
    {
        part.media.m_eType = type;
        part.media.m_strUrl = url;
        // Built from the feed id, so the part needs its id before this call: feed "f1" gives
        // "f1.x".
        part.media.m_strUUID = part.feedID + ".x";
        part.media.m_iPlayTime = seconds;
        part.media.m_strSrcFile = part.GetFeedMediaFilePath();
        if (present) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            // The format is named, so the file extension in the path does not choose the encoder.
            picture.save(part.GetFeedMediaFilePath(), "PNG");
            // Without a big image path this writes the media file a second time, so save() never
            // gets an empty name.
            picture.save(part.GetFeedBigImageFilePath().isEmpty() ? part.GetFeedMediaFilePath()
                                                                  : part.GetFeedBigImageFilePath(),
                         "PNG");
        }
    }

    // avdeck with one device of each kind, taking every command.
    static void AnswerAvdeck(compframe::ScriptHost& host)
    {
        // Command 1 is answered with the device list, one input and one output; other commands get
        // the bare "ret" of 0.
        host.OnCommand(MEDIA_AVDECK_ID, [](int id, CXML*, CXML* output) {
            std::string answer = "<media><ret>0</ret>";
            if (id == 1)
                answer +=
                    "<device-list><input count=\"1\"><device name=\"i\"/></input>"
                    "<output count=\"1\"><device name=\"o\"/></output></device-list>";
            answer += "</media>";
            // The command may come without an output document.
            if (output)
                output->SetDoc(answer.c_str());
            return 0;
        });
    }

    template <typename T>
    static T* Child(QObject* parent, const char* name)
    {
        // Searches the whole tree below the parent by object name. A missing child is reported but
        // still returned as null, because a gtest ASSERT cannot be used in a function that returns
        // a value.
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    RecordingFeedServices services;
};

}  // namespace feedui
