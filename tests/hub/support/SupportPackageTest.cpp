// The support request package: the private request folder, "computer.txt" and "supportrequest.txt" with CRLF
// lines, hostile "Data" archives (extracted on a worker, cut after too many entries), the ZIP inside the private
// folder and its removal once handed over, the desktop copy, the mail program's recorded arguments and a send
// that reaches nobody.
#include "tests/hub/support/SupportFixture.h"
#include "tests/support/Screenshots.h"

#include <sys/stat.h>

using supporttest::SupportFormTest;

namespace
{
juce::StringArray CrlfLines(const juce::File& file)
{
    const auto text = file.loadFileAsString();
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "a bare line feed in " << file.getFileName();
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\r')) << "a bare carriage return in " << file.getFileName();
    return juce::StringArray::fromLines(text);
}

int Mode(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

juce::StringArray EntryNames(const juce::File& zipFile)
{
    juce::ZipFile zip(zipFile);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add(zip.getEntry(i)->filename);
    names.sort(false);
    return names;
}

/** A fake mail program that writes its arguments, each ended by a zero byte, to a file. */
juce::File InstallRecordingMailer(const juce::File& programs, const juce::File& record)
{
    const auto program = programs.getChildFile("xdg-email");
    program.replaceWithText("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + record.getFullPathName()
                                + ".part\"\n/bin/mv \"" + record.getFullPathName() + ".part\" \""
                                + record.getFullPathName() + "\"\n",
                            false, false, "\n");
    program.setExecutePermission(true);
    return program;
}

juce::StringArray ReadRecord(const juce::File& record)
{
    juce::MemoryBlock bytes;
    record.loadFileAsData(bytes);
    juce::StringArray arguments;
    const auto* data = static_cast<const char*>(bytes.getData());
    size_t start = 0;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (data[i] == 0)
        {
            arguments.add(juce::String::fromUTF8(data + start, (int) (i - start)));
            start = i + 1;
        }
    return arguments;
}

/** An archive of named texts, written with the framework's builder. */
void WriteArchive(const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries,
                  const juce::File& link = {}, const juce::String& linkName = {})
{
    juce::ZipFile::Builder builder;
    if (link != juce::File())
        builder.addFile(link, 0, linkName);
    for (const auto& [name, text] : entries)
        builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                         juce::Time::getCurrentTime());
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(builder.writeToStream(out, nullptr));
}
} // namespace

TEST_F(SupportFormTest, RequestFolderIsPrivateAndNewAtEachOpening)
{
    Window().Show({});
    const auto first = Tab3().GetRequestFolder();
    ASSERT_TRUE(first.isDirectory());
    EXPECT_EQ(first.getParentDirectory(), m_Temp);
    EXPECT_TRUE(first.getFileName().startsWith("KorvaneSupport_"));
    EXPECT_EQ(Mode(first), 0700);
    // Only the two texts without an archive.
    juce::StringArray names;
    for (const auto& file : first.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(file.getFileName());
    names.sort(false);
    EXPECT_EQ(names, juce::StringArray({ "computer.txt", "supportrequest.txt" }));

    // A second opening within the same second: a folder of its own, the first one gone.
    Window().Show({});
    const auto second = Tab3().GetRequestFolder();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.isDirectory());
    EXPECT_FALSE(first.exists());
    EXPECT_EQ(Mode(second), 0700);

    // The page takes its folder with it.
    m_Window.reset();
    EXPECT_FALSE(second.exists());
}

