// The macOS install script as text: golden scripts for awkward payload paths, and a shell lexer that finds
// every path quoted as one word.
#include "setup/installer/MacInstallScript.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{
/** One word of a shell command: its literal value and whether any of it stood outside single quotes. */
struct Word
{
    // The text the shell would see after quote removal: 'it'\''s' gives it's.
    std::string value;
    // Only the characters that stood bare. It equals value when the word has no quoted part and no
    // escaped quote.
    std::string unquoted;
    // One bare character clears this for the whole word; an escaped quote does not, since the
    // quoting itself produces it.
    bool quotedOnly = true;
};

/** Splits a script (only what the installer writes: words, single quotes, \' between them, blanks, line ends)
    into commands. */
std::vector<std::vector<Word>> Lex(const std::string& script, std::string& error)
{
    // Starts with one empty command so that commands.back() is valid before the first line end. A
    // script ending in a line end therefore leaves an empty last command.
    std::vector<std::vector<Word>> commands(1);
    Word word;
    // Kept apart from the word's text, because '' is a word with an empty value and must not be
    // dropped.
    bool inWord = false;
    auto endWord = [&] {
        if (inWord)
            commands.back().push_back(word);
        word = {};
        inWord = false;
    };
    for (std::size_t i = 0; i < script.size(); ++i)
    {
        const char c = script[i];
        if (c == '\'')
        {
            // Everything up to the next quote is literal, blanks, backslashes and line ends
            // included, so a path with a line break in it stays one word of one command.
            const auto close = script.find('\'', i + 1);
            if (close == std::string::npos)
            {
                // The result is empty here, so callers check error before they look at the
                // commands.
                error = "unclosed quote";
                return {};
            }
            word.value += script.substr(i + 1, close - i - 1);
            inWord = true;
            // The loop's own increment then steps past the closing quote. The word stays open, as
            // more parts may follow directly: 'it'\''s' adds it, then a quote, then s.
            i = close;
        }
        else if (c == '\\' && i + 1 < script.size() && script[i + 1] == '\'')
        {
            // The one escape the quoting uses: a quote between two quoted parts.
            word.value += '\'';
            inWord = true;
            ++i;
        }
        else if (c == ' ' || c == '\t')
            endWord();
        else if (c == '\n')
        {
            endWord();
            commands.emplace_back();
        }
        else
        {
            word.value += c;
            word.unquoted += c;
            word.quotedOnly = false;
            inWord = true;
        }
    }
    // The last word may have no blank or line end after it, as when a single quoted text is lexed
    // alone.
    endWord();
    return commands;
}

/** Every path of the plan stands as one fully quoted word; nothing unquoted can expand, substitute or chain. */
void ExpectOnlyQuotedPaths(const juce::String& script, const MacInstallPlan& plan)
{
    // The paths the script may name. A quoted word outside this set fails, so a path the script
    // newly uses has to be added here too.
    std::set<std::string> paths;
    auto add = [&paths](const juce::File& file) { paths.insert(file.getFullPathName().toStdString()); };
    for (const auto& file :
         { plan.launchAgentFile, plan.hubBundle, plan.toolBundle, plan.systemAgent, plan.userAgent, plan.programFolder,
           plan.firmwareFolder, plan.InstalledHub(), plan.InstalledTool(), plan.userAgent.getParentDirectory() })
        add(file);
    // Each image counts twice: as the source in the payload and under the same name in the
    // firmware folder.
    for (const auto& image : plan.firmwareImages)
    {
        add(image);
        add(plan.firmwareFolder.getChildFile(image.getFileName()));
    }
    const std::set<std::string> commands = { "/bin/launchctl", "/bin/rm",       "/bin/mkdir",
                                             "/bin/cp",        "/usr/bin/open", "/usr/bin/sudo" };

    std::string error;
    const auto lexed = Lex(script.toStdString(), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(lexed.empty());
    ASSERT_FALSE(lexed[0].empty());
    // The lexer knows no comments, so the interpreter line comes out as an ordinary bare word. It
    // is checked here and left out of the loop below, whose rules it would break with its # and !.
    EXPECT_EQ(lexed[0][0].value, "#!/bin/sh");
    for (std::size_t c = 1; c < lexed.size(); ++c)
        for (const auto& word : lexed[c])
        {
            SCOPED_TRACE(word.value);
            // The id is quoted as well, for example '#501', since a bare # at the start of a word
            // would begin a shell comment.
            if (word.quotedOnly)
            {
                // A quoted word is a path of the plan or the user's id for sudo.
                EXPECT_TRUE(paths.count(word.value) == 1 || word.value == "#" + std::to_string(plan.userId));
                continue;
            }
            // A mixed word such as /a/'b' has the value /a/b but only /a/ bare, so the two differ.
            EXPECT_EQ(word.value, word.unquoted) << "a word partly quoted";
            // A list of what is allowed, so $, backticks, ;, &, *, ~ and redirections all fail
            // wherever they stand bare.
            EXPECT_EQ(word.unquoted.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                      "/-_.|"),
                      std::string::npos);
            if (word.unquoted.find('/') != std::string::npos)
            {
                EXPECT_EQ(commands.count(word.unquoted), 1u) << "an unquoted path";
            }
            // The list above admits | for the sake of ||; a single one would be a pipe and fails
            // here.
            if (word.unquoted.find('|') != std::string::npos)
            {
                EXPECT_EQ(word.unquoted, "||");
            }
        }
}

