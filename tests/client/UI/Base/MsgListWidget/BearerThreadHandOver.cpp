#include "tests/client/UI/Base/MsgListWidget/BearerThreadHandOver.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Qt's process-wide bearer configuration manager (a QObject living on the bearer thread), exported
// by QtNetwork; it is created by the first network access manager.
class QNetworkConfigurationManagerPrivate;
QNetworkConfigurationManagerPrivate* qNetworkConfigurationManagerPrivate();

namespace {

bool g_wanted = false;
// Statics, constant-initialised: the bearer thread reads nothing that the main thread wrote
// before it takes the lock.
std::mutex g_mutex;
std::condition_variable g_taken;
bool g_done = false;

class BearerThreadHandOver : public ::testing::Environment
{
public:
    void TearDown() override
    {
#if defined(__SANITIZE_THREAD__)
        if (!g_wanted)
            return;
        QObject* manager = reinterpret_cast<QObject*>(qNetworkConfigurationManagerPrivate());
        if (!manager)
            return;
        std::unique_lock<std::mutex> lock(g_mutex);
        QMetaObject::invokeMethod(
            manager,
            [] {
                std::lock_guard<std::mutex> taken(g_mutex);
                g_done = true;
                g_taken.notify_one();
            },
            Qt::QueuedConnection);
        // The wait lets go of the lock, which the bearer thread then takes.
        EXPECT_TRUE(g_taken.wait_for(lock, std::chrono::seconds(10), [] { return g_done; }));
#endif
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new BearerThreadHandOver);

}  // namespace

namespace msgviewtest {

void HandOverToBearerThreadAtEnd()
{
    g_wanted = true;
}

}  // namespace msgviewtest
