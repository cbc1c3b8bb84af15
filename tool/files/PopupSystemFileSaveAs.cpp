/*
 * Lets the user type a name or take one from the library list, and turns it into a queued save-as
 * request. A pick fills the editor without a notification, so OnSortableListModelSelection sets
 * the Save button and the note itself, while typing reaches them through textEditorTextChanged and
 * _UpdateSaveButton. OnFooterButton tests the name again before it builds the target path, asks
 * about an existing file and only then posts the message. Nothing is written to disk here.
 */
#include "tool/files/PopupSystemFileSaveAs.h"

#include "foundation/KFileNames.h"
#include "foundation/MessageQueue.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "tool/files/PopupSystemFileChooser.h"
#include "tool/shell/MainMenuMessage_SaveFileAs.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupManager.h"

const char* const PopupSystemFileSaveAs::Texts::Title = "SAVE SYSTEM CONFIGURATION FILE";
const char* const PopupSystemFileSaveAs::Texts::Save = "SAVE";
const char* const PopupSystemFileSaveAs::Texts::NameLabel = "Name: ";
const char* const PopupSystemFileSaveAs::Texts::InvalidNameTitle = "Invalid file name";
const char* const PopupSystemFileSaveAs::Texts::InvalidNameText = "The name '%name%' is reserved";
const char* const PopupSystemFileSaveAs::Texts::ExistsTitle = "File already exists";
const char* const PopupSystemFileSaveAs::Texts::ExistsText =
    "The file name '%name%' already exists.\nDo you want to replace the existing file?";
const char* const PopupSystemFileSaveAs::Texts::Overwrite = "Yes, overwrite";
const char* const PopupSystemFileSaveAs::Texts::No = "No";

namespace
{
constexpr int kNameMargin = 10;
constexpr int kLabelWidth = 80;
constexpr int kLabelHeight = 35;
constexpr int kLabelBottom = 45;
constexpr int kEditorGap = 7;
constexpr int kEditorHeight = 24;
constexpr int kProblemHeight = 24;

/** The name without the document extension that a user may type. */
juce::String StemOfTypedName(const juce::String& name)
{
    // "Rig.RLNS" has 8 characters and loses the last 5, which leaves "Rig". "Rig.v2" has another
    // ending and stays whole.
    const juce::String extension(PopupSystemFile_SortableList::DocumentExtension);
    return name.endsWithIgnoreCase(extension) ? name.dropLastCharacters(extension.length()) : name;
}
} // namespace

PopupSystemFileSaveAs::PopupSystemFileSaveAs(juce::Component* mainComponent)
    : m_Reveal(PopupSystemFileChooser::RevealInFileBrowser), m_List(this, false),
      m_NameLabel(juce::translate(Texts::NameLabel))
{
    addAndMakeVisible(m_List);
    m_NameLabel.justification = juce::Justification::centredRight;
    addAndMakeVisible(m_NameLabel);
    if (auto* layout = KLayoutManager::GetDefault())
        m_NameEditor.setFont(layout->m_FontRegular);
    // The popup is its own filter, so the editor must not own it: false keeps the editor from
    // deleting it.
    m_NameEditor.setInputFilter(this, false);
    m_NameEditor.addListener(this);
    addAndMakeVisible(m_NameEditor);
    m_NameProblem.colourID = CPID_Error;
    m_NameProblem.justification = juce::Justification::centredLeft;
    // Added hidden; _ShowNameProblem makes it visible when there is something to say.
    addChildComponent(m_NameProblem);
}

PopupSystemFileSaveAs::~PopupSystemFileSaveAs()
{
    // The editor is a member and outlives this body, so it lets go of the popup as listener and
    // filter first.
    m_NameEditor.removeListener(this);
    m_NameEditor.setInputFilter(nullptr, false);
}

void PopupSystemFileSaveAs::SetName(const juce::String& name)
{
    // Without a notification textEditorTextChanged does not run: the note is refreshed by hand and
    // the Save button stays as it was.
    m_NameEditor.setText(name, false);
    _ShowNameProblem();
}