// Fills the plan by hand instead of through Gather, so the script depends on the arguments alone
// and not on what the test machine has installed. All seven existence flags follow
// earlierInstallation.
MacInstallPlan PlanFor(const juce::String& payload, bool earlierInstallation, int images)
{
    MacInstallPlan plan;
    const juce::File folder(payload);
    plan.launchAgentFile = folder.getChildFile(MacInstallPlan::LaunchAgentName);
    plan.hubBundle = folder.getChildFile(MacInstallPlan::HubBundleName);
    plan.toolBundle = folder.getChildFile(MacInstallPlan::ToolBundleName);
    // Two images give KorvaneKL4_2.05.0000.bcd and KorvaneKL4_2.05.0001.bcd.
    for (int i = 0; i < images; ++i)
        plan.firmwareImages.push_back(folder.getChildFile("KorvaneKL4_2.05.000" + juce::String(i) + ".bcd"));
    plan.systemAgent = juce::File("/Library/LaunchAgents/com.korvane.dovrel.plist");
    // The home folder holds a quote, a blank and a command substitution, so even the case with a
    // plain payload path tests the quoting.
    plan.userAgent = juce::File("/Users/o'neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist");
    plan.programFolder = juce::File("/Applications/Korvane");
    plan.firmwareFolder = juce::File("/Users/o'neil $(x)/Library/Korvane/FirmwareCache");
    plan.systemAgentExists = earlierInstallation;
    plan.userAgentExists = earlierInstallation;
    plan.userAgentFolderExists = earlierInstallation;
    plan.programFolderExists = earlierInstallation;
    plan.firmwareFolderExists = earlierInstallation;
    plan.oldToolExists = earlierInstallation;
    plan.oldHubExists = earlierInstallation;
    plan.userId = 501;
    return plan;
}

juce::File GoldenFolder()
{
    const char* source = std::getenv("TARVIK_SOURCE_DIR");
    return juce::File(source != nullptr ? source : "").getChildFile("tests/setup/golden");
}
} // namespace

TEST(MacInstallScriptTest, ScriptsMatchTheirGoldenTextAndQuoteEveryPath)
{
    struct Case
    {
        const char* golden;
        juce::String payload;
        bool earlierInstallation;
        int images;
    };
    // Between them the cases cover a fresh install and an upgrade, and two, one and no firmware
    // images. The second payload path contains a real line break.
    const Case cases[] = {
        { "mac-fresh-spaces.sh", "/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload", false, 2 },
        { "mac-upgrade-hostile.sh",
          "/Volumes/it's $(reboot); `id` \"x\"\nrm -rf ~/Calvet.app/Contents/Resources/Payload", true, 1 },
        { "mac-upgrade-no-firmware.sh", "/Volumes/a;b/Calvet.app/Contents/Resources/Payload", true, 0 },
    };
    // Being set is enough; the variable's value is not looked at.
    const bool update = std::getenv("TARVIK_UPDATE_GOLDEN") != nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.golden);
        const auto plan = PlanFor(c.payload, c.earlierInstallation, c.images);
        const auto script = MacInstallScript::Build(plan);
        const auto golden = GoldenFolder().getChildFile(c.golden);
        // Rewritten before the comparison, which then compares the script with itself read back;
        // the quoting check below still tests it independently.
        if (update)
            golden.replaceWithText(script, false, false, "\n");
        EXPECT_EQ(script, golden.loadFileAsString());
        ExpectOnlyQuotedPaths(script, plan);
    }
}

