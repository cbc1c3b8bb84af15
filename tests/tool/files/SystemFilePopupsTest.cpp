// The open and save-as popups over a library in a temporary folder: what the list shows and in which order,
// the sort keys kept in the settings, the selection that stays with the picked document, and the save-as
// name rules.
#include "document/FactoryDefaultDocument.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/files/PopupSystemFileChooser.h"
#include "tool/files/PopupSystemFileSaveAs.h"
#include "tool/shell/FolderProblems.h"
#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "tool/shell/MainMenuMessage_SaveFileAs.h"
#include "widgets/popups/PopupManager.h"

namespace
{
/** Keeps the paths of the open and save-as requests. */
struct Requests : MessageHandler
{
    // The base class gets the ids of the two message types this handler wants; OnMessage then
    // tells them apart by cast.
    Requests() : MessageHandler({ MainMenuMessage_OpenFile::TypeId, MainMenuMessage_SaveFileAs::TypeId }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* open = dynamic_cast<MainMenuMessage_OpenFile*>(message))
            opened.add(open->m_FullPath);
        if (auto* save = dynamic_cast<MainMenuMessage_SaveFileAs*>(message))
            saved.add(save->m_FullPath);
    }
    // Paths are kept in the order of arrival, so a test can check the first and second request by
    // index.
    juce::StringArray opened, saved;
};

// The helpers put real files on disk, scan them into a popup's list and turn the rows into one
// string, so that a whole list with its order is checked in a single comparison.
class SystemFilePopupsTest : public shelltest::ShellTest
{
protected:
    // WriteDocument creates its folder itself, but the tests that write raw text files or scan an
    // empty library rely on this one.
    SystemFilePopupsTest() { Library().createDirectory(); }

    /** Writes a document of the system name as `fileName` into the folder, with partylines as its weight. */
    juce::File WriteDocument(const juce::File& folder, const juce::String& fileName, const juce::String& systemName,
                             int weight = 1)
    {
        SystemFile::Ptr document(new SystemFile());
        document->m_SystemName = systemName;
        // The number of channel assets makes the content differ: two documents with the same
        // system name but weights 1 and 2 are different configurations.
        for (int i = 0; i < weight; ++i)
            document->AddNewAsset(DT_Channel);
        juce::MemoryBlock json;
        document->SaveToJSONString(json, true);
        folder.createDirectory();
        const auto file = folder.getChildFile(fileName);
        // The last byte of the block stays out of the file, so the block must hold at least one
        // byte.
        EXPECT_TRUE(file.replaceWithData(json.getData(), json.getSize() - 1));
        juce::Thread::sleep(5); // each a later time stamp
        return file;
    }

    /** Scans and waits for the list's refresh. */
    void Scan(PopupSystemFile_SortableList& list)
    {
        list.StartBackgroundTask();
        // Both conditions count: the scan must have ended and no refresh may be waiting. The
        // assertion leaves just this helper when it fails; the calling test goes on with the list
        // as it is.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return ! list.IsScanning() && ! list.IsPending(); }));
        // A little more time for messages that are still queued when the condition becomes true.
        m_Loop.RunFor(30);
    }

    // Joins the rows in display order and marks remote copies with "@": a remote Arena before a
    // local Studio gives "Arena@|Studio".
    static juce::String Names(const PopupSystemFile_SortableList& list)
    {
        juce::StringArray names;
        for (auto* item : list.GetItems())
            names.add(item->m_Name + (item->m_Remote ? "@" : ""));
        return names.joinIntoString("|");
    }

    // Read as raw text, the sort column and the descending flag with a bar between them, so that
    // the stored form itself is tested: "0|1" is column 0, descending.
    juce::String StoredSort() { return m_Settings.getUserSettings()->getValue(TarvikSettings::Keys::FileDialogSort); }

    // The comparison is case-sensitive and the first match wins, so "Studio" does not find
    // "STUDIO". The result is -1 when no row has the name.
    int RowOf(const PopupSystemFile_SortableList& list, const juce::String& name)
    {
        const auto items = list.GetItems();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->m_Name == name)
                return i;
        return -1;
    }

    const juce::String m_Factory = SystemFile::factoryDefaultName;
};