juce::String PopupSystemFileSaveAs::GetTitle()
{
    return juce::translate(Texts::Title);
}

void PopupSystemFileSaveAs::GetExpectedSize(int parentWidth, int parentHeight, int& width, int& height)
{
    width = juce::jmax(600, (int) (0.5 * parentWidth));
    height = juce::jmax(300, (int) (0.6 * parentHeight));
}

juce::String PopupSystemFileSaveAs::GetFooterButtonText(int index)
{
    const char* texts[] = { PopupSystemFileChooser::Texts::Cancel, Texts::Save, PopupSystemFileChooser::Texts::Reveal };
    return juce::isPositiveAndBelow(index, 3) ? juce::translate(texts[index]) : juce::String();
}

bool PopupSystemFileSaveAs::IsReservedName(const juce::String& name)
{
    return name.equalsIgnoreCase(SystemFile::factoryDefaultName);
}

juce::String PopupSystemFileSaveAs::GetNameProblem(const juce::String& name)
{
    // An empty name gives no problem text, so no note shows before the user has typed.
    // _UpdateSaveButton therefore tests for an empty name separately.
    return name.isEmpty() ? juce::String() : SystemFile::GetFileNameProblem(StemOfTypedName(name));
}

juce::File PopupSystemFileSaveAs::GetTargetFile(const juce::File& library, const juce::String& name)
{
    if (GetNameProblem(name).isNotEmpty())
        return {};
    // The extension is always put back in lower case, because the list's scan skips other
    // spellings: "Rig.RLNS" and "Rig" both become "Rig.rlns".
    return KFileNames::ChildOf(library, StemOfTypedName(name) + PopupSystemFile_SortableList::DocumentExtension);
}

int PopupSystemFileSaveAs::OnFooterButton(int index)
{
    switch (index)
    {
        case Button_Cancel: return 0;
        case Button_Reveal:
        {
            const auto item = m_List.GetSelectedItem();
            // This follows the picked row, not the typed name: typing does not change the list's
            // selection.
            if (m_Reveal)
                m_Reveal(item != nullptr ? item->m_File : TarvikSettings::GetLibraryFolder());
            return -1;
        }
        case Button_Save: break;
        default: return -1;
    }

    const juce::String name = m_NameEditor.getText();
    // A list pick enables Save without testing for the reserved name, so this test has to stand
    // here as well as in _UpdateSaveButton. Every refusal from here on returns -1, and 1 is
    // returned only once the request is queued.
    if (IsReservedName(name))
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(Texts::InvalidNameTitle),
                               juce::translate(Texts::InvalidNameText).replace("%name%", name));
        return -1;
    }
    if (const auto problem = GetNameProblem(name); problem.isNotEmpty())
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(Texts::InvalidNameTitle), problem);
        return -1;
    }
    const juce::File library = TarvikSettings::GetLibraryFolder();
    // Without a library folder there is no place to build a path in.
    if (library == juce::File())
        return -1;
    const juce::File target = GetTargetFile(library, name);
    if (target == juce::File())
        return -1;
    // The question names the target file, so a typed "Rig" is shown as "Rig.rlns". Only choice 0
    // goes on; any other answer leaves the existing file alone.
    if (target.existsAsFile())
    {
        const int choice =
            QuestionAsker::OkCancel(QuestionAsker::IconWarning, juce::translate(Texts::ExistsTitle),
                                    juce::translate(Texts::ExistsText).replace("%name%", target.getFileName()),
                                    juce::translate(Texts::Overwrite), juce::translate(Texts::No), -1);
        if (choice != 0)
            return -1;
    }
    MessageQueue::QueueMessage(new MainMenuMessage_SaveFileAs(target.getFullPathName()));
    return 1;
}

void PopupSystemFileSaveAs::OnShow()
{
    if (! isVisible())
        return;
    m_List.StartBackgroundTask();
    // Stays off until a name is typed or a row is picked.
    SetFooterButtonEnabled(Button_Save, false);
}