TEST(MacInstallScriptTest, QuotingKeepsEveryCharacter)
{
    // The empty text must still come out as one word, and the one with a line break as one
    // command.
    const juce::String texts[] = { "plain", "with space", "it's", "''", "$(x) `y` ;&|<>*?~\\\"", "line\nbreak", "" };
    for (const auto& text : texts)
    {
        std::string error;
        const auto words = Lex(MacInstallScript::Quote(text).toStdString(), error);
        ASSERT_TRUE(error.empty());
        ASSERT_EQ(words.size(), 1u);
        ASSERT_EQ(words[0].size(), 1u);
        EXPECT_EQ(words[0][0].value, text.toStdString());
        EXPECT_TRUE(words[0][0].quotedOnly);
    }
}

TEST(MacInstallScriptTest, GatherSeesWhatIsInstalledAlready)
{
    // The temporary folder takes the place of the file system's root, so Gather looks for
    // system-wide and user files below it.
    testsupport::TempFolder temp("mac-plan");
    const juce::File root(temp.Path().string());
    const auto payload = root.getChildFile("Setup Volume/Calvet.app/Contents/Resources/Payload");
    const auto home = root.getChildFile("Users/me");
    // The last two must be passed over: one is no .bcd file, the other lies in a subfolder.
    for (const char* name :
         { "Tarvik.app/Contents/Info.plist", "Dovrel.app/Contents/Info.plist", "com.korvane.dovrel.plist",
           "KorvaneKT6_1.bcd", "KorvaneKL4_1.bcd", "notes.txt", "sub/KorvaneKN5P_1.bcd" })
        ASSERT_TRUE(payload.getChildFile(name).create());

    auto plan = MacInstallPlan::Gather(payload, home, 501, root);
    EXPECT_FALSE(plan.systemAgentExists || plan.userAgentExists || plan.userAgentFolderExists
                 || plan.programFolderExists || plan.firmwareFolderExists || plan.oldToolExists || plan.oldHubExists);
    // Only the images directly in the payload folder.
    ASSERT_EQ(plan.firmwareImages.size(), 2u);
    for (const auto& image : plan.firmwareImages)
        EXPECT_EQ(image.getParentDirectory(), payload);
    EXPECT_EQ(plan.userAgent, home.getChildFile("Library/LaunchAgents/com.korvane.dovrel.plist"));
    EXPECT_EQ(plan.InstalledTool(), root.getChildFile("Applications/Korvane/Tarvik.app"));

    const auto script = MacInstallScript::Build(plan);
    EXPECT_TRUE(script.contains("/bin/mkdir -p " + MacInstallScript::Quote(plan.programFolder.getFullPathName())));
    // With nothing installed there is nothing to remove.
    EXPECT_FALSE(script.contains("/bin/rm"));

    // Creating a file also creates its parent folders, so these five files are enough to turn all
    // seven flags on.
    for (const auto& file :
         { root.getChildFile("Library/LaunchAgents/com.korvane.dovrel.plist"), plan.userAgent,
           plan.InstalledTool().getChildFile("Contents/Info.plist"),
           plan.InstalledHub().getChildFile("Contents/Info.plist"), plan.firmwareFolder.getChildFile("old.bcd") })
        ASSERT_TRUE(file.create());
    // The flags are a snapshot taken by Gather, so the plan has to be gathered again to see the
    // new files.
    plan = MacInstallPlan::Gather(payload, home, 501, root);
    EXPECT_TRUE(plan.systemAgentExists && plan.userAgentExists && plan.userAgentFolderExists && plan.programFolderExists
                && plan.firmwareFolderExists && plan.oldToolExists && plan.oldHubExists);
    ExpectOnlyQuotedPaths(MacInstallScript::Build(plan), plan);
}