TEST_F(SystemFilePopupsTest, AnEmptyLibraryStillOffersTheFactoryDefault)
{
    PopupSystemFileChooser chooser(nullptr);
    Scan(chooser.GetList());
    EXPECT_EQ(Names(chooser.GetList()), m_Factory);
    // By the end of the scan the default exists as a real file in the library, not just as a row.
    EXPECT_TRUE(Library().getChildFile(FactoryDefaultDocument::GetFileName()).existsAsFile());
}

TEST_F(SystemFilePopupsTest, TheFactoryDefaultLeadsEveryOrderAndEachClickStoresTheSortKeys)
{
    WriteDocument(Library(), "b.rlns", "Studio"); // listed under its file's name
    WriteDocument(Library(), "A10.rlns", "A10");
    WriteDocument(Library(), "a2.rlns", "a2");
    // The scan removes this file, so it must appear neither in the folder nor in the list.
    WriteDocument(Library(), "Hall auto-saved bf update.rlns", "Hall");
    // Starts from the unsorted state, which the first step below needs: a click on button 0 then
    // stores "0|0".
    TarvikSettings::SetFileDialogSortOrder(PopupSystemFile_SortableList::Column_None, false);

    PopupSystemFileChooser chooser(nullptr);
    auto& list = chooser.GetList();
    Scan(list);
    EXPECT_FALSE(Library().getChildFile("Hall auto-saved bf update.rlns").exists());
    EXPECT_EQ(Names(list), m_Factory + "|a2|A10|b") << "unsorted lists by name, digits by value";

    struct Step
    {
        int button;
        const char* stored;
        const char* order;
    };
    // The steps build on each other and cannot be reordered. Repeated clicks on button 0 go from
    // ascending to descending to unsorted ("0|0", "0|1", "-1|0"); a click on another button starts
    // there with ascending. The order expected for "1|0" is the one in which the files were
    // written: b, A10, a2.
    const Step steps[] = {
        { 0, "0|0", "|a2|A10|b" }, { 0, "0|1", "|b|A10|a2" }, { 0, "-1|0", "|a2|A10|b" },
        { 1, "1|0", "|b|A10|a2" }, { 1, "1|1", "|a2|A10|b" }, { 2, "2|0", "|a2|A10|b" },
    };
    for (const auto& step : steps)
    {
        // The handler is called directly and the names are compared without running the message
        // loop, so the click has to store the keys and reorder the rows before it returns.
        list.buttonClicked(&list.GetSortButton(step.button));
        EXPECT_EQ(StoredSort(), step.stored);
        EXPECT_EQ(Names(list), m_Factory + step.order) << "after the click that stores " << step.stored;
    }

    // A new list starts in the stored order.
    PopupSystemFileChooser again(nullptr);
    // No scan is needed here: the list takes the column and the direction from the settings when
    // it is created.
    EXPECT_EQ(again.GetList().GetSortColumn(), 2);
    EXPECT_FALSE(again.GetList().IsSortDescending());
}

TEST_F(SystemFilePopupsTest, RemoteCopiesAreListedUnlessTheLibraryHasTheSameConfiguration)
{
    const auto cache = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    WriteDocument(Library(), "Studio.rlns", "Studio", 1);
    WriteDocument(cache, "1a2b.rlns", "Studio", 1); // the same configuration: hidden
    // It differs from the library's Studio in its content as well as in the case of its name, so
    // it stays in the list.
    WriteDocument(cache, "3c4d.rlns", "STUDIO", 2); // another one of that name
    WriteDocument(cache, "5e6f.rlns", "Arena", 1);

    PopupSystemFileChooser chooser(nullptr);
    TarvikSettings::SetFileDialogSortOrder(0, false);
    // Created after the sort order is stored, because a list picks up the order at its creation.
    PopupSystemFileChooser sorted(nullptr);
    Scan(sorted.GetList());
    // Remote copies appear under the system name inside the document, as their file names mean
    // nothing to a user: 5e6f.rlns is listed as Arena. Library files go by their file name.
    EXPECT_EQ(Names(sorted.GetList()), m_Factory + "|Arena@|Studio|STUDIO@");

    // The save-as popup shows the library alone.
    PopupSystemFileSaveAs saveAs(nullptr);
    Scan(saveAs.GetList());
    EXPECT_EQ(Names(saveAs.GetList()), m_Factory + "|Studio");
}

