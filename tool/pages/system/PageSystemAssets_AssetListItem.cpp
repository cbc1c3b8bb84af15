/*
 * Lets a reusable list row show a document asset, rename it and ask for its deletion. Refresh
 * replaces the asset, the document, m_Invalid and m_RowSelected; painting, colouring and the event
 * handlers work from these, so it has to run again whenever the row is given something else to
 * show. A commit in the editor reaches OnChange, which cleans and checks the text before the asset
 * takes it as its name. Deletion is handed to the parent list. Both actions can run message loops
 * in which the row is refreshed or destroyed.
 */
#include "tool/pages/system/PageSystemAssets_AssetListItem.h"

#include "foundation/ItemIdentity.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/WorkingModeNow.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/pages/system/PageSystemAssets_AssetList.h"
#include "tool/pages/system/PageSystemAssets_AssetSelector.h"
#include "tool/pages/system/PageSystemLayout.h"
#include "widgets/look/ColourPalette.h"

namespace
{
/** The name as the user meant it: no surrounding white space, no empty lines at its end. */
juce::String CleanName(juce::String name)
{
    // Trimming one kind of character can uncover the other, so both trims repeat until a pass
    // changes nothing. "Foo | |" becomes "Foo | ", then "Foo ", then "Foo", which the next pass
    // returns. A name of only spaces and bars ends up empty. A pass can only shorten the name, so
    // the loop ends.
    for (;;)
    {
        const auto cleaned = name.trim().trimCharactersAtEnd("|");
        if (cleaned == name)
            return name;
        name = cleaned;
    }
}
} // namespace

const char* const PageSystemAssets_AssetListItem::InvalidTooltip = "Invalid Program Input type";
// The message texts from here on are the keys given to juce::translate where they are shown, so
// rewording one detaches it from its translations.
const char* const PageSystemAssets_AssetListItem::NameErrorTitle = "Name error";
const char* const PageSystemAssets_AssetListItem::EmptyNameText = "The name can't be empty";
const char* const PageSystemAssets_AssetListItem::ReservedNameText = "The name 'TTA' is reserved";
// %NAME% is replaced after translation, so a translated text must keep the marker for the name to
// appear.
const char* const PageSystemAssets_AssetListItem::ExistingNameText = "The name '%NAME%' already exists";

PageSystemAssets_AssetListItem::PageSystemAssets_AssetListItem()
    : m_DeleteButton(KLayoutManager::MT_None, IMG_TrashFilled, CPID_SelectedWidgetContent_Fg, CPID_Transparent,
                     CPID_SelectedWidgetContent_Fg, CPID_Transparent, 0)
{
    m_Icon.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Icon);
    addAndMakeVisible(m_Editor);
    HelpHandler::PreventTriggerFrom(&m_Editor);
    // Added hidden; mouseMove shows it once the pointer is over a row that has an asset.
    addChildComponent(m_DeleteButton);
    m_DeleteButton.addListener(this);
    // With true, events of nested children arrive here too; otherwise moving over the editor would
    // not bring up the delete button.
    addMouseListener(this, true);
}

PageSystemAssets_AssetListItem::~PageSystemAssets_AssetListItem()
{
    removeMouseListener(this);
    m_DeleteButton.removeListener(this);
}

void PageSystemAssets_AssetListItem::Refresh(KDataListBaseItem::Ptr asset, SystemFile::Ptr system, bool selected)
{
    m_Asset = std::move(asset);
    m_SystemFile = std::move(system);
    // A reused row still carries the flag and tooltip of its former asset, so both are cleared
    // before the new one is judged.
    m_Invalid = false;
    setTooltip({});

    bool editable = true;
    if (m_Asset != nullptr && m_SystemFile != nullptr)
    {
        if (const auto* kind = PageSystemAssets_Kind::Find(m_Asset->GetItemType()))
            m_Icon.SetImageID(kind->rowIconId, CPID_WidgetContent_Fg);
        // The cast gives null for other kinds, so only program inputs can become invalid: in
        // working modes up to WM_Test, those whose source type is not TypeKorvane.
        if (auto* input = dynamic_cast<KProgramSource*>(m_Asset.get());
            input != nullptr && WorkingModeNow() <= WM_Test
            && input->GetProgramSourceType() != KProgramSource::TypeKorvane)
        {
            m_Invalid = true;
            setTooltip(InvalidTooltip); // kept as it is, in every language
        }
        // The talk-to-all group keeps its name: its editor is disabled, but the row is not marked
        // invalid.
        if (auto* group = dynamic_cast<KTTMGroup*>(m_Asset.get()))
            editable = ! group->m_TalkToAll;
    }

    m_Editor.value = m_Asset != nullptr ? m_Asset->GetInternalName() : juce::String();
    m_Editor.Reset();
    m_Editor.setEnabled(! m_Invalid && editable);
    // The error colour wins over the selection colour, so an invalid row keeps it when selected.
    m_DeleteButton.SetColourIds(
        m_Invalid ? CPID_Error : (selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg), -1);
    // Must be set before OnSelectionChanged, which reads it and replaces the unselected colour the
    // icon was given above.
    m_RowSelected = selected;
    OnSelectionChanged();
}

