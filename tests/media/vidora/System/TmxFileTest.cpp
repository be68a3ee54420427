/*
 * Checks the file wrapper's contract on real files in a temporary folder: what each open mode
 * allows, what calls return while closed, and how size and position behave when the file grows.
 * WriteFile and ReadBack use plain stdio, so the contents are prepared and verified independently
 * of the class under test.
 */
#include "media/vidora/System/TmxSystem.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns void because gtest's ASSERT macros need that. The mode "ab" extends a file instead of
// replacing it.
void WriteFile(const std::string& path, const std::string& bytes, const char* mode = "wb")
{
    std::FILE* f = std::fopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadBack(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty string, the same as an empty file.
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

}  // namespace

TEST(TmxFile, DefaultModeOpensReadOnly)
{
    mireltest::TempFolder folder;
    const std::string path = folder.File("clip.mp4");
    WriteFile(path, "media bytes");
    // With write permission taken away, an open that asked for writing would fail for an ordinary
    // user.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::unique_ptr<TmxFile> file(TmxCreateFile());
    ASSERT_TRUE(file->Open(path.c_str(), "default"));
    EXPECT_EQ(file->GetSize(), 11);
    // Read-only even where permissions would allow writing: nothing goes into the file.
    EXPECT_EQ(file->Write("xx", 2), 0);
    // Zero-filled and larger than the 11 bytes read, so the text is terminated for the string
    // comparison.
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 16), 11);
    EXPECT_STREQ(buffer, "media bytes");
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadBack(path), "media bytes");
}

TEST(TmxFile, NameLengthAndStates)
{
    mireltest::TempFolder folder;
    std::unique_ptr<TmxFile> file(TmxCreateFile());
    // Closed: everything fails but Close.
    char buffer[4];
    // A closed file answers -1 or false, which differs from the 0 that an open file gives at its
    // end.
    EXPECT_EQ(file->Read(buffer, 4), -1);
    EXPECT_EQ(file->Write(buffer, 4), -1);
    EXPECT_EQ(file->GetSize(), -1);
    EXPECT_EQ(file->Tell(), -1);
    EXPECT_FALSE(file->Seek(0));
    EXPECT_FALSE(file->SeekToEnd());
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Open(folder.File("missing").c_str(), "default"));

    std::string name = folder.PathString() + "/";
    // Pads the whole path, folder included, to exactly 255 characters, the longest that Open
    // takes.
    name += std::string(255 - name.size(), 'n');
    ASSERT_EQ(name.size(), 255u);
    WriteFile(name, "abc");
    EXPECT_TRUE(file->Open(name.c_str(), "default"));
    EXPECT_FALSE(file->Open(name.c_str(), "default"));  // already open
    EXPECT_TRUE(file->Close());
    const std::string tooLong = name + "x";
    // The file with the 256-character path really exists, so the refusal below comes from the
    // length and not from a missing file.
    WriteFile(tooLong, "abc");
    EXPECT_FALSE(file->Open(tooLong.c_str(), "default"));
}

TEST(TmxFile, ReadsFollowAGrowingFileAndSeeksStayInside)
{
    mireltest::TempFolder folder;
    const std::string path = folder.File("growing.amr");
    WriteFile(path, "0123456789");
    std::unique_ptr<TmxFile> file(TmxCreateFile());
    ASSERT_TRUE(file->Open(path.c_str(), "default"));
    char buffer[32] = {};
    EXPECT_EQ(file->Read(buffer, 4), 4);
    EXPECT_EQ(file->Tell(), 4);
    EXPECT_FALSE(file->Seek(11));  // beyond the size: position unchanged
    EXPECT_EQ(file->Tell(), 4);
    // Seeking to the size itself is allowed: 10 in a file of 10 bytes, where the next read gives
    // 0.
    ASSERT_TRUE(file->Seek(10));
    EXPECT_TRUE(file->IsEnd());
    EXPECT_EQ(file->Read(buffer, 4), 0);

    WriteFile(path, "ABCDEF", "ab");  // another writer extends it
    // Asking for 32 gives the 6 new bytes: neither the size at opening nor the earlier end of file
    // stops the read.
    EXPECT_EQ(file->Read(buffer, 32), 6);
    EXPECT_EQ(std::string(buffer, 6), "ABCDEF");
    EXPECT_EQ(file->GetSize(), 16);
    ASSERT_TRUE(file->SeekToEnd());
    EXPECT_EQ(file->Tell(), 16);  // the position is not moved by SeekToEnd
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(file->IsEnd());  // from the last values
}

TEST(TmxFile, WritesGrowTheSize)
{
    mireltest::TempFolder folder;
    const std::string path = folder.File("out.pcm");
    std::unique_ptr<TmxFile> file(TmxCreateFile());
    ASSERT_TRUE(file->Open(path.c_str(), "wb+"));
    EXPECT_EQ(file->Write("12345", 5), 5);
    EXPECT_EQ(file->Tell(), 5);
    EXPECT_EQ(file->GetSize(), 5);
    EXPECT_TRUE(file->Close());
    // Read back after Close, when anything still buffered must have reached the file.
    EXPECT_EQ(ReadBack(path), "12345");
}