TEST_F(SystemFilePopupsTest, LoadActsOnThePickedDocumentAfterAReSort)
{
    WriteDocument(Library(), "Alpha.rlns", "Alpha");
    const auto beta = WriteDocument(Library(), "Beta.rlns", "Beta");
    WriteDocument(Library(), "Gamma.rlns", "Gamma");
    TarvikSettings::SetFileDialogSortOrder(0, false);
    Requests requests;

    PopupSystemFileChooser chooser(nullptr);
    auto& list = chooser.GetList();
    Scan(list);
    // The factory default holds row 0, so in ascending order Alpha is row 1, Beta row 2 and Gamma
    // row 3.
    ASSERT_EQ(RowOf(list, "Beta"), 2);
    list.GetList().SetSelected(2);
    EXPECT_TRUE(chooser.IsFooterButtonEnabled(PopupSystemFileChooser::Button_Load));

    // The rows become default, Gamma, Beta, Alpha. The selection has to be carried over by
    // document, since an index alone would not say which one was picked.
    list.buttonClicked(&list.GetSortButton(0)); // descending: Beta moves to row 2 of 4 from the other end
    EXPECT_EQ(list.GetSelectedItem()->m_Name, "Beta");
    EXPECT_EQ(list.GetList().content.m_SelectedIndex, RowOf(list, "Beta")) << "the highlight follows the document";

    EXPECT_TRUE(chooser.IsFooterButtonEnabled(PopupSystemFileChooser::Button_Load));
    EXPECT_EQ(chooser.OnFooterButton(PopupSystemFileChooser::Button_Load), 1);
    // The request travels through the message queue and arrives once the loop runs.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return requests.opened.size() == 1; }));
    EXPECT_EQ(requests.opened[0], beta.getFullPathName());

    // A new scan lists new items: the pick is forgotten, and LOAD waits for the user's choice again.
    Scan(list);
    EXPECT_EQ(list.GetSelectedItem(), nullptr);
    EXPECT_EQ(list.GetList().content.m_SelectedIndex, -1);
    EXPECT_FALSE(chooser.IsFooterButtonEnabled(PopupSystemFileChooser::Button_Load));
    // The result is 1 here as well, so it does not tell whether a document was opened; the
    // recorded requests do.
    EXPECT_EQ(chooser.OnFooterButton(PopupSystemFileChooser::Button_Load), 1);
    // Gives an unwanted request the time to arrive before the count is checked.
    m_Loop.RunFor(50);
    EXPECT_EQ(requests.opened.size(), 1) << "LOAD without a pick opens nothing";
    list.GetList().SetSelected(RowOf(list, "Gamma"));
    EXPECT_TRUE(chooser.IsFooterButtonEnabled(PopupSystemFileChooser::Button_Load));
}

TEST_F(SystemFilePopupsTest, DamagedFilesAreListedMarkedAndOpeningOneExplainsWhy)
{
    const auto cache = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    WriteDocument(Library(), "Good.rlns", "Good");
    // The text breaks off inside a string, so the parser must fail on it.
    ASSERT_TRUE(Library().getChildFile("Broken.rlns").replaceWithText("{\"SystemName\": \"Bro"));
    ASSERT_TRUE(Library().getChildFile("Empty.rlns").replaceWithText(""));
    cache.createDirectory();
    // Valid JSON, but an array instead of an object. It holds no system name, so the row shows the
    // file's name, 7f.
    ASSERT_TRUE(cache.getChildFile("7f.rlns").replaceWithText("[]"));
    TarvikSettings::SetFileDialogSortOrder(0, false);
    Requests requests;

    struct Case
    {
        const char* name;
        bool chooser;
        const char* names;
    };
    // Both popups list damaged files; the save-as popup leaves out 7f because that file lies in
    // the remote cache.
    const Case cases[] = {
        { "open", true, "|7f@|Broken|Empty|Good" },
        { "save as", false, "|Broken|Empty|Good" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PopupSystemFileChooser chooser(nullptr);
        PopupSystemFileSaveAs saveAs(nullptr);
        auto& list = c.chooser ? chooser.GetList() : saveAs.GetList();
        Scan(list);
        EXPECT_EQ(Names(list), m_Factory + c.names);
        // Checks both directions: the damaged files carry the mark, and the good document and the
        // factory default do not.
        for (auto* item : list.GetItems())
            EXPECT_EQ(item->IsUnreadable(), item->m_Name != "Good" && item->m_Name != m_Factory) << item->m_Name;
        const auto broken = list.GetItems()[RowOf(list, "Broken")];
        EXPECT_TRUE(broken->m_LoadError.contains("not valid JSON")) << broken->m_LoadError;
    }

    // Opening a damaged one goes the usual way: the load that fails explains itself (the manager's box).
    PopupSystemFileChooser chooser(nullptr);
    auto& list = chooser.GetList();
    Scan(list);
    list.GetList().SetSelected(RowOf(list, "Broken"));
    // LOAD stays available for a damaged file, so the user can try it and learn the reason.
    EXPECT_TRUE(chooser.IsFooterButtonEnabled(PopupSystemFileChooser::Button_Load));
    chooser.OnFooterButton(PopupSystemFileChooser::Button_Load);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return requests.opened.size() == 1; }));
    EXPECT_EQ(requests.opened[0], Library().getChildFile("Broken.rlns").getFullPathName());
}