void PopupSystemFileSaveAs::OnSortableListModelSelection(bool usable, bool doubleClick)
{
    SetFooterButtonEnabled(Button_Save, usable);
    // The list also reports false when a scan has replaced the picked item, so the name taken from
    // that item is cleared along with the button.
    if (! usable)
    {
        m_NameEditor.setText({}, false);
        _ShowNameProblem();
        return;
    }
    if (const auto item = m_List.GetSelectedItem())
        m_NameEditor.setText(item->m_Name, false);
    // A row whose system name cannot be a file name (a copy kept under a name made legal) is said so, too.
    if (GetNameProblem(m_NameEditor.getText()).isNotEmpty())
    {
        // Takes back the enabling above and returns before the double click is handled, so a
        // double click cannot save under such a name.
        SetFooterButtonEnabled(Button_Save, false);
        _ShowNameProblem();
        return;
    }
    _ShowNameProblem();
    if (doubleClick && PopupManager::m_pInstance != nullptr
        && PopupManager::m_pInstance->GetView().GetFooterButtonCount() >= 2)
        PopupManager::m_pInstance->GetView().GetFooterButton(Button_Save)->triggerClick();
}

juce::String PopupSystemFileSaveAs::filterNewText(juce::TextEditor&, const juce::String& newInput)
{
    // One bad character rejects the whole insertion: pasting "a/b" adds nothing, not "ab". Text
    // put in with setText, as from a list pick, does not pass through here.
    for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 32 || *p > 126 || *p == '/' || *p == '\\')
            return {};
    return newInput;
}

void PopupSystemFileSaveAs::textEditorTextChanged(juce::TextEditor&)
{
    _UpdateSaveButton();
}

void PopupSystemFileSaveAs::_UpdateSaveButton()
{
    const auto text = m_NameEditor.getText();
    SetFooterButtonEnabled(Button_Save, text.isNotEmpty() && ! IsReservedName(text) && GetNameProblem(text).isEmpty());
    _ShowNameProblem();
}

void PopupSystemFileSaveAs::_ShowNameProblem()
{
    const auto problem = GetNameProblem(m_NameEditor.getText());
    // Comparing text and visibility avoids a new layout for each keystroke that leaves the note as
    // it is.
    if (problem == m_NameProblem.text && m_NameProblem.isVisible() == problem.isNotEmpty())
        return;
    m_NameProblem.text = problem;
    m_NameProblem.setVisible(problem.isNotEmpty());
    // The list's height depends on whether the note is visible, so the layout follows the two
    // changes above.
    resized();
    repaint();
}

void PopupSystemFileSaveAs::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // With W = 600 and H = 300 the label starts at y 255. The editor starts at x 97 and y 260 and
    // is 600 - 10 - 80 - 17 = 493 wide, so it ends at 590, a margin of 10 from the edge. The list
    // is 255 high, or 231 while the note takes its 24.
    m_NameLabel.setBounds(kNameMargin, H - kLabelBottom, kLabelWidth, kLabelHeight);
    const int editorX = m_NameLabel.getRight() + kEditorGap;
    m_NameEditor.setBounds(editorX, m_NameLabel.getY() + (kLabelHeight - kEditorHeight) / 2,
                           W - m_NameLabel.getX() - m_NameLabel.getWidth() - 17, kEditorHeight);
    // The note of a name that cannot be saved sits right above the name, where the user looks while typing.
    const int listBottom = m_NameProblem.isVisible() ? m_NameLabel.getY() - kProblemHeight : m_NameLabel.getY();
    m_NameProblem.setBounds(kNameMargin, listBottom, W - 2 * kNameMargin, kProblemHeight);
    // Needs the width just set by setBounds, so it comes after it.
    m_NameProblem._SetArrangement(m_NameProblem.getWidth());
    m_List.setBounds(0, 0, W, listBottom);
}

void PopupSystemFileSaveAs::paint(juce::Graphics& g)
{
    // Fills the row behind the name label and editor; child components are drawn after this and
    // lie on top.
    g.setColour(findColour(CPID_WidgetOptionContent_Bkg0));
    g.fillRect(0, m_NameLabel.getY(), getWidth(), m_NameLabel.getHeight());
}
