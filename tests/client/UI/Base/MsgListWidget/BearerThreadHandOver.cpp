#include "tests/client/UI/Base/MsgListWidget/BearerThreadHandOver.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

bool g_wanted = false;

}  // namespace

#if defined(__SANITIZE_THREAD__)

// Qt's process-wide bearer configuration manager (a QObject living on the bearer thread), exported
// by QtNetwork; the first network access manager creates it.
class QNetworkConfigurationManagerPrivate;
QNetworkConfigurationManagerPrivate* qNetworkConfigurationManagerPrivate();

namespace {

// Constant-initialised, so the bearer thread reads nothing that the main thread wrote before it
// takes the lock.
std::mutex g_handOverMutex;
std::condition_variable g_handOverTaken;
bool g_handedOver = false;

class BearerThreadHandOver : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (!g_wanted)
            return;
        QObject* manager = reinterpret_cast<QObject*>(qNetworkConfigurationManagerPrivate());
        if (!manager)
            return;
        std::unique_lock<std::mutex> lock(g_handOverMutex);
        QMetaObject::invokeMethod(
            manager,
            [] {
                std::lock_guard<std::mutex> taken(g_handOverMutex);
                g_handedOver = true;
                g_handOverTaken.notify_one();
            },
            Qt::QueuedConnection);
        // The wait lets go of the lock, which the bearer thread then takes.
        EXPECT_TRUE(g_handOverTaken.wait_for(lock, std::chrono::seconds(10), [] { return g_handedOver; }));
    }
};

::testing::Environment* const g_bearerEnvironment =
    ::testing::AddGlobalTestEnvironment(new BearerThreadHandOver);

}  // namespace

#endif

namespace msgviewtest {

void HandOverToBearerThreadAtEnd()
{
    g_wanted = true;
}

}  // namespace msgviewtest