TEST_F(SystemFilePopupsTest, AnUnreadableLibraryIsReportedOnce)
{
    // A file where the library folder should be: nothing can be listed there.
    const auto library = Library().getSiblingFile("not-a-folder");
    ASSERT_TRUE(library.replaceWithText("x"));
    TarvikSettings::SetLibraryDirectory(library.getFullPathName());
    // Forgets problems reported earlier; otherwise the first round below could already be silent.
    FolderProblems::Reset();
    shelltest::Asker asker;
    QuestionAsker::SetInstance(&asker);
    // Every round creates a new popup, so the memory of what was already reported has to live
    // outside the popup.
    for (int i = 0; i < 3; ++i)
    {
        PopupSystemFileChooser chooser(nullptr);
        chooser.GetList().StartBackgroundTask();
        m_Loop.RunUntil([&] { return ! chooser.GetList().IsScanning(); });
        m_Loop.RunFor(50);
    }
    QuestionAsker::SetInstance(nullptr);
    ASSERT_EQ(asker.asked.size(), 1) << "said once, not at every showing";
    EXPECT_TRUE(asker.asked[0].startsWith("4|Folder problem|")) << asker.asked[0];
    EXPECT_TRUE(asker.asked[0].contains(FolderProblems::Texts::LibraryUnreadable));
    EXPECT_TRUE(asker.asked[0].contains(library.getFullPathName()));
}

TEST_F(SystemFilePopupsTest, ANameOutsidePrintableAsciiCannotBeChosen)
{
    // The bytes c3 a9 are one accented letter in UTF-8, which lies outside ASCII.
    WriteDocument(Library(), juce::CharPointer_UTF8("Caf\xc3\xa9.rlns"), "x");
    PopupSystemFileSaveAs saveAs(nullptr);
    auto& list = saveAs.GetList();
    Scan(list);
    const int row = RowOf(list, juce::CharPointer_UTF8("Caf\xc3\xa9"));
    ASSERT_GE(row, 0);
    EXPECT_FALSE(list.GetItems()[row]->m_PrintableName);
    // Text put in beforehand shows that picking the row clears the editor, rather than leaving an
    // older name that could be saved by mistake.
    saveAs.GetNameEditor().setText("before", false);
    list.GetList().SetSelected(row);
    EXPECT_FALSE(saveAs.IsFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save));
    EXPECT_TRUE(saveAs.GetNameEditor().getText().isEmpty());
}

