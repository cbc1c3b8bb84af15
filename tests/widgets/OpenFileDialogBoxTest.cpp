#include "tests/support/HostileNames.h"
#include "tests/support/TempFolder.h"
#include "tests/widgets/PopupTestSupport.h"
#include "widgets/markup/HTMLEditor_DOMItem.h"
#include "widgets/popups/OpenFileDialogBox.h"

#include "tests/support/X11TestDisplay.h"

using popuptest::PopupTest;

namespace
{
// The prompts are windows of their own: the atoms they need exist before the first opens.
const auto* const s_Display = testsupport::X11TestDisplay();

struct DialogListener : OpenFileDialogBox::Listener
{
    void onOpenFileDialogBoxAction(const juce::File& file) override { actions.add(file); }
    void onOpenFileDialogBoxClosed() override { ++closes; }
    juce::Array<juce::File> actions;
    int closes = 0;
};

juce::Array<juce::AlertWindow*> AlertWindows()
{
    juce::Array<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            windows.add(window);
    return windows;
}

void CollectWords(const HTMLEditor_DOMItem& item, juce::StringArray& words)
{
    if (item.tag == HTMLEDITORTag_Text)
        words.add(item.displayText);
    for (auto* child : item.children)
        CollectWords(*child, words);
}

/** A folder with a firmware file, a text file and a sub-folder, and a dialog over it. */
class FileDialogTest : public PopupTest
{
protected:
    FileDialogTest()
    {
        m_Folder.WriteFile("fw.bcd", "firmware");
        m_Folder.WriteFile("notes.txt", "notes");
        m_Folder.WriteFile("sub/inner.bcd", "inner");
        m_Root = juce::File(m_Folder.Path().string());
        m_Dialog.m_listener = &m_Listener;
        m_Dialog.m_initialLocation = m_Root;
        m_Dialog.setName("OpenFileDialogBox");
    }

    ~FileDialogTest() override
    {
        for (auto* window : AlertWindows())
            window->exitModalState(0);
        m_Loop.RunFor(30);
    }

    void OpenMode()
    {
        m_Dialog.m_title = "Select a firmware";
        m_Dialog.m_openMode = true;
        m_Dialog.m_actionText = "OPEN";
        m_Dialog.m_filePattern = "*.bcd";
    }

    void SaveMode(bool confirmOverwrite)
    {
        m_Dialog.m_title = "Support Request";
        m_Dialog.m_openMode = false;
        m_Dialog.m_confirmOverwrite = confirmOverwrite;
        m_Dialog.m_actionText = "Proceed";
        m_Dialog.m_filePattern = "*.zip";
        m_Dialog.m_helpOverlayId = 9;
        m_Dialog.m_description = "Choose where to <b>store</b> the bundle.";
    }

    /** Types a name into the browser's file-name field. */
    void Name(const juce::String& name)
    {
        m_Dialog.GetContent()->m_Browser.setFileName(name);
        m_Loop.RunFor(10);
    }

    bool ActionEnabled() { return View().GetFooterButton(m_Dialog.GetActionButtonIndex())->isEnabled(); }

    testsupport::TempFolder m_Folder { "popup-filedialog" };
    juce::File m_Root;
    DialogListener m_Listener;
    OpenFileDialogBox m_Dialog;
};
} // namespace

TEST_F(FileDialogTest, OpenModeOpensAnExistingFileOnly)
{
    OpenMode();
    PopupManager::ShowPopup(&m_Dialog);
    EXPECT_EQ(m_Dialog.GetTitle(), "SELECT A FIRMWARE");
    ASSERT_EQ(View().GetFooterButtonCount(), 2);
    EXPECT_EQ(View().GetFooterButton(0)->getButtonText(), "OPEN");
    EXPECT_EQ(View().GetFooterButton(1)->getButtonText(), "Cancel");
    EXPECT_EQ(m_Dialog.GetFooterButtonText(2), "?");
    int w = 0, h = 0;
    m_Dialog.GetExpectedSize(901, 721, w, h);
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 360);
    ASSERT_NE(m_Dialog.GetContent(), nullptr);
    EXPECT_EQ(m_Dialog.GetContent()->m_Browser.getRoot(), m_Root);

    EXPECT_FALSE(ActionEnabled()); // the folder itself is no file
    Name("missing.bcd");
    EXPECT_FALSE(ActionEnabled());
    EXPECT_EQ(m_Dialog.OnFooterButton(0), -1); // declined: the page stays, the listener hears nothing
    EXPECT_TRUE(m_Listener.actions.isEmpty());

    Name("fw.bcd");
    EXPECT_TRUE(ActionEnabled());
    EXPECT_EQ(m_Dialog.GetSelectedFile(), m_Root.getChildFile("fw.bcd"));
    ClickFooter(0);
    ASSERT_EQ(m_Listener.actions.size(), 1);
    EXPECT_EQ(m_Listener.actions[0], m_Root.getChildFile("fw.bcd"));
    EXPECT_EQ(View().GetTopPage(), nullptr);

    // Every show starts a new browser at the initial location; a double click presses the action.
    PopupManager::ShowPopup(&m_Dialog);
    EXPECT_FALSE(ActionEnabled());
    Name("fw.bcd");
    m_Dialog.fileDoubleClicked(m_Root.getChildFile("fw.bcd"));
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Listener.actions.size() == 2; }, 5000));
    EXPECT_EQ(View().GetTopPage(), nullptr);
}

