/*
 * Lists the document's items for the chosen entry and keeps an editor frame on the selected one.
 * Rows, counts and selection all read the document's list afresh through _GetEntryItems.
 * SetConfigEntry brings title, hint, selection and visibility in line, and runs again with the
 * same entry whenever a document arrives. A change of selection goes through
 * notifyListBoxSelectionChanged, which can refuse it on behalf of the shown editor. Both rely on
 * _UpdateEditorPosition to share the height between the rows and the frame.
 */
#include "tool/pages/system/PageSystemConfig_PanelList.h"

#include "foundation/QuestionAsker.h"
#include "tool/pages/PageBase.h"
#include "tool/pages/system/PageSystemConfig_PanelListItem.h"
#include "tool/pages/system/SystemConfigPageEntries.h"
#include "widgets/look/ColourPalette.h"

namespace
{
struct ListEntry
{
    int entry;
    const char* title;
    const char* hint;
};

// An entry needs a line here and a case in _GetEntryItems. Without the line it gets an empty title
// and hint; without the case its list counts as empty and the hint stays.
constexpr ListEntry kListEntries[] = {
    { SCPE_TalkToMany, "TALK TO MANY",
      "<h1 style='text-align:center;'>Please create <b>Talk To Many</b> in the System Assets page</h1>" },
    { SCPE_Control, "CONTROL",
      "<h1 style='text-align:center;'>Please create <b>Control</b> in the System Assets page</h1>" },
    { SCPE_ProgramInput, "PROGRAM INPUT",
      "<h1 style='text-align:center;'>Please create <b>Program Input</b> in the System Assets page</h1>" },
    { SCPE_NetworkAudioOutput, "NETWORK AUDIO OUTPUT",
      "<h1 style='text-align:center;'>Please create <b>Public Address</b> in the System Assets page</h1>" },
    { SCPE_WirelessApp, "WIRELESS USERS",
      "<h1 style='text-align:center;'>Please create a <b>Wireless User</b> using the [+] button</h1>" },
};
constexpr double kHintWidthShare = 0.6;

const ListEntry* FindEntry(int entry)
{
    for (const auto& e : kListEntries)
        if (e.entry == entry)
            return &e;
    return nullptr;
}

template <class List>
void AddAll(juce::Array<KDataListBaseItem*>& items, const List& list)
{
    for (auto* item : list)
        items.add(item);
}
} // namespace

const char* const PageSystemConfig_PanelList::AtLeastOneUserText =
    "- At least one user must be created in 'User & PW' mode";

PageSystemConfig_PanelList::PageSystemConfig_PanelList() : EnhWidget(juce::String(), 0)
{
    m_List.content.m_RowHeight = RowHeight;
    m_List.content.m_ItemWidth = ColumnWidth;
    m_List.content.m_RowOrder = true;
    m_List.setScrollBarsShown(true, false);
    addAndMakeVisible(m_Hint);
    // List and frame start hidden, with only the hint visible, until SetConfigEntry finds
    // something to show in them.
    addChildComponent(m_List);
    addChildComponent(m_EditorFrame);
}

PageSystemConfig_PanelList::~PageSystemConfig_PanelList() = default;

void PageSystemConfig_PanelList::_SetTitle(const juce::String& title)
{
    GetTitleBar().m_Title = title;
    GetTitleBar().repaint();
}

juce::Array<KDataListBaseItem*> PageSystemConfig_PanelList::_GetEntryItems() const
{
    // Plain pointers into the document's lists, which keep nothing alive: the array is meant for
    // use at once, and _GetAsset wraps the one it returns in a counted pointer.
    juce::Array<KDataListBaseItem*> items;
    if (m_SystemFile == nullptr)
        return items;
    switch (m_CurrentEntry)
    {
        case SCPE_TalkToMany: AddAll(items, m_SystemFile->m_TTMGroups); break;
        case SCPE_Control: AddAll(items, m_SystemFile->m_ControlOutputs); break;
        case SCPE_ProgramInput: AddAll(items, m_SystemFile->m_ProgramSources); break;
        case SCPE_NetworkAudioOutput: AddAll(items, m_SystemFile->m_PublicAddresses); break;
        case SCPE_WirelessApp: AddAll(items, m_SystemFile->m_KWLANConfig.m_Users); break;
        default: break;
    }
    return items;
}

KDataListBaseItem::Ptr PageSystemConfig_PanelList::_GetAsset(int row) const
{
    // juce::Array returns null for an index past its end, so an outdated row number is harmless. A
    // negative row means no selection and skips building the list.
    return row < 0 ? nullptr : _GetEntryItems()[row];
}