TEST_F(SystemFilePopupsTest, TheSaveAsNameFilterAndTheReservedName)
{
    PopupSystemFileSaveAs saveAs(nullptr);
    auto& editor = saveAs.GetNameEditor();
    struct Input
    {
        juce::String text;
        bool accepted;
    };
    // Accepted means that the filter returns the text unchanged; for the others it is enough that
    // the result differs. In "tab\there" the compiler reads \t as a tab, so the text is "tab", a
    // tab character and "here".
    const Input inputs[] = {
        { "Main hall 2", true }, { "a/b", false },        { "a\\b", false },
        { "tab\there", false },  { "~!@#$%^&*()", true }, { juce::CharPointer_UTF8("caf\xc3\xa9"), false },
    };
    for (const auto& input : inputs)
        EXPECT_EQ(saveAs.filterNewText(editor, input.text) == input.text, input.accepted) << input.text;

    struct Name
    {
        const char* text;
        bool saveEnabled;
    };
    // The reserved name is compared as a whole and without regard to case: capitals do not get
    // round it, while a "2" added at the end makes it an ordinary name.
    const Name names[] = { { "", false },
                           { "abc", true },
                           { "FACTORY Default Configuration", false },
                           { "factory default configuration 2", true } };
    for (const auto& name : names)
    {
        // setText with false sends no change notice, so the next line calls the handler by hand.
        editor.setText(name.text, false);
        saveAs.textEditorTextChanged(editor);
        EXPECT_EQ(saveAs.IsFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save), name.saveEnabled) << name.text;
    }

    // Chosen from the list, the factory default fills the editor; saving under it is refused.
    Scan(saveAs.GetList());
    saveAs.GetList().GetList().SetSelected(0);
    EXPECT_EQ(editor.getText(), m_Factory);
    // Unlike the same name typed above, a name taken from the list leaves SAVE enabled; the
    // refusal comes when the button is pressed.
    EXPECT_TRUE(saveAs.IsFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save));
    shelltest::Asker asker;
    QuestionAsker::SetInstance(&asker);
    Requests requests;
    // A negative result means the save was refused; an accepted one returns 1.
    EXPECT_LT(saveAs.OnFooterButton(PopupSystemFileSaveAs::Button_Save), 0);
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(asker.asked[0], "2|Invalid file name|The name '" + m_Factory + "' is reserved");
    m_Loop.RunFor(50);
    EXPECT_TRUE(requests.saved.isEmpty());
}

