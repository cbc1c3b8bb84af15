// Names from outside as files of a folder: whatever the text, the result stays right inside the folder or is
// refused, and the legal form is a plain name that every writer can use.
#include "foundation/KFileNames.h"

#include "tests/support/HostileNames.h"

#include <gtest/gtest.h>

namespace
{
const juce::File s_Folder("/tmp/kfilenames-folder");

TEST(KFileNamesTest, HostileNamesNeverLeaveTheFolder)
{
    struct Case
    {
        juce::String name;
        bool plain;
    };
    const Case cases[] = {
        { "device 7.txt", true },
        { juce::CharPointer_UTF8("B\xc3\xbchne"), true },
        { "~", false },
        { "~x", false },
        { "~root", false },
        { "~/.bashrc", false },
        { "..", false },
        { ".", false },
        { "../up", false },
        { "/abs", false },
        { "/etc/passwd", false },
        { "a/b", false },
        { "a\\b", false },
        { "", false },
        { "ctl" + juce::String::charToString(1) + "x", false },
        { juce::String::repeatedString("a", 300), false },
        { juce::String::repeatedString("a", KFileNames::MaxNameBytes), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.substring(0, 40));
        EXPECT_EQ(KFileNames::IsPlainChildName(c.name), c.plain);
        const auto child = KFileNames::ChildOf(s_Folder, c.name);
        if (c.plain)
            EXPECT_EQ(child.getParentDirectory(), s_Folder);
        else
            EXPECT_EQ(child, juce::File());

        // The legal form of any text is always usable as a child.
        const auto legal = KFileNames::MakeLegal(c.name);
        EXPECT_TRUE(KFileNames::IsPlainChildName(legal)) << legal;
        EXPECT_EQ(KFileNames::ChildOf(s_Folder, legal).getParentDirectory(), s_Folder) << legal;
        EXPECT_FALSE(legal.startsWithChar('.') || legal.startsWithChar('~') || legal.contains("..")) << legal;
    }
}

TEST(KFileNamesTest, TheSharedHostileNamesAreAllRefused)
{
    for (const auto& name : testsupport::HostileNames())
        EXPECT_EQ(KFileNames::ChildOf(s_Folder, name), juce::File()) << name.substring(0, 40);
}

TEST(KFileNamesTest, NoFolderNoChild)
{
    EXPECT_EQ(KFileNames::ChildOf(juce::File(), "a"), juce::File());
}
} // namespace
