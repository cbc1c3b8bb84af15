/*
 * Checks the decisions behind two settings pages through their static functions, without opening a
 * popup. The interface tests turn adapter names, heard networks and stored names into a tree of
 * entries with ticks, then turn ticked ids back into the names to store. The folder test runs
 * candidate paths through the full check, which touches the disk, and through the lighter test
 * used while typing. Cases sit in tables, and each is traced by its description or path so a
 * failure names its row.
 */
#include "tests/support/TempFolder.h"
#include "tool/settings/PopupSettings_InterfaceSelection.h"
#include "tool/settings/PopupSettings_LibraryPath.h"

#include <gtest/gtest.h>

namespace
{
using Info = PhysicalNetworks::PhysicalNetworkInfo;

/** The tree as lines: two blanks of indent per level, the id, the text, and "+img" for entries with pictures or
    "@n" for a forced indent. */
void Flatten(const juce::ReferenceCountedArray<KDropdownListItem>& items, int level, juce::StringArray& lines)
{
    // Parents are written before their children, so comparing the joined lines checks nesting and
    // order as well as the texts.
    for (auto* item : items)
    {
        juce::String line =
            juce::String::repeatedString("  ", level) + juce::String(item->id) + " " + item->displayText;
        if (item->selectedImageID != 0)
            line << " +img";
        // Only a negative value means no forced indent; 0 would print as "@0". Entry 101 at level
        // 1 with an indent of 2 reads "  101 en-B @2".
        if (item->minIndent >= 0)
            line << " @" << item->minIndent;
        lines.add(line);
        Flatten(item->children, level + 1, lines);
    }
}

TEST(InterfaceSelectionEntries, UnheardInterfacesComeFirstThenOneGroupPerNetwork)
{
    const juce::StringArray names { "en-A", "en-B", "en-C" };
    struct Case
    {
        const char* what;
        std::vector<Info> networks;
        juce::StringArray stored;
        juce::StringArray expected;
        juce::Array<int> ticked;
        juce::StringArray remaining;
    };
    // An interface's id is 100 plus its index in names, so en-C is 102 wherever it lands in the
    // tree. Groups count down from -1, which means the first network shares its id with the root
    // and an id alone does not identify a group.
    const Case cases[] = {
        { "nothing heard: every interface under the root, in order",
          {},
          {},
          { "-1 ENABLE ALL", "  100 en-A @2", "  101 en-B @2", "  102 en-C @2" },
          {},
          {} },
        { "en-A heard: en-B and en-C first, then the network of en-A",
          { { 1, 11, { "en-A" }, 2 } },
          {},
          { "-1 ENABLE ALL", "  101 en-B @2", "  102 en-C @2", "  -1 NETWORK 1", "    100 en-A +img" },
          {},
          {} },
        { "two networks keep their order and numbers; a network's unknown adapter gets no entry",
          { { 1, 11, { "en-B", "gone" }, 1 }, { 2, 12, { "en-A", "en-C" }, 3 } },
          {},
          { "-1 ENABLE ALL", "  -1 NETWORK 1", "    101 en-B +img", "  -2 NETWORK 2", "    100 en-A +img",
            "    102 en-C +img" },
          {},
          {} },
        { "stored names tick their interfaces; copies go, names of absent interfaces remain",
          { { 1, 11, { "en-C" }, 1 } },
          { "unplugged", "en-C", "en-A", "en-C" },
          { "-1 ENABLE ALL", "  100 en-A @2", "  101 en-B @2", "  -1 NETWORK 1", "    102 en-C +img" },
          { 102, 100 },
          { "unplugged" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto entries = PopupSettings_InterfaceSelection::BuildEntries(names, c.networks, c.stored);
        juce::StringArray lines;
        Flatten(*entries.tree, 0, lines);
        EXPECT_EQ(lines.joinIntoString("\n"), c.expected.joinIntoString("\n"));
        // The order counts here: ticks follow the stored list, not the tree. Stored "en-C",
        // "en-A", "en-C" gives 102, then 100, and the second en-C adds nothing.
        EXPECT_EQ(entries.ticked, c.ticked);
        EXPECT_EQ(entries.remaining, c.remaining);
        EXPECT_TRUE(entries.tree->getFirst()->isHeader);
    }
}

TEST(InterfaceSelectionEntries, WhatIsStoredIsTheInterfacesTurnedOffWithTheAbsentOnesKept)
{
    const juce::StringArray names { "en-A", "en-B", "en-C" };
    // Ids 102 and 100 are indexes 2 and 0, which leaves en-B at index 1 as off. The absent names
    // passed in come before it in the result.
    EXPECT_EQ(PopupSettings_InterfaceSelection::CollectOffNames({ 102, 100 }, names, { "unplugged" }),
              juce::StringArray({ "unplugged", "en-B" }));
    // Group ids and ids past the interfaces name nothing.
    EXPECT_EQ(PopupSettings_InterfaceSelection::CollectOffNames({ -1, -2, 101, 103, 1001 }, names, {}),
              juce::StringArray({ "en-A", "en-C" }));
    EXPECT_TRUE(PopupSettings_InterfaceSelection::CollectOffNames({ -1, 100, 101, 102 }, names, {}).isEmpty())
        << "everything ticked: nothing is off";
}

class LibraryFolderCheck : public ::testing::Test
{
protected:
    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }
    testsupport::TempFolder m_Folder { "settings" };
};

TEST_F(LibraryFolderCheck, OnlyAnAbsoluteFolderThatTakesAFileServes)
{
    const auto file = Folder().getChildFile("file.txt");
    // The setup has to succeed before the table is used: without this file its path would be just
    // another folder to create, and two cases would test something else.
    ASSERT_TRUE(file.replaceWithText("not a folder"));
    const auto existing = Folder().getChildFile("Library");
    ASSERT_TRUE(existing.createDirectory());
    struct Case
    {
        juce::String path;
        const char* reason; // a part of the reason, or null when the folder serves
        // This can be true where the check refuses: a complete path under /proc passes while
        // typing, yet no folder or file can be made there. A path that is a file, or lies inside
        // one, fails both.
        bool couldBe;       // what typing it would be taken for
    };
    const Case cases[] = {
        { existing.getFullPathName(), nullptr, true },
        { Folder().getChildFile("new/deeper").getFullPathName(), nullptr, true },
        { "", "no folder", false },
        { "Library", "not a complete path", false },
        { "./Library", "not a complete path", false },
        { file.getFullPathName(), "a file", false },
        { file.getChildFile("inside").getFullPathName(), "cannot be created", false },
        // Even root cannot make folders or files in the kernel's process folder.
        { "/proc/tarvik-library", "cannot be created", true },
        { "/proc", "no file can be written", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto reason = PopupSettings_LibraryPath::CheckLibraryFolder(c.path);
        // An empty reason means the folder serves; otherwise only a fragment is compared, so the
        // rest of the wording may change.
        if (c.reason == nullptr)
            EXPECT_EQ(reason, "");
        else
            EXPECT_TRUE(reason.contains(c.reason)) << reason;
        // Asked after the check, so "new/deeper" already exists by now.
        EXPECT_EQ(PopupSettings_LibraryPath::CouldBeLibraryFolder(c.path), c.couldBe);
    }
    EXPECT_TRUE(Folder().getChildFile("new/deeper").isDirectory()) << "a folder that serves is created";
    // This folder was created empty above, so anything found in it would come from the check.
    EXPECT_EQ(existing.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 0)
        << "the write check leaves nothing behind";
}
} // namespace
