/*
 * Runs a file browser page whose footer buttons follow the current selection. Each show builds a
 * new browser from the settings; browser events then go through selectionChanged, which stores the
 * selected file and enables or disables the buttons. A footer click or a double-click on a file
 * leads to _onAction, which checks the file, asks before overwriting if told to, and passes it to
 * the listener. In save mode a separate asynchronous prompt can create a folder inside the one
 * being shown.
 */
#include "widgets/popups/OpenFileDialogBox.h"

#include "foundation/KFileNames.h"
#include "foundation/QuestionAsker.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

namespace
{
// Both modes use these flags; that an opened file must exist is checked in selectionChanged and
// _onAction. A typed name survives a change of folder, so the selected file can change with the
// root alone.
constexpr int kBrowserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::doNotClearFileNameOnRootChange;
constexpr int kDescriptionInset = 10;
const char* const kFolderFieldName = "Folder Name";

/** Answers of the overwrite question: the first button overwrites. */
constexpr int kOverwriteAnswer = 0;
} // namespace

//==============================================================================
OpenFileDialogBox::ContentComponent::ContentComponent(const juce::String& filePattern,
                                                      const juce::File& initialLocation,
                                                      const juce::String& description)
    : m_Filter(filePattern, {}, {}), m_Browser(kBrowserFlags, initialLocation, &m_Filter, nullptr),
      m_Description(nullptr, false, nullptr)
{
    // The container lets clicks through, while its children still receive theirs.
    setInterceptsMouseClicks(false, true);
    m_Description.SetDocument(description);
    addAndMakeVisible(m_Description);
    addAndMakeVisible(m_Browser);
}

// Members are destroyed in reverse order of declaration, so the browser goes before the filter it
// points to. Keep m_Filter declared ahead of m_Browser.
OpenFileDialogBox::ContentComponent::~ContentComponent() = default;

void OpenFileDialogBox::ContentComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int viewerWidth = 0;
    int viewerHeight = 0;
    m_Description.GetSizeForWidthAndAspectRatio(w - 2 * kDescriptionInset, -1.0f, viewerWidth, viewerHeight);
    // The inset is added to the height as well, leaving a gap under the text: a 40 pixel document
    // ends at 10 + 40 + 10 = 60, where the browser starts.
    m_Description.setBounds(kDescriptionInset, kDescriptionInset, viewerWidth, viewerHeight + kDescriptionInset);
    const int top = m_Description.getBottom();
    m_Browser.setBounds(0, top, w, h - top);
}

//==============================================================================
OpenFileDialogBox::OpenFileDialogBox() = default;

OpenFileDialogBox::~OpenFileDialogBox()
{
    if (m_content != nullptr)
        m_content->m_Browser.removeListener(this);
}

void OpenFileDialogBox::resized()
{
    if (m_content != nullptr)
        m_content->setBounds(getLocalBounds());
}

void OpenFileDialogBox::GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height)
{
    width = maxWidth / 2;
    height = maxHeight / 2;
}

// The indices here must agree with GetFooterButtonCount, GetActionButtonIndex, selectionChanged
// and OnFooterButton: open mode has action 0 and cancel 1, save mode has new folder 0, action 1
// and cancel 2.
juce::String OpenFileDialogBox::GetFooterButtonText(int index)
{
    if (m_openMode)
    {
        switch (index)
        {
            case 0: return m_actionText;
            case 1: return juce::translate("Cancel");
            default: return "?";
        }
    }
    switch (index)
    {
        case 0: return juce::translate("New folder");
        case 1: return m_actionText;
        case 2: return juce::translate("Cancel");
        default: return "?";
    }
}

void OpenFileDialogBox::OnShow()
{
    if (m_content != nullptr)
    {
        // Detach the old content before it is replaced below; the page can be shown many times.
        m_content->m_Browser.removeListener(this);
        if (m_content->getParentComponent() == this)
            removeChildComponent(m_content.get());
    }

    m_content = std::make_unique<ContentComponent>(m_filePattern, m_initialLocation, m_description);
    addAndMakeVisible(*m_content);
    m_content->setBounds(getLocalBounds());
    m_content->m_Browser.setFilenameBoxLabel(juce::translate("File: "));
    m_content->m_Browser.addListener(this);
    // No browser event has arrived yet, so the selection and the button states are set from the
    // new browser here.
    selectionChanged();
}

void OpenFileDialogBox::selectionChanged()
{
    if (m_content == nullptr)
        return;
    auto& browser = m_content->m_Browser;
    m_selectedFile = browser.getSelectedFile(0);
    if (m_openMode)
    {
        // Opening needs an existing file; a folder does not count.
        SetFooterButtonEnabled(0, m_selectedFile.getFullPathName().isNotEmpty() && m_selectedFile.existsAsFile());
    }
    else
    {
        // Saving needs only a name that fits the pattern, whether or not the file exists: with
        // "*.wav", "a.wav" enables the button and "a.txt" disables it.
        SetFooterButtonEnabled(1, m_content->m_Filter.isFileSuitable(m_selectedFile));
        SetFooterButtonEnabled(0, browser.getRoot().isDirectory());
    }
}

