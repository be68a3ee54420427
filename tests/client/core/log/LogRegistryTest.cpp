// The registry of named logs: ids, duplicate names, removal and selection. It is the process's one
// registry, so every test uses names of its own.
#include "client/core/log/LogRegistry.h"
#include "tests/client/core/log/SilentLog.h"

#include <gtest/gtest.h>

namespace {

// A log that counts its deletions.
class CountedLog : public SilentLog
{
public:
    explicit CountedLog(int* deleted) : m_deleted(deleted) {}
    ~CountedLog() override { ++*m_deleted; }

private:
    int* m_deleted;
};

TEST(LogRegistry, AddFindRemoveAndSelect)
{
    LogRegistry& r = LogRegistry::Instance();
    int deleted = 0;
    auto* a = new CountedLog(&deleted);
    auto* b = new CountedLog(&deleted);
    const int idA = r.Add(L"reg-test-a", a);
    const int idB = r.Add(L"reg-test-b", b);
    EXPECT_GT(idA, 0);
    EXPECT_EQ(idB, idA + 1);

    // A second log under a taken name is deleted; the existing entry's id comes back.
    EXPECT_EQ(r.Add(L"reg-test-a", new CountedLog(&deleted)), idA);
    EXPECT_EQ(deleted, 1);

    int id = 0;
    EXPECT_EQ(r.FindByName(L"reg-test-b", &id), b);
    EXPECT_EQ(id, idB);
    EXPECT_EQ(r.FindByName(L"REG-TEST-B", &id), nullptr);  // names are case-sensitive
    EXPECT_EQ(id, -1);
    EXPECT_EQ(r.FindById(idA), a);
    EXPECT_TRUE(r.Contains(L"reg-test-a"));

    r.Select(idB);
    EXPECT_EQ(r.Selected(), b);
    r.Select(-5);
    EXPECT_EQ(r.Selected(), nullptr);
    r.SetSelected(a);
    r.Remove(a);  // also clears the selection
    EXPECT_EQ(r.Selected(), nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(r.Contains(L"reg-test-a"));

    r.RemoveByName(L"reg-test-b");
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(r.FindById(idB), nullptr);

    // Ids are never reused.
    auto* c = new CountedLog(&deleted);
    EXPECT_EQ(r.Add(L"reg-test-a", c), idB + 1);
    r.RemoveById(idB + 1);
    EXPECT_EQ(deleted, 4);

    const int refs = r.AddRef();
    EXPECT_EQ(r.Release(), refs - 1);
}

}  // namespace
