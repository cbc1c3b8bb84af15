/*
 * Edits the analog outputs of a back I/O setting, where the routing of an output decides which
 * further cells its column holds. Set and a routing change both run _UpdateLayout, which rebuilds
 * the cells for a new output count, reloads them and fills the columns afresh; a change in any
 * other cell is just written back by OnChange. The nine cell arrays and m_RoutingLists run in
 * parallel, index i standing for output i. PA and TTM share the record fields m_Channel and
 * m_OutputFader, so the routing tells which pair of cells speaks for them.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts.h"

#include "model/config/KAnalogOutput.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

namespace
{
constexpr int kHelpMaster = 5155, kHelpMaxLevel = 5158;

// Makes a new list on each call, because _UpdateLayout enables or disables EXT SPK for each output
// separately. The ids are the values kept in m_Function, so OnChange can store a chosen id as it
// is.
KDropdownListItemCollection::Ptr MakeRoutingList()
{
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    const std::pair<int, const char*> entries[] = {
        { PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::RI_ExtSpeaker, "EXT SPK" },
        { PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::RI_PAOut, "PA OUT" },
        { PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::RI_TTMGroup, "TTM GROUP" },
    };
    for (const auto& [id, text] : entries)
    {
        // No config item stands behind a routing entry, so these are selected by id, unlike the
        // PA, TTM and program lists, which are selected by internal name.
        auto* entry = list->add(new KDropdownListItem(id, nullptr));
        entry->displayText = text;
    }
    return list;
}

KSliderGridCell* MakeLevel(EditionCallback* callback, const juce::String& caption, int defaultValue, int helpId)
{
    using Page = PageRoleIOConfig_PanelEditor_IOSettingsBack_Page;
    // The five level cells of an output share range and midpoint; they differ in caption, default
    // value and help id.
    return new KSliderGridCell(callback, caption, " dB", Page::LevelMinimum, Page::NoMidpoint, Page::LevelMaximum,
                               defaultValue, helpId);
}

juce::String SelectedName(const KDropdownListGridCell& cell)
{
    // Nothing selected and an entry without a config item both give an empty name, which clears
    // the record's field when stored.
    const auto& selected = cell.dropdownList.combo.selectedItem;
    return selected != nullptr && selected->configItem != nullptr ? selected->configItem->GetInternalName()
                                                                  : juce::String();
}

void SetCaption(KSliderGridCell& cell, const juce::String& caption, int helpId)
{
    // Runs for each output on every layout pass, so an unchanged text is skipped. The text is a
    // plain field: assigning it neither arranges nor repaints the label, hence the two calls after
    // it.
    if (cell.slider.captionLabel.text != caption)
    {
        cell.slider.captionLabel.text = caption;
        cell.slider.captionLabel._SetArrangement(cell.slider.captionLabel.getWidth());
        cell.slider.captionLabel.repaint();
    }
    if (cell.slider.helpHandler.GetHelpId() != helpId)
        cell.slider.helpHandler.SetHelpId(helpId);
}
} // namespace

PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts() =
    default;

PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::~PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts()
{
    ClearLayout(1);
    _DeleteCells();
}

int PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::GetShownRouting(int function) noexcept
{
    // These two functions have no entry in the routing list, so they show as no routing. The
    // record keeps its function until a routing change arrives from the dropdown.
    if (function == KAnalogOutput::FunctionHotMic || function == KAnalogOutput::FunctionMicTalk)
        return 0;
    return function;
}

// The negated comparison catches NaN together with values below the minimum. NaN then fails the
// test against 0 as well and gives LevelMaximum, while -1e30 passes it and gives LevelMinimum.
int PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::GetShownLevel(float level) noexcept
{
    // Clamped before the conversion: a huge value from a file must not overflow it (NaN shows the top).
    if (! (level >= (float) LevelMinimum))
        return level < 0.0f ? LevelMinimum : LevelMaximum;
    // The cast drops the fraction towards zero, so a level of -3.7 within the range shows as -3.
    return (int) juce::jmin(level, (float) LevelMaximum);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::_DeleteCells()
{
    // Both callers run ClearLayout first, so no column refers to a cell while it is deleted here.
    for (int i = m_Routings.size(); --i >= 0;)
    {
        m_ProgramFaders.remove(i);
        m_TTMFaders.remove(i);
        m_PAFaders.remove(i);
        m_Masters.remove(i);
        m_IFBDims.remove(i);
        m_Programs.remove(i);
        m_TTMGroups.remove(i);
        m_PublicAddresses.remove(i);
        m_Routings.remove(i);
    }
    // Emptied along with the cells, because _UpdateLayout compares the size of this array with the
    // output count to decide on a rebuild.
    m_RoutingLists.clear();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::_RebuildCells(int outputs)
{
    ClearLayout(1);
    _DeleteCells();
    for (int n = 1; n <= outputs; ++n)
    {
        m_RoutingLists.add(MakeRoutingList());
        auto* routing =
            m_Routings.add(new KDropdownListGridCell(this, true, false, Caption("Analog Out %N% Routing", n), 5151));
        routing->m_TopSeparator = true;
        m_PublicAddresses.add(new KDropdownListGridCell(this, true, false, Caption("Analog Out %N% PA", n), 5152));
        m_TTMGroups.add(new KDropdownListGridCell(this, true, false, Caption("Analog Out %N% TTM", n), 5159));
        m_Programs.add(new KDropdownListGridCell(this, true, false, Caption("Analog Out %N% Program", n), 5153));
        m_IFBDims.add(MakeLevel(this, Caption("Out %N% PGM IFB DIM", n), -12, 5154));
        m_Masters.add(MakeLevel(this, Caption("Analog Out %N% Master", n), 0, kHelpMaster));
        m_PAFaders.add(MakeLevel(this, Caption("Out %N% PA Fader", n), 0, 5156));
        m_TTMFaders.add(MakeLevel(this, Caption("Out %N% TTM Fader", n), 0, 5160));
        m_ProgramFaders.add(MakeLevel(this, Caption("Out %N% PGM Fader", n), -12, 5157));
    }
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(system, std::move(item));
    _UpdateLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::_UpdateLayout()
{
    const int outputs = m_Item != nullptr ? m_Item->m_AnalogOutputs.size() : 0;
    if (outputs != m_RoutingLists.size())
        _RebuildCells(outputs);
    // Needed on every pass, even with the same cells: the routing decides what a column holds, so
    // the columns are emptied here and filled again below.
    ClearLayout(outputs);

    if (m_Item != nullptr && m_pSystemFile != nullptr)
    {
        const auto& records = m_Item->m_AnalogOutputs;
        const bool connectUsed = m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect)
                                 || m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect2);
        // The clamped level goes to the slider only; the record is not written here.
        const auto setLevel = [](KSliderGridCell& cell, float level) {
            cell.slider.valueSlider.SetValue(GetShownLevel(level));
        };

        for (int i = 0; i < outputs; ++i)
        {
            const auto& output = *records.getUnchecked(i);
            m_Programs[i]->Update(m_pSystemFile->GetDLProgramSources());
            const int routing = GetShownRouting(output.m_Function);
            m_Routings[i]->Update(m_RoutingLists[i]);
            // Routing 0 is passed on as -1, which stands for no entry, so an output without a
            // listed routing does not show a stale choice.
            m_Routings[i]->dropdownList.SetID(routing > 0 ? routing : -1);

            // Only the pair of cells that fits the routing is filled from m_Channel and
            // m_OutputFader. The other pair keeps its old contents, which do no harm as it is not
            // added to the column.
            if (routing == RI_TTMGroup)
            {
                m_TTMGroups[i]->Update(m_pSystemFile->GetDLTTMGroups(1));
                m_TTMGroups[i]->dropdownList.combo.SetInternalName(output.m_Channel, {});
                setLevel(*m_TTMFaders[i], output.m_OutputFader);
            }
            else if (routing == RI_PAOut)
            {
                m_PublicAddresses[i]->Update(m_pSystemFile->GetDLPublicAddresses(1));
                m_PublicAddresses[i]->dropdownList.combo.SetInternalName(output.m_Channel, {});
                setLevel(*m_PAFaders[i], output.m_OutputFader);
            }
            m_Programs[i]->dropdownList.combo.SetInternalName(output.m_ProgramSource, {});
            setLevel(*m_IFBDims[i], output.m_IFBDim);
            setLevel(*m_Masters[i], output.m_MasterVolume);
            setLevel(*m_ProgramFaders[i], output.m_ProgramFader);

            // A column holds seven cells for PA OUT or TTM GROUP, two for EXT SPK, and for no
            // routing two with a connect option set or just this one without.
            AddCellToColumn(i, m_Routings[i], 1);
            if (routing == RI_TTMGroup || routing == RI_PAOut)
            {
                const bool ttm = routing == RI_TTMGroup;
                for (KGridCell* cell : std::initializer_list<KGridCell*> {
                         ttm ? (KGridCell*) m_TTMGroups[i] : m_PublicAddresses[i], ttm ? m_TTMFaders[i] : m_PAFaders[i],
                         m_Programs[i], m_IFBDims[i], m_ProgramFaders[i], m_Masters[i] })
                    AddCellToColumn(i, cell, 1);
            }
            else if (routing == RI_ExtSpeaker || (routing == 0 && connectUsed))
                AddCellToColumn(i, m_Masters[i], 1);
        }

        // Whether EXT SPK is free depends on all outputs, later ones included, so it is settled
        // after the loop above.
        bool anyExtSpeaker = false;
        for (const auto* output : records)
            anyExtSpeaker = anyExtSpeaker || output->m_Function == KAnalogOutput::FunctionExtSpeaker;
        for (int i = 0; i < outputs; ++i)
        {
            // The output that has the external speaker keeps its own entry enabled. If the second
            // of three outputs has it, the entry is enabled in the second list only; if none has
            // it, in all three.
            const bool extSpeaker = records[i]->m_Function == KAnalogOutput::FunctionExtSpeaker;
            // One external speaker per setting: the others cannot take it while one output is.
            if (auto entry = __FindID(*m_RoutingLists[i], RI_ExtSpeaker))
                entry->enabled = ! anyExtSpeaker || extSpeaker;
            // The master cell doubles as the maximum level of an external speaker, and both are
            // stored in m_MasterVolume; only caption and help id change.
            SetCaption(*m_Masters[i], Caption(extSpeaker ? "Analog Out %N% Max Level" : "Analog Out %N% Master", i + 1),
                       extSpeaker ? kHelpMaxLevel : kHelpMaster);
        }
    }

    resized();
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || source == nullptr)
        return;

    auto& records = m_Item->m_AnalogOutputs;
    for (int i = 0; i < records.size() && i < m_Routings.size(); ++i)
    {
        auto& output = *records.getUnchecked(i);
        bool modified = false;
        if (source == m_Routings[i])
        {
            const auto& selected = m_Routings[i]->dropdownList.combo.selectedItem;
            // An empty selection, or an id below 1, counts as 0, no routing.
            const int routing = selected != nullptr && selected->id >= 1 ? selected->id : 0;
            // From PA OUT to TTM GROUP the channel is cleared and the program source kept; from PA
            // OUT to EXT SPK both are cleared; from EXT SPK to PA OUT neither is touched.
            if (routing != output.m_Function)
            {
                // A public address is no talk-to-many group: a name of the one must not stand for the other.
                const bool listRouting = routing == RI_PAOut || routing == RI_TTMGroup;
                if (! listRouting || output.m_Function == RI_PAOut || output.m_Function == RI_TTMGroup)
                    output.m_Channel.clear();
                if (! listRouting)
                    output.m_ProgramSource.clear();
                // Assigned only now, because the channel test above still needs the old function.
                output.m_Function = routing;
                modified = true;
            }
            if (modified && output.m_pDocument != nullptr)
                output.m_pDocument->SetModifiedFlag(true);
            // The output count has not changed here, so the cells are reused and the dropdown that
            // reported the change outlives this call.
            _UpdateLayout();
            return;
        }

        // Both name cells write m_Channel, and both faders below write m_OutputFader. They do not
        // compete, as a column holds only the pair of its current routing.
        if (source == m_PublicAddresses[i])
            modified = StoreIfChanged(output.m_Channel, SelectedName(*m_PublicAddresses[i]));
        else if (source == m_TTMGroups[i])
            modified = StoreIfChanged(output.m_Channel, SelectedName(*m_TTMGroups[i]));
        else if (source == m_Programs[i])
            modified = StoreIfChanged(output.m_ProgramSource, SelectedName(*m_Programs[i]));
        else if (source == m_IFBDims[i])
            modified = StoreIfChanged(output.m_IFBDim, (float) m_IFBDims[i]->Get());
        else if (source == m_Masters[i])
            modified = StoreIfChanged(output.m_MasterVolume, (float) m_Masters[i]->Get());
        else if (source == m_PAFaders[i])
            modified = StoreIfChanged(output.m_OutputFader, (float) m_PAFaders[i]->Get());
        else if (source == m_TTMFaders[i])
            modified = StoreIfChanged(output.m_OutputFader, (float) m_TTMFaders[i]->Get());
        else if (source == m_ProgramFaders[i])
            modified = StoreIfChanged(output.m_ProgramFader, (float) m_ProgramFaders[i]->Get());
        else
            continue;

        if (modified && output.m_pDocument != nullptr)
            output.m_pDocument->SetModifiedFlag(true);
        // These values do not decide which cells a column holds, so no new layout is needed,
        // unlike after a routing change.
        return;
    }
}