TEST_F(SupportFormTest, ComputerAndRequestTextsHaveTheirLines)
{
    Window().Show({});
    const auto computer = CrlfLines(Tab3().GetRequestFolder().getChildFile("computer.txt"));
    ASSERT_EQ(computer.size(), 7);
    const char* const starts[] = { "## System description", "Operating system: ", "CPU vendor: ", "CPU model: ",
                                   "CPU speed: ",           "CPU cores: ",        "RAM: " };
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(computer[i].startsWith(starts[i])) << computer[i];
    EXPECT_TRUE(computer[1].contains(" (64) "));
    EXPECT_TRUE(computer[4].endsWith("MHz"));
    EXPECT_TRUE(computer[6].endsWith("Mb"));

    struct Case
    {
        const char* reason;
        bool withFiles;
        juce::StringArray tail; // the lines after "Description: "
    };
    const juce::String computerLine =
        "- computer description, including operating system, CPU, RAM and network interfaces";
    const Case cases[] = {
        { "Error report",
          false,
          { "How to reproduce: Power on", "wait 5 min", "Attached information:", computerLine } },
        { "Question", false, { "Attached information:", computerLine } },
        { "Question",
          true,
          { "Attached information:", computerLine, "- Tarvik system configuration file",
            "- Description and status of the devices currently visible from the network" } },
    };
    FillCustomer();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.reason) + (c.withFiles ? " with files" : ""));
        FillIssue(c.reason);
        const auto folder = Tab3().GetRequestFolder();
        if (c.withFiles)
        {
            folder.getChildFile("Show.rlns").replaceWithText("{}");
            folder.getChildFile("system_KL4.txt").replaceWithText("x");
        }
        // Nested files do not count.
        folder.getChildFile("sub/Other.rlns").create();
        Form().ShowPage(SupportComponent::Page_Submit);
        Tab3().UpdateRequest();
        juce::StringArray expected { "Name: Ann Lee",
                                     "Company: Stage & Co",
                                     "Country: France",
                                     "City: Paris",
                                     "Email: ann@stage.example",
                                     "Phone: +33 1 23",
                                     "About: Software",
                                     "About 2: Tarvik 2.05",
                                     juce::String("Reason: ") + c.reason,
                                     "Context: Broadcast",
                                     "Context 2: Studio 4",
                                     "second floor",
                                     "Description: Beltpacks drop out" };
        expected.addArray(c.tail);
        EXPECT_EQ(CrlfLines(Tab3().GetRequestFile()), expected);

        // The preview adds the closing sentences, which the file does not hold.
        const auto preview = Tab3().GetPreview().getText();
        EXPECT_TRUE(preview.startsWith(expected.joinIntoString("\n") + "\n\n\nBy clicking on [Send], "));
        EXPECT_TRUE(preview.endsWith("to be sent at support@korvane.com is copied to your desktop ("
                                     + folder.getFileName() + ".zip)."));
    }
}

TEST_F(SupportFormTest, DataArchiveIsExtractedOnlyInsideTheFolder)
{
    const auto outside = m_Temp.getChildFile("outside");
    outside.createDirectory();
    const auto staging = m_Temp.getChildFile("staging");
    staging.createDirectory();
    const auto link = staging.getChildFile("link");
    ASSERT_TRUE(outside.createSymbolicLink(link, true));

    const auto archive = m_Temp.getChildFile("data.zip");
    WriteArchive(archive,
                 { { "computer.txt", "## Tool side\nAdapters: 2\n" },
                   { "../escaped.txt", "x" },
                   { outside.getChildFile("absolute.txt").getFullPathName(), "x" },
                   { "link/through-link.txt", "x" },
                   { "Show.rlns", "{}" },
                   { "devices/system_A.txt", "nested" } },
                 link, "link");

    juce::StringPairArray pairs; // keys without regard to case
    pairs.set("data", "\"" + archive.getFullPathName() + "\"");
    Window().Show(pairs);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! Tab3().IsExtracting(); }));
    const auto folder = Tab3().GetRequestFolder();

    EXPECT_FALSE(m_Temp.getChildFile("escaped.txt").exists());
    EXPECT_EQ(outside.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE(folder.getChildFile("link").isSymbolicLink());
    EXPECT_TRUE(folder.getChildFile("Show.rlns").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("devices/system_A.txt").existsAsFile());

    // The hub's seven lines first, then the archive's.
    const auto computer = CrlfLines(folder.getChildFile("computer.txt"));
    ASSERT_EQ(computer.size(), 9);
    EXPECT_EQ(computer[0], "## System description");
    EXPECT_EQ(computer[7], "## Tool side");
    EXPECT_EQ(computer[8], "Adapters: 2");
    const auto request = CrlfLines(Tab3().GetRequestFile());
    EXPECT_TRUE(request.contains("- Tarvik system configuration file"));
    EXPECT_FALSE(request.contains("- Description and status of the devices currently visible from the network"));

    // What lies beyond the cap is not written, and nothing after it.
    const auto capped = m_Temp.getChildFile("capped");
    capped.createDirectory();
    WriteArchive(
        archive,
        { { "small.txt", "12345" }, { "big.txt", juce::String::repeatedString("x", 1000) }, { "after.txt", "x" } });
    SupportTab3::ExtractArchive(archive, capped, 100);
    EXPECT_TRUE(capped.getChildFile("small.txt").existsAsFile());
    EXPECT_FALSE(capped.getChildFile("big.txt").exists());
    EXPECT_FALSE(capped.getChildFile("after.txt").exists());
}

