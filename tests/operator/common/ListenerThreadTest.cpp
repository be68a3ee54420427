// A listener's port is read by other threads (a server answering a request asks another for its
// address) also while a Stop clears it: under the thread checker that read is no data race.
#include "operator/common/ListenerThread.h"

#include <gtest/gtest.h>

#include <QtNetwork/QTcpServer>

#include <algorithm>
#include <atomic>
#include <thread>

TEST(ListenerThread, ItsPortIsReadFromAnotherThreadWhileItStops)
{
    mirelpeers::ListenerThread<QTcpServer> listener;
    ASSERT_TRUE(listener.Start(
        "port-test", [](QObject* context) { return new QTcpServer(context); }, 0));
    ASSERT_GT(listener.Port(), 0);
    std::atomic<bool> started{false}, done{false};
    int seen = 0;
    std::thread reader([&] {
        started = true;
        while (!done)
            seen = std::max(seen, listener.Port());
    });
    while (!started)
        std::this_thread::yield();
    listener.Stop();
    done = true;
    reader.join();
    EXPECT_EQ(listener.Port(), 0);
    EXPECT_GE(seen, 0);
}