//==============================================================================
void PageSystemConfig_PanelList::SetConfigEntry(int entry)
{
    const int previous = m_CurrentEntry;
    m_CurrentEntry = entry;
    bool showList = false;
    bool showEditor = false;

    // The entry has been stored above, so it takes effect as soon as OnSystemConfigDataChange
    // brings a document.
    if (m_SystemFile == nullptr)
    {
        // Nothing to list.
    }
    else if (entry == SCPE_GlobalSettings)
    {
        _SetTitle(juce::translate("GLOBAL SETTINGS"));
        m_Hint.setVisible(false);
        showEditor = true;
    }
    else if (const auto* listEntry = FindEntry(entry))
    {
        _SetTitle(juce::translate(listEntry->title));
        m_Hint.SetDocument(juce::translate(listEntry->hint));
        m_Hint.setVisible(getListBoxItemCount() == 0);
        // Another entry starts without a selection, and without asking the editor of the old one.
        if (entry != previous && GetSelectedRow() >= 0)
        {
            m_List.content.m_SelectedIndex = -1;
            m_List.content.UpdateSize(m_List.getMaximumVisibleWidth(), m_List.getMaximumVisibleHeight());
        }
        m_List.content.UpdateSize(m_List.getMaximumVisibleWidth(), m_List.getMaximumVisibleHeight());
        // The selection is held within the rows left: row 4 of a list that shrank to 3 items
        // becomes 2, an empty list gives -1, and no selection stays -1.
        m_List.SetSelected(juce::jmin(GetSelectedRow(), getListBoxItemCount() - 1));
        // The selected row may now hold another item (the shown one was deleted elsewhere): the frame follows
        // the row, as there is nothing left to ask the old item's editor about.
        const auto selectedItem = _GetAsset(GetSelectedRow());
        // An unchanged item isn't set again, so a mere document change doesn't restart the frame
        // on the item it already has.
        if (selectedItem != m_EditorFrame.GetItem())
            m_EditorFrame.Set(selectedItem);
        // isVisible is the hint's own flag as set above, whatever the parents show, so rows and
        // hint exclude each other.
        showList = ! m_Hint.isVisible();
        showEditor = showList && GetSelectedRow() >= 0;
    }
    else
    {
        // Reached for a value missing from the table, such as the initial -1.
        _SetTitle({});
        m_Hint.SetDocument({});
        m_Hint.setVisible(true);
    }

    m_List.setVisible(showList);
    m_EditorFrame.setVisible(showEditor);
    // Has to follow the visibility changes, as the layout depends on whether the list is visible.
    _UpdateEditorPosition();
}

void PageSystemConfig_PanelList::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    if (m_SystemFile != nullptr)
    {
        // The frame gets the document first, because SetConfigEntry may then hand it an item of
        // that document.
        m_EditorFrame.OnSystemConfigDataChange(m_SystemFile);
        SetConfigEntry(m_CurrentEntry);
        return;
    }
    _SetTitle({});
    m_Hint.setVisible(true);
    m_List.setVisible(false);
    // m_SystemFile is already null here, so if this reaches notifyListBoxSelectionChanged, no
    // editor is asked and the change can't be refused.
    m_List.SetSelected(-1);
}

void PageSystemConfig_PanelList::SelectItem(const juce::String& internalName)
{
    const auto items = _GetEntryItems();
    for (int row = 0; row < items.size(); ++row)
        if (items[row]->GetInternalName() == internalName)
        {
            m_List.SetSelected(row);
            return;
        }
    // A name that isn't found clears the selection instead of leaving the old row selected.
    m_List.SetSelected(-1);
}

void PageSystemConfig_PanelList::DeleteItem(KDataListBaseItem::Ptr item, bool skipConfirmation)
{
    if (m_SystemFile != nullptr)
    {
        // Held locally, since m_SystemFile may be replaced by OnSystemConfigDataChange before the
        // deletion returns.
        const SystemFile::Ptr system = m_SystemFile;
        system->DeleteDataListItem(item, skipConfirmation);
    }
    // With the frame emptied first, a later deselection finds no item on either side, and
    // notifyListBoxSelectionChanged accepts it without asking the editor of the deleted item.
    m_EditorFrame.Set(nullptr);
    // Selecting lays the rows out again, which may delete the row whose button got here: not inside its click.
    juce::MessageManager::callAsync([list = juce::Component::SafePointer<PageSystemConfig_PanelList>(this)] {
        // The pointer is null if the list was destroyed before the message was delivered.
        if (list != nullptr)
            list->SelectItem({});
    });
}

bool PageSystemConfig_PanelList::CanBeDeactivated(juce::String& reason)
{
    // Without a document, or while another instance holds it, nothing here can be edited: nothing may keep
    // the user from leaving either.
    if (m_SystemFile == nullptr || m_SystemFile->m_ControlledElsewhere)
        return true;
    // Strict user management needs at least one user, but this is checked only while the wireless
    // entry is the current one. It comes before the editor's own check, as without users there is
    // no row to edit.
    if (m_CurrentEntry == SCPE_WirelessApp
        && m_SystemFile->m_KWLANConfig.m_UserManagementType == KKWLANConfig::UserManagementStrict
        && m_SystemFile->m_KWLANConfig.m_Users.GetCount() == 0)
    {
        reason = juce::translate(AtLeastOneUserText);
        return false;
    }
    // A hidden frame isn't asked, as the user couldn't correct anything in it.
    if (m_EditorFrame.isVisible())
        if (auto* editor = m_EditorFrame.GetCurrentEditor())
            return editor->CanBeDeactivated(reason);
    return true;
}