TEST_F(SupportFormTest, SendCopiesToTheDesktopHandsThatCopyToTheMailAndLeavesNothingInTheTemporaryFolder)
{
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    ASSERT_TRUE(desktop.createDirectory());
    const auto record = m_Home.Path() / "mail-arguments";
    InstallRecordingMailer(m_Programs, juce::File(juce::String(record.string())));
    const auto injected = m_Temp.getChildFile("injected");

    Window().Show({});
    FillCustomer();
    FillIssue();
    Type(Tab2().GetDescriptionCell(),
         "He said \"stop\" 'now'\n$(touch " + injected.getFullPathName() + ") `id` ; & | > <\nthird line");
    Form().ShowPage(SupportComponent::Page_Submit);
    Tab3().UpdateRequest();
    const auto folder = Tab3().GetRequestFolder();
    const auto body = Tab3().GetRequestFile().loadFileAsString();

    Tab3().GetSendButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return juce::File(juce::String(record.string())).existsAsFile(); }));

    // The ZIP was made inside the private folder, which has gone with it once handed over.
    const auto zip = Tab3().GetZipFile();
    EXPECT_EQ(zip, folder.getChildFile(folder.getFileName() + ".zip"));
    EXPECT_FALSE(folder.exists());
    EXPECT_FALSE(zip.exists());
    EXPECT_EQ(m_Temp.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "KorvaneSupport_*"), 0);
    EXPECT_EQ(m_Temp.getNumberOfChildFiles(juce::File::findFilesAndDirectories, ".*"), 0);

    // The desktop copy is the user's alone, holds the two texts (not itself) and is what the mail program got,
    // with the arguments exactly as given, the body unread by any shell.
    const auto copy = desktop.getChildFile(folder.getFileName() + ".zip");
    ASSERT_TRUE(copy.existsAsFile());
    EXPECT_EQ(Mode(copy), 0600);
    EXPECT_EQ(EntryNames(copy), juce::StringArray({ "computer.txt", "supportrequest.txt" }));
    juce::ChildProcess unzip;
    ASSERT_TRUE(unzip.start(juce::StringArray { "/usr/bin/unzip", "-t", copy.getFullPathName() }));
    unzip.readAllProcessOutput();
    EXPECT_EQ(unzip.getExitCode(), 0u);
    const auto arguments = ReadRecord(juce::File(juce::String(record.string())));
    const juce::StringArray expected {
        juce::String("--utf8"), "--subject",          "Support request", "--body", body, "--attach",
        copy.getFullPathName(), "support@korvane.com"
    };
    EXPECT_EQ(arguments, expected);
    EXPECT_TRUE(body.contains("He said \"stop\" 'now'\r\n$(touch "));
    EXPECT_FALSE(injected.exists());

    // Sent: the window hidden, no message; the desktop copy stays the user's.
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Tab3().GetLastMessage(), "");
    m_Window.reset();
    EXPECT_TRUE(copy.existsAsFile());
}

TEST_F(SupportFormTest, SendWithoutADesktopHandsThePrivateZipToTheMailUntilTheHubEnds)
{
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    ASSERT_TRUE(desktop.replaceWithText("not a folder"));
    const auto record = m_Home.Path() / "mail-arguments";
    InstallRecordingMailer(m_Programs, juce::File(juce::String(record.string())));

    Window().Show({});
    FillCustomer();
    FillIssue();
    Form().ShowPage(SupportComponent::Page_Submit);
    const auto folder = Tab3().GetRequestFolder();
    const auto zip = folder.getChildFile(folder.getFileName() + ".zip");

    Tab3().GetSendButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return juce::File(juce::String(record.string())).existsAsFile(); }));
    const auto arguments = ReadRecord(juce::File(juce::String(record.string())));
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[6], zip.getFullPathName());

    // The mail program reads it when it likes: it stays, only the user may read it, and nothing else of the
    // request is left beside it.
    ASSERT_TRUE(zip.existsAsFile());
    EXPECT_EQ(Mode(zip), 0600);
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ(EntryNames(zip), juce::StringArray({ "computer.txt", "supportrequest.txt" }));
    EXPECT_FALSE(Window().isVisible());

    // A new request does not take it away from the mail program; the end of the hub does.
    Window().Show({});
    EXPECT_TRUE(zip.existsAsFile());
    m_Window.reset();
    EXPECT_FALSE(folder.exists());
}

