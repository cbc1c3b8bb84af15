#include "tool/pages/system/PageSystemAssets_AssetList.h"

#include "tool/pages/system/PageSystemAssets.h"
#include "tool/pages/system/PageSystemAssets_AssetListItem.h"
#include "widgets/look/ColourPalette.h"

const char* const PageSystemAssets_AssetList::HintText =
    "<h1 style='text-align:center;'>Please create your <b>System Assets</b> here</h1>";

PageSystemAssets_AssetList::PageSystemAssets_AssetList(PageSystemAssets& page) : m_Page(page)
{
    m_List.content.m_RowHeight = RowHeight;
    m_List.content.m_ItemWidth = MinimumColumnWidth;
    m_List.content.m_RowOrder = true; // rows of a group fill the columns line by line under their header
    for (int dataType : { DT_Channel, DT_TTMGroup, DT_ProgramInput, DT_PublicAddress, DT_Control })
        if (const auto* kind = PageSystemAssets_Kind::Find(dataType))
            m_List.content.m_GroupNames.set(dataType + 1, juce::translate(kind->groupHeader).toUpperCase());
    m_List.setScrollBarsShown(true, false);

    m_Hint.SetDocument(juce::translate(HintText));
    addAndMakeVisible(m_Hint);
    addChildComponent(m_List);
}

PageSystemAssets_AssetList::~PageSystemAssets_AssetList() = default;

//==============================================================================
juce::Array<DataListHandle*> PageSystemAssets_AssetList::_GetShownLists() const
{
    juce::Array<DataListHandle*> lists;
    if (m_SystemFile == nullptr)
        return lists;
    auto& system = *m_SystemFile;
    lists.add(&system.m_Partylines);
    lists.add(&system.m_TTMGroups);
    if (system.GetSpeakerStationOption(SystemFile::UseAnalogInputs))
        lists.add(&system.m_ProgramSources);
    lists.add(&system.m_PublicAddresses);
    // Controls are listed whenever their selector entry can be offered, so that every control added can be
    // renamed and deleted here.
    if (system.GetSpeakerStationOption(SystemFile::UseGPOutputs)
        || system.GetSpeakerStationOption(SystemFile::UseMorvekConnect)
        || system.GetSpeakerStationOption(SystemFile::UseMorvekConnect2))
        lists.add(&system.m_ControlOutputs);
    return lists;
}

int PageSystemAssets_AssetList::getListBoxItemCount()
{
    int count = 0;
    for (auto* list : _GetShownLists())
        count += list->GetCount();
    return count;
}

KDataListBaseItem::Ptr PageSystemAssets_AssetList::_GetAsset(int row) const
{
    if (row < 0)
        return nullptr;
    for (auto* list : _GetShownLists())
    {
        if (row < list->GetCount())
            return dynamic_cast<KDataListBaseItem*>(list->GetPointer(row));
        row -= list->GetCount();
    }
    return nullptr;
}

void PageSystemAssets_AssetList::paintListBoxItem(int, juce::Graphics& g, int, int, int column, int line, bool selected)
{
    if (selected)
        g.fillAll(findColour(CPID_SelectedWidgetOptionContent_Bkg));
    else
        g.fillAll(findColour((column + line) % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
}

juce::Component* PageSystemAssets_AssetList::refreshListBoxItemComponent(int row, bool selected,
                                                                         juce::Component* existing, int& groupId)
{
    auto* item = dynamic_cast<PageSystemAssets_AssetListItem*>(existing);
    if (item == nullptr)
        item = new PageSystemAssets_AssetListItem();
    auto asset = _GetAsset(row);
    groupId = asset != nullptr ? asset->GetItemType() + 1 : 0;
    item->Refresh(asset, m_SystemFile, selected);
    return item;
}

bool PageSystemAssets_AssetList::notifyListBoxSelectionChanged(int row, bool)
{
    auto asset = _GetAsset(row);
    if (asset == nullptr)
        return true;
    auto& selector = m_Page.GetSelector();
    const int index = selector.FindEntryIndex(asset->GetItemType());
    if (index >= 0 && index != selector.m_SelectedIndex)
        selector.SelectIndex(index, false, false); // asks the page; the list is neither scrolled nor told
    return true;
}

//==============================================================================
void PageSystemAssets_AssetList::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    const int count = getListBoxItemCount();
    if (m_SystemFile == nullptr || count == 0)
    {
        m_Hint.setVisible(true);
        m_List.setVisible(false);
        m_List.SetSelected(-1);
        _LayOutList();
    }
    else
    {
        const int previous = m_List.content.m_SelectedIndex;
        _LayOutList();
        m_List.SetSelected(juce::jmin(previous, count - 1));
        m_Hint.setVisible(false);
        m_List.setVisible(true);
    }
}

void PageSystemAssets_AssetList::_LayOutList()
{
    m_List.content.UpdateSize(m_List.getMaximumVisibleWidth(), m_List.getMaximumVisibleHeight());
}

void PageSystemAssets_AssetList::ScrollToShowDataTypeAndSelectFirst(int dataType)
{
    if (m_SystemFile == nullptr)
        return;
    const int count = getListBoxItemCount();
    int row = 0;
    while (row < count && _GetAsset(row)->GetItemType() != dataType)
        ++row;
    if (row >= count)
        return;

    if (const auto* holder = m_List.content.GetPlaceHolders()[row])
    {
        const auto bounds = holder->bounds;
        if (bounds.getY() < m_List.getViewPositionY())
            m_List.setViewPosition(0, juce::jmax(0, bounds.getY() - bounds.getHeight()));
        else if (bounds.getBottom() >= m_List.getViewPositionY() + m_List.getViewHeight())
            m_List.setViewPosition(0, bounds.getBottom() - m_List.getViewHeight());
    }
    m_List.SetSelected(row);
}

void PageSystemAssets_AssetList::SelectItem(const juce::String& name)
{
    const int count = getListBoxItemCount();
    for (int row = 0; row < count; ++row)
    {
        if (_GetAsset(row)->GetInternalName() != name)
            continue;
        m_List.SetSelected(row);
        _LayOutList();
        m_List.SetSelected(juce::jmin(m_List.content.m_SelectedIndex, count - 1));
        return;
    }
}

void PageSystemAssets_AssetList::DeleteItem(KDataListBaseItem::Ptr asset, bool skipConfirmation)
{
    if (m_SystemFile != nullptr)
    {
        SystemFile::Ptr system = m_SystemFile; // the question may run a loop in which the page gets another one
        system->DeleteDataListItem(asset, skipConfirmation);
    }
    SelectItem({});
}

//==============================================================================
void PageSystemAssets_AssetList::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_WidgetContent_Bkg));
}

void PageSystemAssets_AssetList::resized()
{
    const int hintWidth = (int) (getWidth() * 0.6);
    m_Hint.setBounds((getWidth() - hintWidth) / 2, 0, hintWidth, getHeight());
    m_List.setBounds(getLocalBounds());
}
