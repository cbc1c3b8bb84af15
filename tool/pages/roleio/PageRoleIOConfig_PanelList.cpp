/*
 * Shows the roles, I/O settings or patches of one chosen entry as a grid of rows, with the editor
 * of the selected one below. SetRoleIOEntry looks the entry up in a table that drives title, hint
 * and item source, and the rows are read afresh from the document at each query. Selecting a row
 * asks the current editor for consent before the frame takes the new item, and
 * _UpdateEditorPosition shares the height between list and editor. Duplicating a role or patch is
 * left to the document, while I/O settings are copied here through an XML tree.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"

#include "foundation/QuestionAsker.h"
#include "tool/pages/PageBase.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelListItem.h"
#include "widgets/look/ColourPalette.h"

namespace
{
// Selects the document list an entry reads and the way its items are duplicated. The value also
// indexes kHints, so a new kind needs a hint at the same position and a case in both switches.
enum EntryKind
{
    Roles,
    FrontSettings,
    BackSettings,
    Patches
};

struct ListEntry
{
    int entry;
    const char* title;
    EntryKind kind;
    int deviceKind;
};

constexpr ListEntry kListEntries[] = {
    { DCPE_BeltpackRoles, "BELTPACK ROLES", Roles, DeviceType_Beltpack },
    { DCPE_WallmountRoles, "DESKTOP / WALLMOUNT ROLES", Roles, DeviceType_Wallmount },
    { DCPE_SpeakerStationRoles, "SPEAKERSTATION ROLES", Roles, DeviceType_SpeakerStation },
    { DCPE_WirelessRoles, "WIRELESS ROLES", Roles, DeviceType_KWLAN },
    { DCPE_BeltpackIOSettings, "BELTPACK I/O SETTINGS", FrontSettings, DeviceType_Beltpack },
    { DCPE_WallmountFrontIOSettings, "DESKTOP / WALLMOUNT FRONT I/O SETTINGS", FrontSettings, DeviceType_Wallmount },
    { DCPE_SpeakerStationFrontIOSettings, "SPEAKERSTATION FRONT I/O SETTINGS", FrontSettings,
      DeviceType_SpeakerStation },
    { DCPE_WirelessIOSettings, "WIRELESS I/O SETTINGS", FrontSettings, DeviceType_KWLAN },
    { DCPE_WallmountBackIOSettings, "DESKTOP / WALLMOUNT BACK I/O SETTINGS", BackSettings, DeviceType_Wallmount },
    { DCPE_SpeakerStationBackIOSettings, "SPEAKERSTATION BACK I/O SETTINGS", BackSettings, DeviceType_SpeakerStation },
    { DCPE_InterconnectPatches, "MORVEK CONNECT PATCH", Patches, 0 },
};

// Indexed by EntryKind.
const char* const kHints[] = {
    "<h1 style='text-align:center;'>Please create <b>Role</b> in the Device Roles list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Front I/O Setting</b> in the I/O Setting list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Back I/O Setting</b> in the I/O Setting list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Morvek Connect Patch</b> in the Morvek Connect Patch list</h1>",
};
const char* const kSelectionHint =
    "<h1 style='text-align:center;'>Please select entry from the <b>Device Roles or Device I/O Settings list</b></h1>";
constexpr const char* kPageTitleSuffix = " - ROLE & I/O SETTINGS";
constexpr double kHintWidthShare = 0.6;

// Linear search by id. An id without a row, such as DCPE_None, gives null, which callers treat as
// having no list to show.
const ListEntry* FindEntry(int entry)
{
    for (const auto& e : kListEntries)
        if (e.entry == entry)
            return &e;
    return nullptr;
}

// Appends borrowed pointers: they are valid only as long as something else, such as the document's
// list, keeps the items alive, so the array must not be stored. A null list adds nothing.
template <class List>
void AddAll(juce::Array<KDataListBaseItem*>& items, const List* list)
{
    if (list != nullptr)
        for (auto* item : *list)
            items.add(item);
}

// A missing container means the function is not called at all, so the object being filled keeps
// its constructed values.
template <class Function>
void ForEachChild(const juce::XmlElement& root, const char* container, const char* element, Function function)
{
    if (const auto* parent = root.getChildByName(container))
        for (const auto* child : parent->getChildWithTagNameIterator(element))
            function(*child);
}

template <class Part>
Part* PartAt(const juce::ReferenceCountedArray<Part>& parts, const juce::XmlElement& element)
{
    // A missing index attribute reads as 0 and so picks the first part. With four parts, index 3
    // is the last accepted; 4 or -1 gives null and the caller skips the element.
    const int index = element.getIntAttribute("index");
    return juce::isPositiveAndBelow(index, parts.size()) ? parts[index].get() : nullptr;
}

bool Flag(const juce::XmlElement& element, const char* name, bool whenMissing = false)
{
    return element.hasAttribute(name) ? element.getIntAttribute(name) != 0 : whenMissing;
}

juce::StringArray Names(const juce::XmlElement* parent, const char* element)
{
    juce::StringArray names;
    if (parent != nullptr)
        for (const auto* child : parent->getChildWithTagNameIterator(element))
            names.add(child->getStringAttribute("name"));
    return names;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> FrontToXml(const KIOSettingsFront& source)
{
    // The tree lives only in memory, as the carrier for a duplicate. Attribute names must match
    // those FrontFromXml reads letter for letter, including the capital in inputLimiter, since a
    // misspelt one would silently read as 0. Name and device type are written but not read back,
    // so the copy keeps its own.
    auto root = std::make_unique<juce::XmlElement>("iosetting");
    root->setAttribute("name", source.GetInternalName());
    root->setAttribute("devtype", source.GetDeviceType());
    auto* mics = root->createNewChildElement("mics");
    for (const auto* mic : source.m_Mics)
    {
        auto* element = mics->createNewChildElement("mic");
        element->setAttribute("type", mic->m_MicKind);
        element->setAttribute("electret", mic->m_Electret ? 1 : 0);
        element->setAttribute("bandpassfilter", mic->m_BandpassFilter ? 1 : 0);
        element->setAttribute("inputLimiter", mic->m_InputLimiter ? 1 : 0);
        element->setAttribute("gain", mic->m_Gain);
        element->setAttribute("voxthreshold", mic->m_VOXThreshold);
        element->setAttribute("voxreleasetime", mic->m_VOXReleaseTime);
        element->setAttribute("outputlimiter", mic->m_OutputLimit);
    }
    root->setAttribute("default", source.IsDefault() ? 1 : 0);
    auto* users = root->createNewChildElement("KWLANusers");
    for (const auto& user : source.m_KWLANUsers)
        users->createNewChildElement("KWLANuser")->setAttribute("name", user);
    return root;
}

void FrontFromXml(KIOSettingsFront& copy, const juce::XmlElement& root)
{
    // A type appears once per setting: the first microphone of the type takes the values.
    ForEachChild(root, "mics", "mic", [&copy](const juce::XmlElement& element) {
        if (auto* mic = copy.GetMic(element.getIntAttribute("type")))
        {
            mic->m_Electret = Flag(element, "electret");
            mic->m_BandpassFilter = Flag(element, "bandpassfilter");
            mic->m_InputLimiter = Flag(element, "inputLimiter");
            mic->m_Gain = element.getIntAttribute("gain");
            mic->m_VOXThreshold = element.getIntAttribute("voxthreshold");
            mic->m_VOXReleaseTime = element.getIntAttribute("voxreleasetime");
            mic->m_OutputLimit = element.getIntAttribute("outputlimiter");
        }
    });
    // Replaces the whole user list, so a tree without the container empties it, unlike the
    // microphones, which would then stay as constructed.
    copy.m_KWLANUsers = Names(root.getChildByName("KWLANusers"), "KWLANuser");
    copy.SetDefault(Flag(root, "default"));
}

void BackFromXml(KIOSettingsBack& copy, const juce::XmlElement& root)
{
    // Each block fills parts the copy already has and adds none; an element whose index lies
    // outside the copy's array is dropped. The same attribute finds the part and is written to its
    // m_Index.
    ForEachChild(root, "analoginputs", "analoginput", [&copy](const juce::XmlElement& element) {
        if (auto* input = PartAt(copy.m_AnalogInputs, element))
        {
            input->m_Index = element.getIntAttribute("index");
            input->m_BandpassFilter = Flag(element, "bandpassfilter");
            input->m_Gain = element.getIntAttribute("gain");
            input->m_VOXThreshold = element.getIntAttribute("voxthreshold");
            input->m_VOXReleaseTime = element.getIntAttribute("voxreleasetime");
            input->m_ProgramSource = element.getStringAttribute("programsource");
        }
    });
    ForEachChild(root, "analogoutputs", "analogoutput", [&copy](const juce::XmlElement& element) {
        auto* output = PartAt(copy.m_AnalogOutputs, element);
        if (output == nullptr)
            return;
        output->m_Index = element.getIntAttribute("index");
        output->m_Function = element.getIntAttribute("function");
        // The function decides which levels are read. This test is a range, so it depends on the
        // order of the values from FunctionExtSpeaker to FunctionMicTalk. PA and TTM outputs also
        // take faders, dim, channel and program source, and other functions keep the constructed
        // values.
        if (output->m_Function >= KAnalogOutput::FunctionExtSpeaker
            && output->m_Function <= KAnalogOutput::FunctionMicTalk)
        {
            output->m_MasterVolume = (float) element.getDoubleAttribute("mastervolume");
        }
        else if (output->m_Function == KAnalogOutput::FunctionPAOut || output->m_Function == KAnalogOutput::FunctionTTM)
        {
            // Whatever the function, a positive level is lowered by 64 further down, so 40 becomes
            // -24 and 64 becomes 0, while 0 and negative levels pass unchanged.
            output->m_MasterVolume = (float) element.getDoubleAttribute("mastervolume");
            output->m_OutputFader = (float) element.getDoubleAttribute("outputfader");
            output->m_ProgramFader = (float) element.getDoubleAttribute("programfader");
            output->m_IFBDim = (float) element.getDoubleAttribute("ifbdim");
            output->m_Channel = element.getStringAttribute("channelname");
            output->m_ProgramSource = element.getStringAttribute("programsource");
        }
        // Levels of the old 0-based scale.
        if (output->m_MasterVolume > 0.0f)
            output->m_MasterVolume -= 64.0f;
    });
    ForEachChild(root, "gpis", "gpi", [&copy](const juce::XmlElement& element) {
        if (auto* gpi = PartAt(copy.m_GPIs, element))
        {
            gpi->m_Index = element.getIntAttribute("index");
            gpi->m_Function = element.getIntAttribute("function");
            gpi->m_ActiveLow = Flag(element, "activelow");
            gpi->m_ButtonIndex = element.getIntAttribute("buttonindex");
            // A GPI has one channel, kept in the name attribute, whereas a GPO has a list of
            // channel child elements.
            gpi->m_Channel = element.getStringAttribute("name");
        }
    });
    ForEachChild(root, "gpos", "gpo", [&copy](const juce::XmlElement& element) {
        if (auto* gpo = PartAt(copy.m_GPOs, element))
        {
            gpo->m_Index = element.getIntAttribute("index");
            gpo->m_Function = element.getIntAttribute("function");
            gpo->m_ActiveLow = Flag(element, "activelow");
            gpo->m_Channels = Names(&element, "channel");
            gpo->m_ControlOutput = element.getStringAttribute("controlOutput");
        }
    });
    ForEachChild(root, "interfaces", "interface", [&copy](const juce::XmlElement& element) {
        if (auto* itf = PartAt(copy.m_Interfaces, element))
        {
            itf->m_Index = element.getIntAttribute("index");
            itf->m_GPIFunction = element.getIntAttribute("gpifunction");
            itf->m_GPIActiveLow = Flag(element, "gpiactivelow");
            itf->m_GPOFunction = element.getIntAttribute("gpofunction");
            // An absent attribute means active low here, the opposite of the other flags read from
            // the tree.
            itf->m_GPOActiveLow = Flag(element, "gpoactivelow", true);
            itf->m_BandpassFilter = Flag(element, "bandpassfilter");
            itf->m_SplitMode = Flag(element, "splitmode");
            itf->m_Gain = element.getIntAttribute("gain");
            itf->m_VOXThreshold = element.getIntAttribute("voxthreshold");
            itf->m_VOXReleaseTime = element.getIntAttribute("voxreleasetime");
            itf->m_MasterVolume = element.getIntAttribute("mastervolume");
            itf->m_OutputFader = element.getIntAttribute("outputfader");
            itf->m_ProgramFader = element.getIntAttribute("programfader");
            itf->m_IFBDim = element.getIntAttribute("ifbdim");
            itf->m_ProgramSource = element.getStringAttribute("programsource");
            itf->m_Partylines = Names(element.getChildByName("partylines"), "partyline");
        }
    });
    copy.SetDefault(Flag(root, "default"));
}
} // namespace

const char* const PageRoleIOConfig_PanelList::SelectDevicesHint =
    "<h1 style='text-align:center;'>Please select a device from the <b>SELECT DEVICES</b> page</h1>";

PageRoleIOConfig_PanelList::PageRoleIOConfig_PanelList() : Widget(juce::String(), 0)
{
    m_List.content.m_RowHeight = RowHeight;
    m_List.content.m_ItemWidth = ColumnWidth;
    m_List.content.m_RowOrder = true;
    m_List.setScrollBarsShown(true, false);
    // Only the hint starts visible; the list and the editor frame stay hidden until an entry or a
    // row is chosen.
    addAndMakeVisible(m_Hint);
    addChildComponent(m_List);
    addChildComponent(m_EditorFrame);
}

PageRoleIOConfig_PanelList::~PageRoleIOConfig_PanelList() = default;

bool PageRoleIOConfig_PanelList::SetSystemFile(SystemFile::Ptr system)
{
    // Compared before the move, which leaves the parameter empty. The result is true when the same
    // document was set again; the rows are not refreshed here.
    const bool same = system == m_SystemFile;
    m_SystemFile = std::move(system);
    return same;
}

void PageRoleIOConfig_PanelList::SetTitle(const juce::String& title)
{
    GetTitleBar().m_Title = title;
    GetTitleBar().repaint();
}

juce::Array<KDataListBaseItem*> PageRoleIOConfig_PanelList::_GetEntryItems() const
{
    // Built anew at each call, which includes every count and row lookup, so it follows document
    // changes without being told. No entry or no document gives an empty array.
    juce::Array<KDataListBaseItem*> items;
    const auto* entry = FindEntry(m_CurrentEntry);
    if (entry == nullptr || m_SystemFile == nullptr)
        return items;
    switch (entry->kind)
    {
        case Roles: AddAll(items, m_SystemFile->GetRoleList(entry->deviceKind)); break;
        case FrontSettings: AddAll(items, m_SystemFile->GetIOSettingsFrontList(entry->deviceKind)); break;
        case BackSettings: AddAll(items, m_SystemFile->GetIOSettingsBackList(entry->deviceKind)); break;
        case Patches: AddAll(items, &m_SystemFile->m_InterconnectPatches); break;
    }
    return items;
}

KDataListBaseItem::Ptr PageRoleIOConfig_PanelList::_GetAsset(int row, bool& onlyItem) const
{
    // This stays true when there is nothing to look up. A row past the end needs no check of its
    // own, as juce::Array returns a null pointer for an index out of range.
    onlyItem = true;
    if (m_SystemFile == nullptr || row < 0)
        return nullptr;
    const auto items = _GetEntryItems();
    onlyItem = items.size() == 1;
    return items[row];
}

//==============================================================================
void PageRoleIOConfig_PanelList::SetRoleIOEntry(int entry)
{
    const int previous = m_CurrentEntry;
    m_CurrentEntry = entry;
    const auto* listEntry = FindEntry(entry);

    if (listEntry != nullptr)
    {
        SetTitle(juce::translate(listEntry->title));
        m_Hint.SetDocument(juce::translate(kHints[listEntry->kind]));
        m_Hint.setVisible(getListBoxItemCount() == 0);
        // Another entry starts without a selection; the same one keeps its row.
        if (entry != previous && GetSelectedRow() >= 0)
        {
            SetSelectedRow(-1);
            m_List.repaint();
        }
        UpdateRows();
        // Holds the selection within the rows: row 5 in a list shrunk to three rows becomes 2, an
        // empty list gives -1, and no selection stays -1.
        m_List.SetSelected(juce::jmin(GetSelectedRow(), getListBoxItemCount() - 1));
    }
    else
    {
        if (entry == DCPE_None && m_SystemFile != nullptr)
            SetTitle(m_SystemFile->m_SystemName + juce::translate(kPageTitleSuffix));
        m_Hint.SetDocument(juce::translate(kSelectionHint));
        m_Hint.setVisible(true);
    }

    // Visibility is settled before the positions, because _UpdateEditorPosition gives the list the
    // whole area when the editor frame is hidden.
    m_List.setVisible(! m_Hint.isVisible());
    m_EditorFrame.setVisible(GetSelectedRow() >= 0);
    _UpdateEditorPosition();
}

void PageRoleIOConfig_PanelList::SetSelectedRow(int row)
{
    // Writes the index directly and does not itself tell the editor frame; AnnounceSelection does
    // that as a separate step.
    m_List.content.m_SelectedIndex = row;
    UpdateRows();
}

void PageRoleIOConfig_PanelList::UpdateRows()
{
    m_List.content.UpdateSize(m_List.getMaximumVisibleWidth(), m_List.getMaximumVisibleHeight());
}

void PageRoleIOConfig_PanelList::AnnounceSelection()
{
    notifyListBoxSelectionChanged(GetSelectedRow(), false);
}

void PageRoleIOConfig_PanelList::SelectItem(const juce::String& internalName)
{
    // An empty name skips the loop and, like an unknown one, ends with the selection cleared.
    // Otherwise the first row whose internal name matches is taken.
    const int count = getListBoxItemCount();
    for (int row = 0; row < count && internalName.isNotEmpty(); ++row)
    {
        bool onlyItem = false;
        const auto item = _GetAsset(row, onlyItem);
        if (item != nullptr && item->GetInternalName() == internalName)
        {
            m_List.SetSelected(row);
            return;
        }
    }
    m_List.SetSelected(-1);
}

//==============================================================================
int PageRoleIOConfig_PanelList::getListBoxItemCount()
{
    return _GetEntryItems().size();
}

void PageRoleIOConfig_PanelList::paintListBoxItem(int, juce::Graphics& g, int, int, int column, int row, bool selected)
{
    // Selection comes first; otherwise the cells alternate like a chessboard: row 0 column 0 is
    // even and takes Bkg0, row 0 column 1 takes Bkg1.
    const int colour = selected                  ? CPID_SelectedWidgetOptionContent_Bkg
                       : (row + column) % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                                 : CPID_WidgetOptionContent_Bkg1;
    g.fillAll(findColour(colour));
}

juce::Component* PageRoleIOConfig_PanelList::refreshListBoxItemComponent(int index, bool selected,
                                                                         juce::Component* existing, int&)
{
    // A component of the right type is reused and only refreshed; otherwise a new one is handed to
    // the caller, as no pointer to it is kept here.
    auto* row = dynamic_cast<PageRoleIOConfig_PanelListItem*>(existing);
    if (row == nullptr)
        row = new PageRoleIOConfig_PanelListItem();
    bool onlyItem = true;
    const auto item = _GetAsset(index, onlyItem);
    row->Refresh(item, m_SystemFile.get(), selected, onlyItem);
    return row;
}

bool PageRoleIOConfig_PanelList::notifyListBoxSelectionChanged(int index, bool)
{
    // The current editor can refuse to be left. False is then returned before the frame is
    // touched, and an empty reason refuses without a message.
    if (auto* editor = m_EditorFrame.GetCurrentEditor())
    {
        juce::String reason;
        if (! editor->CanBeDeactivated(reason))
        {
            if (reason.isNotEmpty())
                QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(PageBase::InvalidActionTitle),
                                       juce::translate(PageBase::InvalidActionText) + reason, "OK");
            return false;
        }
    }

    bool onlyItem = true;
    const auto item = _GetAsset(index, onlyItem);
    if (item != nullptr)
        m_EditorFrame.Set(item);
    m_EditorFrame.setVisible(item != nullptr);
    _UpdateEditorPosition();
    return true;
}

//==============================================================================
void PageRoleIOConfig_PanelList::OnResized(juce::Rectangle<int> contentArea)
{
    const int hintWidth = (int) (contentArea.getWidth() * kHintWidthShare);
    m_Hint.setBounds(contentArea.getX() + (contentArea.getWidth() - hintWidth) / 2, contentArea.getY(), hintWidth,
                     contentArea.getHeight());
    // Remembered because the split is also recomputed between resizes, when the selection or the
    // entry changes.
    m_Area = contentArea;
    _UpdateEditorPosition();
}

int PageRoleIOConfig_PanelList::_GetContentHeight(int width)
{
    const int count = getListBoxItemCount();
    // At least one column, so a narrow area cannot cause a division by zero. The row count rounds
    // up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, and no items give height 0.
    const int columns = juce::jmax(1, width / ColumnWidth);
    return (count + columns - 1) / columns * RowHeight;
}

void PageRoleIOConfig_PanelList::_UpdateEditorPosition()
{
    if (! m_EditorFrame.isVisible())
    {
        m_List.setBounds(m_Area);
        return;
    }

    const int contentHeight = _GetContentHeight(m_Area.getWidth());
    int frameHeight = PageRoleIOConfig_PanelEditor::TitleHeight;
    if (auto* editor = m_EditorFrame.GetCurrentEditor())
        frameHeight += editor->GetExpectedHeight(m_Area.getWidth());

    int listHeight = contentHeight;
    // When both do not fit, the list keeps at most half of the area and the editor takes the rest.
    // With height 600, a list of 400 and a frame of 350 become 300 and 300; a list of 100 keeps
    // its 100 and a frame of 700 shrinks to 500. When both fit, they keep their wanted heights.
    if (contentHeight + frameHeight >= m_Area.getHeight())
    {
        listHeight = juce::jmin(contentHeight, m_Area.getHeight() / 2);
        frameHeight = m_Area.getHeight() - listHeight;
    }
    m_List.setBounds(m_Area.getX(), m_Area.getY(), m_Area.getWidth(), listHeight);
    m_EditorFrame.setBounds(m_Area.getX(), m_List.getBottom(), m_Area.getWidth(), frameHeight);
    // Called outright because setBounds does not trigger a layout when the size is unchanged,
    // though the frame may hold another editor by now.
    m_EditorFrame.resized();
}

//==============================================================================
void PageRoleIOConfig_PanelList::DuplicateItem(KDataListBaseItem::Ptr item)
{
    if (m_SystemFile == nullptr || item == nullptr)
        return;

    // Stays empty when the entry has no row in the table or the item is not of the entry's type;
    // SelectItem then clears the selection.
    juce::String name;
    const auto* entry = FindEntry(m_CurrentEntry);
    if (entry != nullptr)
    {
        switch (entry->kind)
        {
            case Roles:
                if (auto* role = dynamic_cast<KRole*>(item.get()))
                    name = m_SystemFile->DuplicateRole(role);
                break;
            case Patches:
                if (auto* patch = dynamic_cast<KInterconnectPatch*>(item.get()))
                    name = m_SystemFile->DuplicateInterconnectionPatch(patch);
                break;
            case FrontSettings:
                if (auto* setting = dynamic_cast<KIOSettingsFront*>(item.get()))
                    name = _DuplicateIOSettingsFront(*setting);
                break;
            case BackSettings:
                if (auto* setting = dynamic_cast<KIOSettingsBack*>(item.get()))
                    name = _DuplicateIOSettingsBack(*setting);
                break;
        }
    }
    SelectItem(name);
}

juce::String PageRoleIOConfig_PanelList::_DuplicateIOSettingsFront(const KIOSettingsFront& source)
{
    // Copies by writing the source to XML and reading that into a new object, so a new microphone
    // field has to be added to both FrontToXml and FrontFromXml.
    const int kind = source.GetDeviceType();
    const auto name = m_SystemFile->_FindNewDeviceIOSettingsFrontName(kind);
    const auto xml = FrontToXml(source);

    // Made under its new name: a rename of the copy would move the references to the source over to it.
    KIOSettingsFront::Ptr copy = new KIOSettingsFront(m_SystemFile.get(), kind, name);
    FrontFromXml(*copy, *xml);
    // Must follow FrontFromXml, which copies the source's default flag; otherwise the duplicate of
    // a default setting would be marked as default too.
    copy->SetDefault(false);
    if (auto* list = m_SystemFile->GetIOSettingsFrontList(kind))
        list->Add(copy.get());
    return name;
}

juce::String PageRoleIOConfig_PanelList::_DuplicateIOSettingsBack(const KIOSettingsBack& source)
{
    const int kind = source.GetDeviceType();
    const auto name = m_SystemFile->_FindNewDeviceIOSettingsBackName(kind);
    // The writer is the setting's own SaveToXml, so BackFromXml has to look for the element and
    // attribute names used there.
    const auto xml = source.SaveToXml("iosetting");

    KIOSettingsBack::Ptr copy = new KIOSettingsBack(m_SystemFile.get(), kind, name);
    BackFromXml(*copy, *xml);
    // The desktop station's output keeps its call and talk channels as two flags, which the XML form lacks.
    for (int i = 0; i < copy->m_GPOs.size() && i < source.m_GPOs.size(); ++i)
        copy->m_GPOs[i]->m_ChannelFlags = source.m_GPOs[i]->m_ChannelFlags;
    // Cleared after BackFromXml, since the flag came across with the rest of the tree.
    copy->SetDefault(false);
    if (auto* list = m_SystemFile->GetIOSettingsBackList(kind))
        list->Add(copy.get());
    return name;
}