TEST_F(SystemFilePopupsTest, SaveAsTargetsTheLibraryAndAsksBeforeReplacing)
{
    struct Case
    {
        const char* name;
        const char* file;
    };
    // A typed .rlns in whatever case is not doubled and ends up in lower case. Any other ending
    // belongs to the name, so "a.b" becomes "a.b.rlns".
    const Case cases[] = {
        { "abc", "abc.rlns" }, { "abc.rlns", "abc.rlns" }, { "abc.RLNS", "abc.rlns" }, { "a.b", "a.b.rlns" }
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupSystemFileSaveAs::GetTargetFile(Library(), c.name), Library().getChildFile(c.file)) << c.name;

    shelltest::Asker asker;
    QuestionAsker::SetInstance(&asker);
    Requests requests;
    PopupSystemFileSaveAs saveAs(nullptr);
    // No scan is requested after this file is written, so the question about replacing it must not
    // depend on the list showing Hall.
    const auto existing = WriteDocument(Library(), "Hall.rlns", "Hall");

    saveAs.GetNameEditor().setText("Hall", false);
    asker.answer = 1; // "No"
    EXPECT_LT(saveAs.OnFooterButton(PopupSystemFileSaveAs::Button_Save), 0);
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(asker.asked[0].startsWith("4|File already exists|The file name 'Hall.rlns' already exists."));
    // After "No" the name stays in the editor, ready to be changed.
    EXPECT_EQ(saveAs.GetNameEditor().getText(), "Hall");

    asker.answer = 0; // "Yes, overwrite"
    EXPECT_EQ(saveAs.OnFooterButton(PopupSystemFileSaveAs::Button_Save), 1);
    saveAs.GetNameEditor().setText("New one", false);
    EXPECT_EQ(saveAs.OnFooterButton(PopupSystemFileSaveAs::Button_Save), 1);
    EXPECT_EQ(asker.asked.size(), 2) << "a new name asks nothing";
    // Both requests are still queued at this point and arrive in the order of the saves, which the
    // indexes below rely on.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return requests.saved.size() == 2; }));
    EXPECT_EQ(requests.saved[0], existing.getFullPathName());
    EXPECT_EQ(requests.saved[1], Library().getChildFile("New one.rlns").getFullPathName());
}
TEST_F(SystemFilePopupsTest, SaveAsSaysWhileTypingWhenTheNameCannotBeAFileName)
{
    shelltest::Asker asker;
    QuestionAsker::SetInstance(&asker);
    Requests requests;
    PopupSystemFileSaveAs saveAs(nullptr);
    saveAs.setSize(700, 420);
    auto& editor = saveAs.GetNameEditor();
    auto& note = saveAs.GetNameProblemLabel();

    struct Case
    {
        juce::String typed;
        const char* problem; // a part of the note; null when the name can be saved
    };
    // The reserved names are Windows device names. They count in lower case ("conin$") and also
    // with an ending after them ("CONOUT$.old").
    const Case cases[] = {
        { "Studio B", nullptr },
        { "abc.RLNS", nullptr },
        { "Odd: *?<>|\"name", "cannot contain" },
        { "~x", "cannot begin" },
        { "~root", "cannot begin" },
        { "..", "cannot begin" },
        { ".hidden", "cannot begin" },
        { "Show.", "cannot end" },
        { "Show ", "cannot end" },
        { "CON", "reserved" },
        { "conin$", "reserved" },
        { "CONOUT$.old", "reserved" },
        { juce::String::repeatedString("x", 300), "too long" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed.substring(0, 40));
        // Typed as a user types: through the editor's filter, its change notice comes from the message loop.
        const auto saveEnabled = [&] { return saveAs.IsFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save); };
        // Brings the popup back to the neutral state of an empty name, with no note and SAVE
        // disabled. Without this, the wait below could be satisfied at once by what the previous
        // case left behind.
        editor.setText({}, false);
        saveAs.textEditorTextChanged(editor);
        ASSERT_TRUE(! note.isVisible() && ! saveEnabled());
        editor.insertTextAtCaret(c.typed);
        // The editor's filter lets all these texts through unchanged, even "*?<>|", so it is the
        // name check and not the filter that has to object.
        ASSERT_EQ(editor.getText(), c.typed);
        const bool problem = c.problem != nullptr;
        // Waits for the visible sign of either outcome: the note for a bad name, the enabled
        // button for a good one.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return problem ? note.isVisible() : saveEnabled(); }));
        EXPECT_EQ(saveAs.IsFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save), ! problem);
        if (! problem)
        {
            // The target lies directly in the library folder, so the typed name has not led to
            // another directory.
            EXPECT_EQ(PopupSystemFileSaveAs::GetTargetFile(Library(), c.typed).getParentDirectory(), Library());
            continue;
        }
        EXPECT_TRUE(note.text.contains(c.problem)) << note.text;
        // With its bottom one note height below the list's bottom, the note begins exactly where
        // the list ends.
        EXPECT_EQ(note.getBottom(), saveAs.GetList().getBottom() + note.getHeight()) << "the note sits over the name";
        // An empty File stands for a name that cannot be used.
        EXPECT_EQ(PopupSystemFileSaveAs::GetTargetFile(Library(), c.typed), juce::File());

        // Pressed all the same (a double click on a row), SAVE says why and requests nothing.
        asker.asked.clear();
        // The press checks the name again instead of relying on the disabled button, and gives the
        // same text as the note.
        EXPECT_LT(saveAs.OnFooterButton(PopupSystemFileSaveAs::Button_Save), 0);
        ASSERT_EQ(asker.asked.size(), 1);
        EXPECT_EQ(asker.asked[0], "2|Invalid file name|" + note.text);
        if (c.typed == "Odd: *?<>|\"name")
        {
            // As the user sees it: the popup in the popup layer over a window.
            juce::Component window;
            window.setSize(1000, 700);
            {
                // This inner scope ends the popup manager before the window it was given, while
                // saveAs lives on for the remaining cases.
                PopupManager popups(&window);
                PopupManager::ShowPopup(&saveAs);
                saveAs.SetFooterButtonEnabled(PopupSystemFileSaveAs::Button_Save, saveEnabled());
                juce::Image shot(juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
                juce::Graphics g(shot);
                // Paints into the image in memory, so the window never has to be on the screen.
                window.paintEntireComponent(g, false);
                const auto png = testsupport::ScreenshotFolder("files").getChildFile("saveas_name_problem.png");
                // A FileOutputStream appends to an existing file, so an older picture has to go
                // first.
                png.deleteFile();
                juce::FileOutputStream out(png);
                EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(shot, out));
                // Takes the popup out of the layer before the manager and the window are
                // destroyed.
                popups.GetView().Pop();
            }
            // Restores the size from the start of the test, so the layout check in the later cases
            // does not depend on the popup layer.
            saveAs.setSize(700, 420);
        }
    }
    m_Loop.RunFor(50);
    // Covers all cases at once: the good names were typed but not saved, and each press on a bad
    // one was refused.
    EXPECT_TRUE(requests.saved.isEmpty());
}
} // namespace
