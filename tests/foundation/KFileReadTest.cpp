// Start-up files read without trusting what is at the path: pipes, devices, folders and endless files are
// refused without blocking, and links to regular files are read as the files they point at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/KFileRead.h"
#include "tests/support/TempFolder.h"

namespace
{
class KFileReadTest : public ::testing::Test
{
protected:
    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }

    testsupport::TempFolder m_Folder { "file-read" };
};

TEST_F(KFileReadTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    constexpr juce::int64 limit = 16;
    const auto folder = Folder();
    folder.getChildFile("plain.txt").replaceWithText("hello");
    folder.getChildFile("exact.txt").replaceWithText(juce::String::repeatedString("x", (int) limit));
    folder.getChildFile("over.txt").replaceWithText(juce::String::repeatedString("x", (int) limit + 1));
    folder.getChildFile("empty.txt").create();
    folder.getChildFile("plain.txt").createSymbolicLink(folder.getChildFile("to-plain"), true);
    juce::File("/dev/zero").createSymbolicLink(folder.getChildFile("to-zero"), true);
    ASSERT_EQ(::mkfifo(folder.getChildFile("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    folder.getChildFile("fifo").createSymbolicLink(folder.getChildFile("to-fifo"), true);
    folder.getChildFile("folder").createDirectory();
    folder.getChildFile("gone").createSymbolicLink(folder.getChildFile("dangling"), true);

    struct Case
    {
        const char* name;
        KFileRead::Result result;
        const char* text;
    };
    // A pipe without a writer would block a plain open for ever: its case finishing is the check.
    const Case cases[] = {
        { "plain.txt", KFileRead::Result::Read, "hello" },
        { "to-plain", KFileRead::Result::Read, "hello" },
        { "exact.txt", KFileRead::Result::Read, "xxxxxxxxxxxxxxxx" },
        { "empty.txt", KFileRead::Result::Read, "" },
        { "over.txt", KFileRead::Result::TooLarge, "" },
        { "to-zero", KFileRead::Result::NotRegularFile, "" },
        { "fifo", KFileRead::Result::NotRegularFile, "" },
        { "to-fifo", KFileRead::Result::NotRegularFile, "" },
        { "folder", KFileRead::Result::NotRegularFile, "" },
        { "missing", KFileRead::Result::Missing, "" },
        { "dangling", KFileRead::Result::Missing, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String text = "left over";
        EXPECT_EQ(KFileRead::ReadText(folder.getChildFile(c.name), limit, text), c.result);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(KFileRead::Describe(KFileRead::Result::NotRegularFile), "not a regular file");
    EXPECT_EQ(KFileRead::Describe(KFileRead::Result::TooLarge), "too large");
}

TEST_F(KFileReadTest, AnEndlessDeviceIsNeverReadBeyondTheLimit)
{
    // A character device claims size 0; only its type keeps it from being read for ever. The limit itself is
    // what stops a regular file that is larger than it claims.
    juce::MemoryBlock bytes;
    EXPECT_EQ(KFileRead::ReadBytes(juce::File("/dev/zero"), 1024, bytes), KFileRead::Result::NotRegularFile);
    EXPECT_EQ(bytes.getSize(), 0u);
    EXPECT_EQ(KFileRead::ReadBytes(juce::File("/dev/urandom"), 1024, bytes), KFileRead::Result::NotRegularFile);
}

TEST_F(KFileReadTest, LinksAreFollowedToTheFileTheyName)
{
    const auto folder = Folder();
    const auto target = folder.getChildFile("real/settings.xml");
    target.getParentDirectory().createDirectory();
    target.replaceWithText("x");
    // A relative link, a link to that link, and a link to a file that does not exist yet.
    ASSERT_EQ(::symlink("real/settings.xml", folder.getChildFile("first").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("first", folder.getChildFile("second").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("real/new.xml", folder.getChildFile("pending").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("loop", folder.getChildFile("loop").getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ(KFileRead::FollowLinks(folder.getChildFile("first")), target);
    EXPECT_EQ(KFileRead::FollowLinks(folder.getChildFile("second")), target);
    EXPECT_EQ(KFileRead::FollowLinks(folder.getChildFile("pending")), folder.getChildFile("real/new.xml"));
    EXPECT_EQ(KFileRead::FollowLinks(target), target);
    // A link to itself ends the walk instead of looping.
    EXPECT_EQ(KFileRead::FollowLinks(folder.getChildFile("loop")), folder.getChildFile("loop"));
}
} // namespace
