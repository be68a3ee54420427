// The settings file: its byte form (bzip2 of the masked, sorted lines), how lines read back, the
// mask setting, and that failures raise the stream error and never lose the file already there.
#include "runtime/tazmobase/encrypt_filter.h"
#include "runtime/tazmobase/setting.h"

#include "TazmoTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace tazmotest;

TEST(Setting, SaveWritesOneBzip2StreamOfMaskedSortedLines)
{
    TempDir dir;
    const std::string path = dir.file("app.set");
    {
        setting s(path.c_str());
        // "b" is set first and set twice: the file must have the lines in key order and the last
        // value of "b".
        EXPECT_TRUE(s.set_string("b", "2"));
        EXPECT_TRUE(s.set_string("a", "1"));
        EXPECT_TRUE(s.set_string("b", "two"));
        EXPECT_TRUE(s.save());
    }
    const std::string raw = ReadFile(path);
    ASSERT_EQ(raw.substr(0, 4), "BZh9");
    // Undone in the reverse order of saving: decompress first, then remove the mask, since the
    // lines are masked before they are compressed.
    EXPECT_EQ(Xor(Bunzip(raw), encrypt_filter::get_mask()), "a=1\nb=two\n");
    // The data goes through a ".tmp" file beside the target, which must be gone after a successful
    // save.
    EXPECT_FALSE(boost::filesystem::exists(path + ".tmp"));

    setting again(path.c_str());
    EXPECT_STREQ(again.get_string("a"), "1");
    EXPECT_STREQ(again.get_string("b"), "two");
}

TEST(Setting, ReadsLinesTrimmedFirstValueWinsAndSkipsLinesWithoutEquals)
{
    TempDir dir;
    const std::string path = dir.file("lines.set");
    // A line is split at its first "=", so the url keeps "?a=b" in its value. Blanks, tabs and the
    // carriage return are trimmed from both sides, and a lone "=" gives an empty key with an empty
    // value.
    const std::string text =
        " key = value \n"
        "url=http://h/?a=b\n"
        "dup=first\n"
        "dup=second\n"
        "no equals here\n"
        "\n"
        "=\n"
        "\tlast\t=\r\n";
    WriteFile(path, Bzip(Xor(text, encrypt_filter::get_mask())));
    setting s(path.c_str());
    struct Case
    {
        const char* key;
        const char* value;
    } cases[] = {{"key", "value"}, {"url", "http://h/?a=b"}, {"dup", "first"}, {"", ""}, {"last", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(s.get_string(c.key), c.value) << c.key;
    EXPECT_STREQ(s.get_string("no equals here"), "");
}

TEST(Setting, AbsentKeysAndNullArguments)
{
    TempDir dir;
    setting s(dir.file("none.set").c_str());
    const char* absent = s.get_string("missing");
    // An absent key gives an empty string and not null, so callers may use the result directly.
    ASSERT_NE(absent, nullptr);
    EXPECT_STREQ(absent, "");
    // A refused call must not leave the key behind with some value.
    EXPECT_FALSE(s.set_string("k", nullptr));
    EXPECT_FALSE(s.set_string(nullptr, "v"));
    EXPECT_STREQ(s.get_string("k"), "");
    EXPECT_TRUE(s.set_string("k", "v"));
    EXPECT_STREQ(s.get_string("k"), "v");
}

TEST(Setting, CorruptFileRaisesAndFailedSaveRaisesAndKeepsOldFile)
{
    TempDir dir;
    const std::string path = dir.file("bad.set");
    WriteFile(path, "not a bzip2 stream at all");
    EXPECT_THROW(setting bad(path.c_str()), std::ios_base::failure);
    EXPECT_EQ(ReadFile(path), "not a bzip2 stream at all");

    // A folder in place of the temporary file makes the write fail; the old file stays as it was.
    const std::string good = dir.file("good.set");
    {
        setting s(good);
        s.set_string("keep", "me");
        ASSERT_TRUE(s.save());
    }
    const std::string before = ReadFile(good);
    boost::filesystem::create_directory(good + ".tmp");
    // The entry inside keeps the folder from being removed as an empty one would be, so the
    // temporary file cannot take its place.
    boost::filesystem::create_directory(good + ".tmp/occupied");
    setting s(good.c_str());
    s.set_string("keep", "changed");
    EXPECT_THROW(s.save(), std::ios_base::failure);
    EXPECT_EQ(ReadFile(good), before);

    // A missing file, even in a missing folder, is no error for the constructor; the failure comes
    // with save().
    setting nowhere(dir.file("no/such/folder/x.set").c_str());
    nowhere.set_string("a", "b");
    EXPECT_THROW(nowhere.save(), std::ios_base::failure);
}

TEST(Setting, MaskIsASettingThatReadersAndWritersShare)
{
    TempDir dir;
    const std::string path = dir.file("mask.set");
    EXPECT_EQ(encrypt_filter::get_mask(), 0x5A);
    // The mask is shared by the whole program, so the old value is kept and put back below; later
    // tests that use the default depend on it.
    const unsigned char old = encrypt_filter::set_mask(0x33);
    EXPECT_EQ(old, 0x5A);
    {
        setting s(path.c_str());
        s.set_string("k", "v");
        ASSERT_TRUE(s.save());
    }
    EXPECT_EQ(Xor(Bunzip(ReadFile(path)), 0x33), "k=v\n");
    {
        setting same(path.c_str());
        EXPECT_STREQ(same.get_string("k"), "v");
    }
    encrypt_filter::set_mask(old);
    // Reading with the wrong mask raises nothing, since the bzip2 layer is not masked. 0x33 ^ 0x5A
    // = 0x69 remains on each byte, which turns "=" (0x3D) into "T" (0x54), so the line has no
    // equals sign and is skipped.
    setting other(path.c_str());
    EXPECT_STREQ(other.get_string("k"), "");
}

TEST(Setting, SaveWhileAnotherThreadSetsValues)
{
    TempDir dir;
    const std::string path = dir.file("threads.set");
    setting s(path.c_str());
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            s.set_string(("k" + std::to_string(i)).c_str(), "v");
    });
    // These saves run while the writer adds keys, so each may catch a different number of them;
    // what counts is that they succeed.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(s.save());
    writer.join();
    // After join() all 200 values are set, so this last save must contain "k199".
    ASSERT_TRUE(s.save());
    setting back(path.c_str());
    EXPECT_STREQ(back.get_string("k199"), "v");
}