//==============================================================================
int PageSystemConfig_PanelList::getListBoxItemCount()
{
    return _GetEntryItems().size();
}

void PageSystemConfig_PanelList::paintListBoxItem(int, juce::Graphics& g, int, int, int column, int row, bool selected)
{
    const int colour = selected                  ? CPID_SelectedWidgetOptionContent_Bkg
                       : (row + column) % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                                 : CPID_WidgetOptionContent_Bkg1;
    g.fillAll(findColour(colour));
}

juce::Component* PageSystemConfig_PanelList::refreshListBoxItemComponent(int index, bool selected,
                                                                         juce::Component* existing, int&)
{
    auto* row = dynamic_cast<PageSystemConfig_PanelListItem*>(existing);
    if (row == nullptr)
        row = new PageSystemConfig_PanelListItem();
    row->Refresh(_GetAsset(index), m_SystemFile.get(), selected);
    return row;
}

bool PageSystemConfig_PanelList::notifyListBoxSelectionChanged(int index, bool)
{
    const auto item = _GetAsset(index);
    // Selecting the item already shown is accepted without a question, so its editor isn't set up
    // again.
    if (item == m_EditorFrame.GetItem())
        return true;

    // The same exemptions as in CanBeDeactivated: without a document, or while it is controlled
    // elsewhere, the editor can't hold the user back.
    if (GetSelectedRow() >= 0 && m_SystemFile != nullptr && ! m_SystemFile->m_ControlledElsewhere)
        if (auto* editor = m_EditorFrame.GetCurrentEditor())
        {
            juce::String reason;
            if (! editor->CanBeDeactivated(reason))
            {
                // An editor may refuse without giving a reason; the selection then stays where it
                // is and no message appears.
                if (reason.isNotEmpty())
                    QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(PageBase::InvalidActionTitle),
                                           juce::translate(PageBase::InvalidActionText) + reason,
                                           juce::translate("OK"));
                return false;
            }
        }

    // The item goes in before the layout, which takes the frame's height from the editor now
    // current.
    m_EditorFrame.Set(item);
    m_EditorFrame.setVisible(item != nullptr);
    _UpdateEditorPosition();
    return true;
}

//==============================================================================
void PageSystemConfig_PanelList::OnResized(juce::Rectangle<int> contentArea)
{
    // The hint is centred: an area 1000 wide gives a hint of 600, starting 200 from the left edge.
    const int hintWidth = (int) (contentArea.getWidth() * kHintWidthShare);
    m_Hint.setBounds(contentArea.getX() + (contentArea.getWidth() - hintWidth) / 2, contentArea.getY(), hintWidth,
                     contentArea.getHeight());
    // Kept because a new selection or entry also calls for a new layout, without any resize to
    // supply the area.
    m_Area = contentArea;
    _UpdateEditorPosition();
}

int PageSystemConfig_PanelList::_GetContentHeight(int width)
{
    // Rounded up to whole rows: width 1000 gives 3 columns, so 4 items need (4 + 2) / 3 = 2 rows,
    // 140 high. At least one column is assumed, which also rules out a division by zero.
    const int columns = juce::jmax(1, width / ColumnWidth);
    return (getListBoxItemCount() + columns - 1) / columns * RowHeight;
}

void PageSystemConfig_PanelList::_UpdateEditorPosition()
{
    if (! m_List.isVisible())
    {
        // A hidden list still gets the whole area, because SetConfigEntry lays out the rows from
        // the list's visible size before it shows the list.
        m_List.setBounds(m_Area);
        return;
    }
    const int listHeight = _GetContentHeight(m_Area.getWidth());
    int editorHeight = PageSystemConfig_PanelEditor::TitleHeight;
    if (auto* editor = m_EditorFrame.GetCurrentEditor())
        editorHeight += editor->GetExpectedHeight(m_Area.getWidth());

    const int h = m_Area.getHeight();
    // When both fit, each gets its full height and the rest of the area stays free below the
    // frame.
    if (listHeight + editorHeight < h)
    {
        m_List.setBounds(m_Area.getX(), m_Area.getY(), m_Area.getWidth(), listHeight);
        m_EditorFrame.setBounds(m_Area.getX(), m_List.getBottom(), m_Area.getWidth(), editorHeight);
        return;
    }
    // Otherwise the list gets what the editor leaves, but at least a quarter of the height and no
    // more than its rows need. With 600 to share and rows of 700, an editor of 300 leaves the list
    // 300; an editor of 550 leaves it 150 and has to make do with 450.
    const int cut = juce::jmin(listHeight, juce::jmax(h / 4, h - editorHeight));
    m_List.setBounds(m_Area.getX(), m_Area.getY(), m_Area.getWidth(), cut);
    m_EditorFrame.setBounds(m_Area.getX(), m_List.getBottom(), m_Area.getWidth(), h - cut);
}