TEST_F(SupportFormTest, SendThatReachesNobodyKeepsThePrivateZipAndNamesIt)
{
    // No mail program on the path, and a desktop that cannot take a file.
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    ASSERT_TRUE(desktop.replaceWithText("not a folder"));

    Window().Show({});
    FillCustomer();
    FillIssue();
    Form().ShowPage(SupportComponent::Page_Submit);
    Tab3().UpdateRequest();
    const auto folder = Tab3().GetRequestFolder();
    const auto zip = folder.getChildFile(folder.getFileName() + ".zip");

    // Twice: the second ZIP does not hold the first.
    const juce::Time longAgo(2000, 0, 1, 0, 0);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        zip.setLastModificationTime(longAgo);
        Tab3().GetSendButton().triggerClick();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return zip.existsAsFile() && zip.getLastModificationTime() > longAgo; }));
        EXPECT_TRUE(Tab3().GetLastMessage().contains(zip.getFullPathName()));
        ASSERT_TRUE(zip.existsAsFile());
        EXPECT_EQ(Mode(zip), 0600);
        EXPECT_EQ(Mode(folder), 0700);
        EXPECT_EQ(EntryNames(zip), juce::StringArray({ "computer.txt", "supportrequest.txt" }));
        EXPECT_TRUE(Window().isVisible());
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        m_Loop.RunFor(50);
    }

    // Kept for the user, also once the hub closes the form.
    m_Window.reset();
    EXPECT_TRUE(zip.existsAsFile());
}

TEST_F(SupportFormTest, ZipThatCannotBeWrittenIsReported)
{
    Window().Show({});
    const auto folder = Tab3().GetRequestFolder();
    // A non-empty folder where the ZIP should go cannot be replaced.
    const auto blocker = folder.getChildFile(folder.getFileName() + ".zip");
    ASSERT_TRUE(blocker.getChildFile("keep").create());

    Tab3().GetSendButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Tab3().GetLastMessage().isNotEmpty(); }));
    EXPECT_EQ(Tab3().GetLastMessage(), "Failed to zip request data");
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_TRUE(blocker.getChildFile("keep").existsAsFile());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, ".*"), 0); // no temporary file left
}

TEST_F(SupportFormTest, ArchiveOfTooManyEntriesIsCutAndExtractedOffTheMessageThread)
{
    const int count = SupportTab3::MaxExtractedEntries + 50;
    std::vector<std::pair<juce::String, juce::String>> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({ "e" + juce::String(i).paddedLeft('0', 5) + ".txt", "x" });
    const auto archive = m_Temp.getChildFile("many.zip");
    WriteArchive(archive, entries);
    juce::StringPairArray pairs;
    pairs.set("Data", archive.getFullPathName());

    Window().Show(pairs);
    const auto folder = Tab3().GetRequestFolder();
    // Meanwhile the request cannot be sent.
    EXPECT_TRUE(Tab3().IsExtracting());
    EXPECT_FALSE(Tab3().GetSendButton().isEnabled());
    Form().ShowPage(SupportComponent::Page_Submit);
    {
        juce::Image image(juce::Image::ARGB, Form().getWidth(), Form().getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(Window().getBackgroundColour());
        Form().paintEntireComponent(g, false);
        const auto png = testsupport::ScreenshotFolder("hub").getChildFile("support_3_submit_extracting.png");
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
    }

    // The entries come in while this, the message thread, runs no message at all: another thread writes them.
    const auto extracted = [&] { return folder.getNumberOfChildFiles(juce::File::findFiles, "e*.txt"); };
    for (int waited = 0; extracted() < SupportTab3::MaxExtractedEntries && waited < 120000; waited += 20)
        juce::Thread::sleep(20);
    EXPECT_EQ(extracted(), SupportTab3::MaxExtractedEntries);

    // Then the page finishes the request, with no more entries than the cap.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! Tab3().IsExtracting(); }, 60000));
    EXPECT_TRUE(Tab3().GetSendButton().isEnabled());
    EXPECT_EQ(extracted(), SupportTab3::MaxExtractedEntries);
    EXPECT_TRUE(folder.getChildFile("e00000.txt").existsAsFile());
    EXPECT_FALSE(folder.getChildFile("e" + juce::String(count - 1).paddedLeft('0', 5) + ".txt").exists());
    EXPECT_EQ(CrlfLines(folder.getChildFile("computer.txt")).size(), 7);
    EXPECT_TRUE(Tab3().GetRequestFile().existsAsFile());

    // A new opening, and the end of the form, while an archive is being extracted: each stops it and removes
    // its folder.
    Window().Show(pairs);
    const auto second = Tab3().GetRequestFolder();
    EXPECT_FALSE(folder.exists());
    Window().Show(pairs);
    EXPECT_FALSE(second.exists());
    const auto third = Tab3().GetRequestFolder();
    m_Window.reset();
    EXPECT_FALSE(third.exists());
}