TEST_F(FileDialogTest, CancelClosesWithResultTwoInBothModes)
{
    for (bool open : { true, false })
    {
        if (open)
            OpenMode();
        else
            SaveMode(true);
        const int cancel = open ? 1 : 2;
        WhenModal([&] { View().GetFooterButton(cancel)->triggerClick(); });
        EXPECT_EQ(PopupManager::ShowModalPopup(&m_Dialog), 2);
    }
    EXPECT_EQ(m_Listener.closes, 2);
    EXPECT_TRUE(m_Listener.actions.isEmpty());
}

TEST_F(FileDialogTest, SaveModeNeedsAMatchingName)
{
    SaveMode(false);
    PopupManager::ShowPopup(&m_Dialog);
    ASSERT_EQ(View().GetFooterButtonCount(), 3);
    EXPECT_EQ(View().GetFooterButton(0)->getButtonText(), "New folder");
    EXPECT_EQ(View().GetFooterButton(1)->getButtonText(), "Proceed");
    EXPECT_EQ(View().GetFooterButton(2)->getButtonText(), "Cancel");
    EXPECT_EQ(m_Dialog.GetHelpOverlayID(), 9);
    EXPECT_TRUE(View().GetFooterButton(0)->isEnabled());

    Name("bundle.txt");
    EXPECT_FALSE(ActionEnabled());
    Name("bundle.zip");
    EXPECT_TRUE(ActionEnabled());

    // The description stands above the browser.
    auto* content = m_Dialog.GetContent();
    EXPECT_EQ(content->m_Description.getX(), 10);
    EXPECT_EQ(content->m_Browser.getY(), content->m_Description.getBottom());
    EXPECT_EQ(content->m_Browser.getBottom(), m_Dialog.getHeight());

    ClickFooter(1);
    ASSERT_EQ(m_Listener.actions.size(), 1);
    EXPECT_EQ(m_Listener.actions[0], m_Root.getChildFile("bundle.zip"));
}

TEST_F(FileDialogTest, SavingOverAFileAsksAndDeletesNothing)
{
    const juce::String name = "old <b>bundle.zip";
    const juce::File existing = m_Root.getChildFile(name);
    ASSERT_TRUE(existing.replaceWithText("previous bundle"));
    SaveMode(true);
    PopupManager::ShowPopup(&m_Dialog);
    Name(name);
    ASSERT_TRUE(ActionEnabled());

    juce::String title, shown;
    juce::StringArray buttons;
    auto answerWith = [&](int button) {
        WhenBoxOnTop([&, button](PopupInfo& box) {
            title = box.GetTitleLabel().text;
            buttons = box.GetButtonTexts();
            int w = 0, h = 0;
            box.GetBody().GetSizeForWidthAndAspectRatio(900, -1.0f, w, h);
            juce::StringArray words;
            CollectWords(*box.GetBody().document.root, words);
            shown = words.joinIntoString(" ");
            View().GetFooterButton(button)->triggerClick();
        });
    };

    answerWith(1); // "Cancel"
    ClickFooter(1);
    m_Loop.RunFor(50);
    EXPECT_EQ(title, "FILE ALREADY EXISTS");
    EXPECT_EQ(buttons, juce::StringArray({ "OVERWRITE", "CANCEL" }));
    // The file name as it is on the disk, not in the box's upper case.
    EXPECT_EQ(shown, "THERE'S ALREADY A FILE CALLED: old <b>bundle.zip ARE YOU SURE YOU WANT TO OVERWRITE IT?");
    EXPECT_EQ(View().GetTopPage(), &m_Dialog);
    EXPECT_TRUE(m_Listener.actions.isEmpty());
    EXPECT_EQ(existing.loadFileAsString(), "previous bundle");

    // The page came back on top with a new browser: the name is typed again.
    EXPECT_FALSE(ActionEnabled());
    Name(name);
    answerWith(0); // "Overwrite"
    ClickFooter(1);
    m_Loop.RunFor(50);
    ASSERT_EQ(m_Listener.actions.size(), 1);
    EXPECT_EQ(m_Listener.actions[0], existing);
    EXPECT_EQ(View().GetTopPage(), nullptr);
    // The file is still there for the writer to replace.
    EXPECT_EQ(existing.loadFileAsString(), "previous bundle");
}