void PageSystemAssets_AssetListItem::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int iconY = (h - PageSystemLayout::RowIconSize) / 2;
    m_Icon.setBounds(PageSystemLayout::RowIconX, iconY, PageSystemLayout::RowIconSize, PageSystemLayout::RowIconSize);

    // These are the limits offered to CalcSize, and the size is read back from the same variables.
    // A row of 295 by 70 offers 195 by 56. The result is centred, but never starts left of
    // RowEditorMinX, which keeps it clear of the icon in narrow rows.
    float editorWidth = (float) juce::jmax(0, w - 100);
    float editorHeight = (float) juce::jmax(0, h - 14);
    m_Editor.CalcSize(editorWidth, editorHeight);
    const int ew = (int) editorWidth;
    const int eh = (int) editorHeight;
    m_Editor.setBounds(juce::jmax(PageSystemLayout::RowEditorMinX, (w - ew) / 2), (h - eh) / 2, ew, eh);

    m_DeleteButton.setBounds(w - PageSystemLayout::RowDeleteFromRight, iconY, PageSystemLayout::RowIconSize,
                             PageSystemLayout::RowIconSize);
}

void PageSystemAssets_AssetListItem::paintOverChildren(juce::Graphics& g)
{
    SingleChildSelectorItem::paintOverChildren(g);
    if (! m_Invalid)
        return;
    // Drawn after the children, so that none of them can cover the outline.
    g.setColour(findColour(CPID_Error));
    g.drawRect(getLocalBounds(), 2);
}

void PageSystemAssets_AssetListItem::mouseMove(const juce::MouseEvent&)
{
    if (m_Asset != nullptr && ! m_DeleteButton.isVisible())
        m_DeleteButton.setVisible(true);
}

// The event may come from a child, with a position relative to that child, so the current mouse
// position relative to the row is tested instead.
void PageSystemAssets_AssetListItem::mouseExit(const juce::MouseEvent&)
{
    // Leaving a child for the row itself is no exit from the row.
    if (! getLocalBounds().contains(getMouseXYRelative()))
        m_DeleteButton.setVisible(false);
}

// Colours follow the state given to the last Refresh. The icon gets its own image id back, so only
// its colour changes.
void PageSystemAssets_AssetListItem::OnSelectionChanged()
{
    const int colourId = m_RowSelected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg;
    if (m_Icon.GetImageID() >= 0)
        m_Icon.SetImageID(m_Icon.GetImageID(), colourId);
    m_Editor.selected = m_RowSelected;
    m_Editor._UpdateColours();
    repaint();
}

//==============================================================================
void PageSystemAssets_AssetListItem::OnChange(EditionCallbackSource* source)
{
    if (source != &m_Editor || m_Asset == nullptr || m_SystemFile == nullptr)
        return;
    // The message boxes run a loop in which the list may refresh this row with another asset.
    const KDataListBaseItem::Ptr asset = m_Asset;
    const SystemFile::Ptr system = m_SystemFile;
    const juce::String name = CleanName(m_Editor.value);

    // Tested after cleaning, so a text such as " | " counts as empty too.
    if (name.isEmpty())
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(EmptyNameText));
        return;
    }
    // Reserved for groups only, in any case: "tta" is refused for a group but passes here for a
    // channel.
    if (asset->GetItemType() == DT_TTMGroup && name.equalsIgnoreCase("TTA"))
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(ReservedNameText));
        return;
    }
    // Comes before the search for existing names, so committing an unchanged name neither raises a
    // message nor touches the document.
    if (name == asset->GetInternalName())
        return;
    if (system->AssetNameExists(asset->GetItemType(), name))
    {
        juce::Component::SafePointer<PageSystemAssets_AssetListItem> self(this);
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(ExistingNameText).replace("%NAME%", ItemIdentity::GetDisplayName(name)));
        // The row may have been destroyed or given another asset during the message; the old name
        // goes back into the editor only if it still shows the asset that was being renamed.
        if (self != nullptr && m_Asset == asset)
        {
            m_Editor.value = asset->GetInternalName();
            m_Editor.Reset();
            m_Editor.AsyncGrabKeyboardFocus();
        }
        return;
    }
    asset->SetInternalName(system.get(), name);
}

void PageSystemAssets_AssetListItem::buttonClicked(KButtonBase* button)
{
    if (button != &m_DeleteButton || m_Asset == nullptr)
        return;
    const bool skipConfirmation = juce::ModifierKeys::getCurrentModifiers().isCtrlDown();
    // DeleteItem takes the pointer by value, so its copy keeps the asset alive even if the row and
    // m_Asset go away during the call.
    if (auto* list = findParentComponentOfClass<PageSystemAssets_AssetList>())
        list->DeleteItem(m_Asset, skipConfirmation); // this row may be gone when it returns
}
