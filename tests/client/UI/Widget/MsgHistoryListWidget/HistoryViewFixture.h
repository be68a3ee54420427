// Shared pieces of the history and notice panel suites: a fresh user database (through the message
// suites' fixture), the program folder as working folder so that the view finds its page, and
// scripted services that record every question and answer it as the test says.
#pragma once

#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "tests/client/logic/Message/MessageTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWebKit/QWebElement>
#include <QtWebKitWidgets/QWebFrame>

namespace historytest {

class ScriptedServices : public KOVXU::HistoryViewServices
{
public:
    QString OwnUserId() const override { return QString::fromLatin1(msgtest::kMe); }
    QString OwnShowName() const override { return QStringLiteral("Me"); }
    QString FriendShowName(const QString& userId) const override
    {
        return QStringLiteral("Friend ") + userId;
    }
    QString GroupMemberName(const QString&, const QString& userId) const override
    {
        return members.value(userId);
    }
    bool PlayingAudioFile(QString& file) const override
    {
        file = playing;
        return !playing.isEmpty();
    }
    bool IsPlaying(const QString& file) const override { return !playing.isEmpty() && file == playing; }
    void StopPlaying() override
    {
        playing.clear();
        ++stops;
    }
    bool Confirm(QWidget*, const QString& text) override
    {
        questions << text;
        return answer;
    }
    void OpenUrl(const QUrl& url) override { opened << url; }

    QHash<QString, QString> members;
    QString playing;
    int stops = 0;
    bool answer = true;
    QStringList questions;
    QList<QUrl> opened;
};

class HistoryViewTest : public msgtest::MessageDb
{
protected:
    void SetUp() override
    {
        msgtest::MessageDb::SetUp();
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
        KOVXU::HistoryViewServices::Install(&services);
    }

    void TearDown() override
    {
        KOVXU::HistoryViewServices::Install(nullptr);
        QDir::setCurrent(oldCurrent);
        msgtest::MessageDb::TearDown();
    }

    // The ids (without their prefix) of the page's entries of a class, in page order.
    static QStringList Entries(QWebFrame* frame, const QString& cls, const QString& prefix)
    {
        QStringList ids;
        for (const QWebElement& e : frame->findAllElements(QStringLiteral("div.") + cls))
            ids << e.attribute(QStringLiteral("id")).mid(prefix.size());
        return ids;
    }

    ScriptedServices services;
    QString oldCurrent;
};

}  // namespace historytest