void OpenFileDialogBox::fileClicked(const juce::File&, const juce::MouseEvent&)
{
    selectionChanged();
}

void OpenFileDialogBox::browserRootChanged(const juce::File&)
{
    selectionChanged();
}

void OpenFileDialogBox::fileDoubleClicked(const juce::File&)
{
    // Bring the button states up to date first, then go through the footer button, so that a
    // double-click takes the same route as a click on it.
    selectionChanged();
    auto* manager = PopupManager::m_pInstance;
    if (manager == nullptr)
        return;
    auto& view = manager->GetView();
    const int action = GetActionButtonIndex();
    if (view.GetTopPage() != nullptr && view.GetFooterButtonCount() >= action + 1)
        view.GetFooterButton(action)->triggerClick();
}

// Cancel closes the page with 2 and an accepted file closes it with 1; -1 keeps it open.
int OpenFileDialogBox::OnFooterButton(int index)
{
    const int cancelIndex = m_openMode ? 1 : 2;
    if (index == cancelIndex)
    {
        if (m_listener != nullptr)
            m_listener->onOpenFileDialogBoxClosed();
        return 2;
    }
    if (index == GetActionButtonIndex())
        return _onAction();
    if (! m_openMode && index == 0)
    {
        _StartNewFolderPrompt();
        return -1;
    }
    return -1;
}

int OpenFileDialogBox::_onAction()
{
    if (m_content == nullptr)
        return 1;

    // A copy, because the modal question below lets events run, and a show or selection event
    // would overwrite m_selectedFile.
    const juce::File file = m_selectedFile;
    if (file.getFullPathName().isEmpty())
    {
        if (m_openMode)
            return -1;
    }
    else if (m_openMode)
    {
        // Checked again because the file may have gone since it was selected.
        if (! file.exists())
            return -1;
    }
    else if (file.exists() && m_confirmOverwrite)
    {
        // The name is put in after translation, so a translated sentence can place it anywhere.
        // AsWritten is there because PopupInfo upper-cases unmarked text.
        const juce::String text = juce::translate("There's already a file called: FLNM")
                                      .replace("FLNM", QuestionAsker::AsWritten(file.getFileName()))
                                  + "\n\n" + juce::translate("Are you sure you want to overwrite it?");
        // The -1 is returned when no box can be created, so a question that was never asked does
        // not count as consent.
        const int answer =
            PopupInfo::showOkCancelBox(PopupInfoIcon_Warning, juce::translate("File already exists"), text,
                                       juce::translate("Overwrite"), juce::translate("Cancel"), -1);
        // Only an explicit "Overwrite" goes on; the file stays until the writer has its replacement ready.
        if (answer != kOverwriteAnswer)
            return -1;
    }

    if (m_listener != nullptr)
        m_listener->onOpenFileDialogBoxAction(file);
    return 1;
}

void OpenFileDialogBox::_StartNewFolderPrompt()
{
    if (m_content == nullptr)
        return;
    const juce::File folder = m_content->m_Browser.getRoot();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    // The window belongs to juce once it is modal: the last argument of enterModalState has it
    // deleted when dismissed.
    auto* window =
        new juce::AlertWindow(juce::translate("New Folder"), juce::translate("Please enter the name for the folder"),
                              juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor(kFolderFieldName, {}, {}, false);
    window->addButton(juce::translate("Create Folder"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton(juce::translate("Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // This returns at once and the answer arrives later, when the page may already be deleted;
    // hence the safe pointers.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [page = juce::Component::SafePointer<OpenFileDialogBox>(this),
                                 safeWindow = juce::Component::SafePointer<juce::AlertWindow>(window)](int result) {
                                    createNewFolderCallback(result, page.getComponent(), safeWindow);
                                }),
                            true);
}

void OpenFileDialogBox::createNewFolderCallback(int result, OpenFileDialogBox* page,
                                                juce::Component::SafePointer<juce::AlertWindow> window)
{
    if (result == 0 || window == nullptr || page == nullptr)
        return;

    // Only hidden here; juce deletes the window after its callbacks, so the text field can still
    // be read.
    window->setVisible(false);
    juce::String name;
    if (auto* field = window->getTextEditor(kFolderFieldName))
        name = field->getText();

    if (page->m_content == nullptr)
        return;
    // Characters that file names cannot hold are dropped, so "Mix/1" becomes "Mix1". If nothing is
    // left, no folder is made and no message appears.
    const juce::String legalName = juce::File::createLegalFileName(name);
    if (legalName.isEmpty())
        return;

    auto& browser = page->m_content->m_Browser;
    // Typed text: "~", ".." or an absolute path must not reach a folder other than the shown one.
    const auto folder = KFileNames::ChildOf(browser.getRoot(), legalName);
    // An empty File means the name gave no usable child folder. A folder that already exists
    // counts as success.
    if (folder == juce::File() || ! folder.createDirectory())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, juce::translate("New Folder"),
                                               juce::translate("Couldn't create the folder!"), juce::translate("OK"));
    browser.refresh();
}
