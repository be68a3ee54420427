// The program's wiring of the session's services without servers: what the main window shows of
// the feed manager's notices once the program's parts are installed, judged from the window.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/app/ProgramWiring.h"
#include "client/core/KovEventMgr.h"
#include "client/db/DBAccount.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "tests/client/app/wiring/WiringFixture.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

class SessionServicesWiring : public wiringtest::WiringFixture
{
};

// What a button's icon shows at the button's icon size.
QImage Shown(const QToolButton* button)
{
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Picture(const QString& path, const QSize& size)
{
    return QIcon(path).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Posts an application event with a body to the bus and lets every receiver take its copy.
void Deliver(qint32 msgId, const QByteArray& body)
{
    PostEventToAPP(msgId, 1, body.constData(), body.size());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST_F(SessionServicesWiring, AFriendsNewBroadcastLightsTheMainWindowsBroadcastButton)
{
    const QString lit = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_broadcast_hover.png");
    const QString plain = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_broadcast.png");
    ASSERT_TRUE(QFile::exists(lit) && QFile::exists(plain));
    KOVXU::KovMainWindow window;
    window.show();
    QApplication::processEvents();
    const QToolButton* button = window.toolButtonGuangbo;
    const QSize size = button->iconSize();
    ASSERT_TRUE(Shown(button) == Picture(plain, size));

    // The message service's notice of a friend's new broadcast, while the broadcast window is shut.
    Deliver(0x4007,
            "<im><from>bob@mirel.test/pc</from><id>f1</id>"
            "<message type=\"im-fndbrdcst\" id=\"f1\" from=\"bob@mirel.test/pc\" to=\"me@mirel.test\">"
            "<body>new</body></message></im>");
    EXPECT_TRUE(Shown(button) == Picture(lit, size)) << "the button does not show the new broadcast";

    // Another kind of message leaves the button as it is.
    Deliver(0x4007,
            "<im><from>bob@mirel.test/pc</from><id>m2</id>"
            "<message type=\"chat\" id=\"m2\" from=\"bob@mirel.test/pc\" to=\"me@mirel.test\">"
            "<body>hi</body></message></im>");
    EXPECT_TRUE(Shown(button) == Picture(lit, size));
}

}  // namespace
