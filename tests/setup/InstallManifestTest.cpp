// The install list: its keywords, the built-in list, placeholder expansion and the payload table by name.
#include "setup/installer/InstallManifest.h"
#include "setup/installer/PayloadTable.h"

#include <gtest/gtest.h>

namespace
{
// The first folder ends with a backslash and the other two do not. The expected paths hold a
// single backslash after "C:\Program Files", so a separator at the end of a queried folder must
// not be doubled when a line adds its own.
const InstallManifest::SystemFolders kFolders { "C:\\Program Files\\", "C:\\Users\\ann\\AppData\\Roaming",
                                                "C:\\ProgramData\\Start Menu\\Programs" };

// Folders can be passed in, but a text without system placeholders gives the same result with any,
// so most callers leave the default.
InstallManifest Parsed(const juce::String& text, const InstallManifest::SystemFolders& folders = kFolders)
{
    InstallManifest manifest;
    manifest.Parse(text, folders);
    return manifest;
}

TEST(InstallManifestTest, EveryKeywordFillsItsListAndOthersAreIgnored)
{
    // The last line is a bare keyword without a separator or a line end, so the end of the text
    // must close a line too. The lower-case "productname" comes after the proper one, so if
    // keywords ignored case it would replace "Demo".
    const auto manifest = Parsed("ProductName|Demo\n"
                                 "ProductVersion|1.2\n"
                                 "AppToStop|<NotExpanded>.exe\n"
                                 "Dir|<Top>|<ProgramFiles>\\Demo\n"
                                 "File|<a.bin>|<Top>\\a.bin\n"
                                 "Shortcut|<Go>|<a.bin>|<Top>\\Go.lnk\n"
                                 "Registry|HKEY_CURRENT_USER\\Demo\\Path|<a.bin>\n"
                                 "EnableFirewall|<a.bin>\n"
                                 "LaunchApp|<a.bin>\n"
                                 "\n"
                                 "productname|lower case is another keyword\n"
                                 "Unknown|x|y\n"
                                 "Dir");
    EXPECT_EQ(manifest.GetProductName(), "Demo");
    EXPECT_EQ(manifest.GetProductVersion(), "1.2");
    EXPECT_EQ(manifest.GetStopList(), juce::StringArray("<NotExpanded>.exe"));
    // The bare "Dir" still counts as a folder line and adds an empty name.
    EXPECT_EQ(manifest.GetFolderList(), juce::StringArray("<Top>", ""));
    // The lists hold the first field of each line as written. Where a file goes is found by
    // expanding that name.
    EXPECT_EQ(manifest.GetFileList(), juce::StringArray("<a.bin>"));
    EXPECT_EQ(manifest.GetShortcutList(), juce::StringArray("<Go>"));
    EXPECT_EQ(manifest.GetRegistryList(), juce::StringArray("HKEY_CURRENT_USER\\Demo\\Path"));
    EXPECT_EQ(manifest.GetFirewallList(), juce::StringArray("<a.bin>"));
    EXPECT_EQ(manifest.GetLaunchList(), juce::StringArray("<a.bin>"));
    // Takes three replacements: "<a.bin>" becomes "<Top>\a.bin", then "<ProgramFiles>\Demo\a.bin",
    // then the full path.
    EXPECT_EQ(manifest.Expand("<a.bin>"), "C:\\Program Files\\Demo\\a.bin");

    // Both strings are filled by the first lookup and reused for the failing one, which shows that
    // a failed lookup clears them instead of leaving old paths behind.
    juce::String target, link;
    ASSERT_TRUE(manifest.GetShortcut("<Go>", target, link));
    EXPECT_EQ(target, "C:\\Program Files\\Demo\\a.bin");
    EXPECT_EQ(link, "C:\\Program Files\\Demo\\Go.lnk");
    EXPECT_FALSE(manifest.GetShortcut("<go>", target, link)); // shortcut names keep their case
    EXPECT_TRUE(target.isEmpty() && link.isEmpty());
}

TEST(InstallManifestTest, MissingFieldsReadEmptyAndRepeatedNamesReplace)
{
    // Each pair of lines shares a name but differs in its value, so the value read back tells
    // which line won.
    const auto manifest = Parsed("Shortcut|<S>\n"
                                 "Shortcut|<T>|x|first\n"
                                 "Shortcut|<T>|y|second\n"
                                 "Dir|<D>|one\n"
                                 "Dir|<d>|two\n"
                                 "Registry|HKLM\\K\\V|1\n"
                                 "Registry|hklm\\k\\v|2\n"
                                 "ProductName");
    EXPECT_EQ(manifest.GetProductName(), "");
    juce::String target, link;
    // A known name with no further fields is found all the same; success here says that the line
    // exists, not that it has a target.
    ASSERT_TRUE(manifest.GetShortcutText("<S>", target, link));
    EXPECT_TRUE(target.isEmpty() && link.isEmpty());
    ASSERT_TRUE(manifest.GetShortcutText("<T>", target, link));
    EXPECT_EQ(link, "second");
    // The list keeps one entry for each line, so a repeated shortcut is listed twice, and both
    // entries lead to the second line's values.
    EXPECT_EQ(manifest.GetShortcutList(), juce::StringArray("<S>", "<T>", "<T>"));
    // Placeholders and value paths ignore case: the later line replaces the value, both stay listed.
    EXPECT_EQ(manifest.Expand("<D>"), "two");
    EXPECT_EQ(manifest.GetFolderList(), juce::StringArray("<D>", "<d>"));
    // Two lines give one value but two list entries, so the size of the list must not be taken for
    // the number of values.
    EXPECT_EQ(manifest.GetRegistryValues().size(), 1);
    EXPECT_EQ(manifest.GetRegistryValues()["HKLM\\K\\V"], "2");
    EXPECT_EQ(manifest.GetRegistryList().size(), 2);
}

TEST(InstallManifestTest, TheBuiltInListInstallsTheToolAndTheHub)
{
    InstallManifest manifest;
    // Without a text argument Parse takes the built-in list. The counts and names below have to
    // follow any change to that list.
    manifest.Parse(kFolders);
    EXPECT_EQ(manifest.GetProductName(), "Tarvik");
    EXPECT_EQ(manifest.GetProductVersion(), "2.05.0030");
    EXPECT_EQ(manifest.GetStopList(), juce::StringArray("Tarvik.exe", "Dovrel.exe"));
    EXPECT_EQ(manifest.GetFileList().size(), 7);
    EXPECT_EQ(manifest.GetRegistryList().size(), 4);
    EXPECT_EQ(manifest.GetFirewallList(), juce::StringArray("<Tarvik.exe>", "<Dovrel.exe>"));
    EXPECT_EQ(manifest.GetLaunchList(), juce::StringArray("<Tarvik.exe>"));

    EXPECT_EQ(manifest.Expand("<Tarvik.exe>"), "C:\\Program Files\\Korvane\\Tarvik.exe");
    EXPECT_EQ(manifest.Expand("<KorvaneKT6_HQ_V2.5.6_Release_NoCnE.bcd>"),
              "C:\\Users\\ann\\AppData\\Roaming\\Korvane\\FirmwareCache\\KorvaneKT6_HQ_V2.5.6_Release_NoCnE.bcd");
    // The registry value is expanded before it is compared, as it may name a placeholder, and must
    // come out equal to the product version.
    EXPECT_EQ(manifest.Expand(manifest.GetRegistryValues()["HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Dovrel\\"
                                                           "TarvikVersion"]),
              "2.05.0030");
    juce::String target, link;
    // The lookup succeeds although the target cannot be expanded: target is left empty while link
    // is still filled in, so a caller has to check the target itself.
    ASSERT_TRUE(manifest.GetShortcut("<Uninstall Tarvik>", target, link));
    EXPECT_EQ(target, ""); // "<Uninstall.exe>" is defined by no line
    EXPECT_EQ(link, "C:\\ProgramData\\Start Menu\\Programs\\Tarvik\\Uninstall Tarvik.lnk");
}

TEST(InstallManifestTest, ExpandEndsAndReportsWhatItCannotExpand)
{
    // Holds one chain that ends (Deep0, Deep1, Deep2, "end") and three kinds that do not: a name
    // that contains itself, the same in another case, and two names that refer to each other.
    const auto manifest = Parsed("Dir|<Root>|<ProgramFiles>\\R\n"
                                 "Dir|<Sub>|<root>\\S\n"
                                 "Dir|<Self>|x<Self>\n"
                                 "Dir|<SelfLower>|<selflower>\\x\n"
                                 "Dir|<A>|<B>\n"
                                 "Dir|<B>|<A>\n"
                                 "Dir|<Empty>|\n"
                                 "Dir|<Deep0>|<Deep1>\n"
                                 "Dir|<Deep1>|<Deep2>\n"
                                 "Dir|<Deep2>|end");
    struct Case
    {
        const char* text;
        const char* expanded; // nullptr: fails
    };
    // "<Sub>" shows the nesting: it becomes "<root>\S", then "<ProgramFiles>\R\S", then
    // "C:\Program Files\R\S". Failing cases cover endless references, an unknown name and a name
    // defined as empty.
    const Case cases[] = {
        { "plain", "plain" },
        { "<ROOT>\\x", "C:\\Program Files\\R\\x" }, // any case finds the placeholder
        { "<Sub>", "C:\\Program Files\\R\\S" },     // nested through a lower-case name
        { "<Root>;<Root>", "C:\\Program Files\\R;C:\\Program Files\\R" },
        { "a>b<Deep0>", "a>bend" }, // a ">" before the "<" is plain text
        { "a<b", "a<b" },           // a "<" alone is plain text
        { "<Deep2> < x", "end < x" },
        { "<Self>", nullptr },
        { "<SelfLower>", nullptr },
        { "<A>", nullptr }, // mutual reference runs out of passes
        { "<Missing>", nullptr },
        { "<Empty>\\x", nullptr },
    };
    for (const auto& c : cases)
    {
        juce::String result, error;
        const bool ok = manifest.Expand(c.text, result, error);
        // Success is compared first, with the result in the message, so a case that should have
        // failed shows what it expanded to.
        EXPECT_EQ(ok, c.expanded != nullptr) << c.text << " -> " << result;
        if (c.expanded != nullptr)
            EXPECT_EQ(result, c.expanded) << c.text;
        else
            EXPECT_TRUE(result.isEmpty() && error.isNotEmpty()) << c.text;
    }
}

TEST(InstallManifestTest, AFailedFolderQueryIsAnEmptyPlaceholderNotTheDriveRoot)
{
    auto folders = kFolders;
    folders.programFiles = {};
    InstallManifest manifest;
    manifest.Parse(folders);
    juce::String result, error;
    // With the empty folder simply put in, the path would read "\Korvane\Tarvik.exe", which lies
    // at the root of the current drive. Expansion has to fail instead.
    EXPECT_FALSE(manifest.Expand("<Tarvik.exe>", result, error));
    EXPECT_EQ(error, "<ProgramFiles> is empty");
}

TEST(InstallManifestTest, ThePayloadTableAnswersExactNamesOnly)
{
    static const char tool[] = "tool";
    // The size is given as 4 although the array has 5 bytes, as the closing zero is not part of
    // the payload.
    const PayloadTable table({ { "Tarvik.exe", tool, 4 }, { "Empty.ini", tool, 0 } });
    const void* bytes = nullptr;
    size_t size = 99;
    ASSERT_TRUE(table("Tarvik.exe", bytes, size));
    // Compares addresses, not contents: the table hands out the pointer it was given.
    EXPECT_EQ(bytes, tool);
    EXPECT_EQ(size, 4u);
    // An entry of no bytes is still found, so success and size have to be looked at separately.
    // The size held 4 before, so the 0 must have been written by this call.
    EXPECT_TRUE(table("Empty.ini", bytes, size));
    EXPECT_EQ(size, 0u);
    // Another case, a name without its extension and an empty name must all miss.
    for (const char* name : { "tarvik.exe", "Tarvik", "" })
        EXPECT_FALSE(table(name, bytes, size)) << name;
}
} // namespace
