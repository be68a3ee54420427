// Shared credentials: attach brings an observer up to date, updates reach every observer, and
// workers read consistent values while the GUI thread replaces them.
#include "client/core/KovAuthMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks how the shared credential manager passes values to observers, using a small observer that
// joins user id and token and counts how often it is asked to. Both tests use the same manager
// instance, so each sets its own values and detaches its local observer before that object dies.
// The second test reads snapshots on a worker thread while the main thread keeps updating.
class Observer : public KovAuthObserver
{
public:
    QString BuildAuth() override
    {
        ++builds;
        return GetUserId() + ":" + GetToken();
    }
    int builds = 0;
};

}  // namespace

TEST(KovAuthMgr, AttachCopiesCurrentValuesOnceAndDetachOnlyWhatWasAttached)
{
    KovAuthMgr& mgr = KovAuthMgr::GetInstance();
    mgr.SetAuthInfo("sys1", "user1", "tok1", 30);
    Observer o;
    EXPECT_TRUE(mgr.Attach(&o));
    EXPECT_TRUE(mgr.Attach(&o));
    EXPECT_EQ(o.builds, 1) << "a second attach changes nothing";
    EXPECT_EQ(o.GetSysId(), "sys1");
    EXPECT_EQ(o.GetAuthorization(), "user1:tok1");
    EXPECT_EQ(o.GetTimeOut(), 0) << "the time-out waits for the next update";
    EXPECT_FALSE(mgr.Attach(nullptr));

    // Never attached, so the update to user2 below must leave its authorization empty.
    Observer stranger;
    EXPECT_FALSE(mgr.Detach(&stranger));
    EXPECT_FALSE(mgr.Detach(nullptr));

    mgr.SetAuthInfo("sys2", "user2", "tok2", 30);
    EXPECT_EQ(o.GetTimeOut(), 30);
    EXPECT_EQ(o.GetAuthorization(), "user2:tok2");
    EXPECT_EQ(stranger.GetAuthorization(), "");
    EXPECT_TRUE(mgr.Detach(&o));
    EXPECT_FALSE(mgr.Detach(&o));
    mgr.SetAuthInfo("sys3", "user3", "tok3", 30);
    EXPECT_EQ(o.GetAuthorization(), "user2:tok2") << "a detached observer keeps its last values";
}

TEST(KovAuthMgr, WorkersReadConsistentSnapshotsDuringUpdates)
{
    KovAuthMgr& mgr = KovAuthMgr::GetInstance();
    Observer o;
    mgr.Attach(&o);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread worker([&] {
        while (!done.load()) {
            const KovAuthSnapshot s = o.GetAuthSnapshot();
            // A torn read would show an authorization from one update beside the user id or token
            // of another, such as u5:t5 next to u6.
            if (s.authorization != s.userId + ":" + s.token)
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        mgr.SetAuthInfo("s" + QString::number(i), "u" + QString::number(i), "t" + QString::number(i), 30);
    done = true;
    // The worker still reads the observer until it is joined, so detaching and the final checks
    // come after.
    worker.join();
    mgr.Detach(&o);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(o.GetAuthSnapshot().authorization, "u1999:t1999");
}