TEST_F(FileDialogTest, WithoutConfirmationAnExistingFileIsHandedOnUntouched)
{
    const juce::File existing = m_Root.getChildFile("bundle.zip");
    ASSERT_TRUE(existing.replaceWithText("previous bundle"));
    SaveMode(false);
    PopupManager::ShowPopup(&m_Dialog);
    Name("bundle.zip");
    ClickFooter(1);
    ASSERT_EQ(m_Listener.actions.size(), 1);
    EXPECT_EQ(m_Listener.actions[0], existing);
    EXPECT_EQ(existing.loadFileAsString(), "previous bundle");
}

TEST_F(FileDialogTest, NewFolderIsCreatedInTheShownFolder)
{
    SaveMode(false);
    PopupManager::ShowPopup(&m_Dialog);

    auto prompt = [&](const juce::String& text, int result) {
        ClickFooter(0);
        EXPECT_EQ(View().GetTopPage(), &m_Dialog); // the page stays open
        auto windows = AlertWindows();
        ASSERT_EQ(windows.size(), 1);
        auto* window = windows[0];
        EXPECT_EQ(window->getName(), "New Folder");
        ASSERT_NE(window->getTextEditor("Folder Name"), nullptr);
        window->getTextEditor("Folder Name")->setText(text);
        window->exitModalState(result);
        m_Loop.RunFor(50);
    };

    prompt("Reports", 1);
    EXPECT_TRUE(m_Root.getChildFile("Reports").isDirectory());
    EXPECT_TRUE(AlertWindows().isEmpty());

    prompt("Ignored", 0); // "Cancel"
    EXPECT_FALSE(m_Root.getChildFile("Ignored").exists());

    const int before = m_Root.getNumberOfChildFiles(juce::File::findFilesAndDirectories);
    prompt("???", 1); // nothing legal is left of it
    EXPECT_EQ(m_Root.getNumberOfChildFiles(juce::File::findFilesAndDirectories), before);
    EXPECT_TRUE(AlertWindows().isEmpty());

    // Hostile names make a folder right inside the shown one, or none (and say so); never one elsewhere.
    // Relative leftovers would land in the working folder: an empty one of its own here.
    testsupport::TempFolder outsideFolder("new-folder-cwd");
    const juce::File outside(outsideFolder.Path().string());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    outside.setAsCurrentWorkingDirectory();
    for (const auto& hostile : testsupport::HostileNames())
    {
        SCOPED_TRACE(hostile.substring(0, 40));
        const auto before = m_Root.findChildFiles(juce::File::findFilesAndDirectories, false);
        prompt(hostile, 1);
        const bool warned = ! AlertWindows().isEmpty();
        for (auto* window : AlertWindows())
            window->exitModalState(0);
        m_Loop.RunFor(20);
        int made = 0;
        for (const auto& entry : m_Root.findChildFiles(juce::File::findFilesAndDirectories, false))
            if (! before.contains(entry))
            {
                ++made;
                EXPECT_TRUE(entry.isDirectory() && entry.getParentDirectory() == m_Root) << entry.getFullPathName();
                entry.deleteRecursively(); // so that a later name made the same is new again
            }
        EXPECT_TRUE(warned != (made == 1)) << "a new folder here, or the warning";
    }
    EXPECT_EQ(outside.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    workingFolder.setAsCurrentWorkingDirectory();

    // A file of that name is in the way: the failure is reported and the page stays.
    prompt("notes.txt", 1);
    auto windows = AlertWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->getName(), "New Folder");
    EXPECT_EQ(windows[0]->getTextEditor("Folder Name"), nullptr);
    EXPECT_EQ(View().GetTopPage(), &m_Dialog);
}

TEST_F(FileDialogTest, NewFolderDoesNothingWhenTheShownFolderIsGone)
{
    const juce::File shown = m_Root.getChildFile("sub");
    m_Dialog.m_initialLocation = shown;
    SaveMode(false);
    m_Dialog.m_initialLocation = shown;
    PopupManager::ShowPopup(&m_Dialog);
    EXPECT_TRUE(View().GetFooterButton(0)->isEnabled());

    ASSERT_TRUE(shown.deleteRecursively());
    // Pressed before the next selection report: nothing happens.
    EXPECT_EQ(m_Dialog.OnFooterButton(0), -1);
    m_Loop.RunFor(30);
    EXPECT_TRUE(AlertWindows().isEmpty());

    Name("bundle.zip");
    EXPECT_FALSE(View().GetFooterButton(0)->isEnabled());
}

TEST(FileDialogWithoutShow, ActionWithoutContentClosesWithoutTellingTheListener)
{
    OpenFileDialogBox dialog;
    DialogListener listener;
    dialog.m_listener = &listener;
    EXPECT_EQ(dialog.OnFooterButton(0), 1);
    EXPECT_TRUE(listener.actions.isEmpty());
    EXPECT_EQ(dialog.OnFooterButton(7), -1);
}
