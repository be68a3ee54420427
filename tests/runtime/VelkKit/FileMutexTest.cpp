// FFile over a temporary folder and the recursive FMutex with its scope guard.
#include "runtime/VelkKit/FFile.h"
#include "runtime/VelkKit/FMutex.h"
#include "runtime/VelkKit/FStrBuilder.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using VelkKit::FFile;

TEST(FFile, OpenCreatesReadsWithinSizeAndWritesAtOffsets)
{
    mireltest::TempFolder dir;
    const std::string path = dir.File("data.bin");
    FFile file;
    EXPECT_EQ(file.GetSize(), 0u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 0, 0, 4), 0);
    ASSERT_EQ(file.Open(path, FFile::DEFAULT_MODE), 1);
    EXPECT_EQ(FFile::Exists(path), 1);
    EXPECT_EQ(file.Write("hello world", 0, 0, 11), 11);
    EXPECT_EQ(file.Write("W", 6, 0, 1), 1);
    EXPECT_EQ(file.GetSize(), 11u);
    EXPECT_EQ(file.Read(buffer, 6, 0, 100), 5);
    EXPECT_EQ(std::string(buffer, 5), "World");
    EXPECT_EQ(file.Read(buffer, 12, 0, 1), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetSize(), 0u);

    FFile readOnly;
    ASSERT_EQ(readOnly.Open(path, 0x00010000), 1);
    EXPECT_EQ(readOnly.Write("x", 0, 0, 1), 0);
    EXPECT_EQ(readOnly.Read(buffer, 0, 0, 5), 5);
    EXPECT_EQ(FFile(dir.File("no/such/folder")).Open(), 0);
    EXPECT_EQ(FFile().Open(), 0);
}

TEST(FFile, WidePathOpenReplacesTheOpenFileAndDeleteUsesIt)
{
    mireltest::TempFolder dir;
    const std::string first = dir.File("first.txt");
    const std::wstring second = VelkKit::FStrBuilder::Utf8ToUnicodeW(dir.File("\xE4\xB8\xAD.txt"));
    FFile file(first);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.Open(second, FFile::DEFAULT_MODE), 1);
    EXPECT_EQ(file.Write("abc", 0, 0, 3), 3);
    EXPECT_EQ(FFile::Exists(second), 1);
    EXPECT_EQ(file.Delete(), 1);
    EXPECT_EQ(FFile::Exists(second), 0);
    EXPECT_EQ(FFile::Exists(first), 1);

    const std::string moved = dir.File("moved.txt");
    EXPECT_EQ(FFile::Rename(first, moved), 1);
    EXPECT_EQ(FFile::Rename(first, moved), 0);
    EXPECT_EQ(FFile::Delete(moved), 1);
    EXPECT_EQ(FFile::Delete(moved), 0);
}

TEST(FMutex, RecursiveAndExclusive)
{
    VelkKit::FMutex mutex;
    {
        VelkKit::FLocker outer(mutex);
        VelkKit::FLocker inner(mutex);
    }
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                VelkKit::FLocker hold(mutex);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}
