/*
 * Edits the analog inputs of a back I/O setting in a grid whose five cell arrays run in parallel:
 * index i in each belongs to input i and to column i. Set rebuilds the cells when the number of
 * inputs differs, and _Load copies the setting into them. OnChange finds the cell that reported a
 * change, writes its value into the same input and flags the document only if StoreIfChanged
 * reports a difference.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns.h"

#include "model/config/KAnalogInput.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns() =
    default;

PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::~PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns()
{
    // The layout is cleared before the arrays free the cells that AddCellToColumn put into it.
    ClearLayout(1);
    _DeleteCells();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::_DeleteCells()
{
    // Last to first, as they were made.
    for (int i = m_ProgramSources.size(); --i >= 0;)
    {
        // The arrays have equal lengths, so one index serves them all; OwnedArray::remove also
        // deletes the cell.
        m_VOXReleases.remove(i);
        m_VOXThresholds.remove(i);
        m_Bandpasses.remove(i);
        m_Gains.remove(i);
        m_ProgramSources.remove(i);
    }
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::_RebuildCells(int inputs)
{
    // Keeps at least one column while the cells are replaced; a setting without inputs gets its
    // empty layout after the loop.
    ClearLayout(juce::jmax(1, inputs));
    _DeleteCells();
    for (int n = 1; n <= inputs; ++n)
    {
        m_ProgramSources.add(new KDropdownListGridCell(this, true, false, Caption("Analog IN %N%", n), 5146));
        m_Gains.add(new KSliderGridCell(this, Caption("IN %N% Gain", n), "dB", GainMinimum, GainMinimum - 1,
                                        GainMaximum, GainMinimum, 5142));
        m_Bandpasses.add(new CF_OnOffButtonGridCell(this, Caption("IN %N% Bandpass Filter", n), 5143));
        auto* threshold =
            m_VOXThresholds.add(new KSliderGridCell(this, Caption("IN %N% VOX T/Hold", n), "dB", VOXThresholdMinimum,
                                                    NoMidpoint, VOXThresholdMaximum, VOXThresholdMinimum, 5144));
        // The lowest position reads OFF in place of a number, while the value behind it stays
        // VOXThresholdMinimum.
        threshold->slider.valueSlider.valueTexts.set(VOXThresholdMinimum, juce::translate("OFF"));
        auto* release =
            m_VOXReleases.add(new KSliderGridCell(this, Caption("IN %N% VOX Release", n), "sec", VOXReleaseMinimum,
                                                  NoMidpoint, VOXReleaseMaximum, VOXReleaseMinimum, 5145));
        // Milliseconds in steps of 100, shown as seconds with one decimal.
        auto& releaseSlider = release->slider.valueSlider;
        // Scale and decimals shape the shown text: 1500 reads as 1.5.
        releaseSlider.scale = 0.001;
        releaseSlider.decimals = 1;
        releaseSlider.slider.setRange(VOXReleaseMinimum, VOXReleaseMaximum, VOXReleaseStep);
        // The slider was built before its scale and decimals were set, so the label is refreshed
        // by hand.
        releaseSlider._UpdateLabel();
    }

    if (inputs == 0)
        ClearLayout(0);
    // The order in this list is the order in which the cells join their column. The explicit
    // element type is needed because the cells have different classes.
    for (int i = 0; i < inputs; ++i)
        for (KGridCell* cell : std::initializer_list<KGridCell*> { m_ProgramSources[i], m_Gains[i], m_Bandpasses[i],
                                                                   m_VOXThresholds[i], m_VOXReleases[i] })
            AddCellToColumn(i, cell, 1);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    // The item is moved into the base class, so the parameter must not be read after this line;
    // the code goes on with m_Item.
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(system, std::move(item));

    const int inputs = m_Item != nullptr ? m_Item->m_AnalogInputs.size() : 0;
    // The size of the cell array stands for the count last built, so no separate field has to be
    // kept in step.
    if (inputs != m_ProgramSources.size())
        _RebuildCells(inputs);

    if (m_pSystemFile != nullptr && m_Item != nullptr)
        _Load();

    resized();
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::_Load()
{
    const auto& inputs = m_Item->m_AnalogInputs;
    const bool connectUsed = m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect)
                             || m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect2);

    // One list is requested per input because entries are disabled per list. With three inputs and
    // input 0 holding a source, that source is disabled in lists 1 and 2 but stays available in
    // list 0, where it is the current choice.
    juce::Array<KDropdownListItemCollection::Ptr> lists;
    for (int i = 0; i < inputs.size(); ++i)
        lists.add(m_pSystemFile->GetDLKorvaneProgramSources(1));

    for (int i = 0; i < inputs.size() && i < m_ProgramSources.size(); ++i)
    {
        const auto* input = inputs.getUnchecked(i).get();
        // With either connect option set, an input stays adjustable even without a program source.
        const bool audioEnabled = input->m_ProgramSource.isNotEmpty() || connectUsed;
        for (KGridCell* cell :
             std::initializer_list<KGridCell*> { m_Gains[i], m_Bandpasses[i], m_VOXThresholds[i], m_VOXReleases[i] })
            cell->setEnabled(audioEnabled);

        // Clamped for the eye only: the item keeps what it holds until the user moves the slider.
        m_Gains[i]->slider.valueSlider.SetValue(input->m_Gain);
        m_VOXThresholds[i]->slider.valueSlider.SetValue(input->m_VOXThreshold);
        m_VOXReleases[i]->slider.valueSlider.SetValue(input->m_VOXReleaseTime);
        m_Bandpasses[i]->GetButton().setToggleState(input->m_BandpassFilter);

        // One program source feeds at most one input of the setting.
        if (input->m_ProgramSource.isNotEmpty())
            for (int other = 0; other < lists.size(); ++other)
                if (other != i)
                    for (auto* entry : *lists[other])
                        entry->Disable(input->m_ProgramSource);
    }

    // A second pass is needed because a later input can still disable entries in an earlier list:
    // the source of input 2 reaches list 0 only in the last round above.
    for (int i = 0; i < inputs.size() && i < m_ProgramSources.size(); ++i)
    {
        m_ProgramSources[i]->Update(lists[i]);
        m_ProgramSources[i]->dropdownList.combo.SetInternalName(inputs[i]->m_ProgramSource, {});
    }
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || source == nullptr)
        return;

    auto& inputs = m_Item->m_AnalogInputs;
    // Bounded by both counts, as the setting's inputs may change in number before the next Set
    // rebuilds the cells.
    for (int i = 0; i < inputs.size() && i < m_ProgramSources.size(); ++i)
    {
        auto& input = *inputs.getUnchecked(i);
        bool modified = false;
        if (source == m_ProgramSources[i])
        {
            // No selection, or an entry without a config item, is stored as an empty name, which
            // _Load reads as an input without a source.
            const auto& selected = m_ProgramSources[i]->dropdownList.combo.selectedItem;
            modified = StoreIfChanged(input.m_ProgramSource, selected != nullptr && selected->configItem != nullptr
                                                                 ? selected->configItem->GetInternalName()
                                                                 : juce::String());
        }
        else if (source == m_Gains[i])
            modified = StoreIfChanged(input.m_Gain, m_Gains[i]->Get());
        else if (source == m_Bandpasses[i])
            // The switch does not change by itself: a click means "switch over" from what it shows.
            modified = StoreIfChanged(input.m_BandpassFilter, ! m_Bandpasses[i]->GetButton().getToggleState());
        else if (source == m_VOXThresholds[i])
            modified = StoreIfChanged(input.m_VOXThreshold, m_VOXThresholds[i]->Get());
        else if (source == m_VOXReleases[i])
            modified = StoreIfChanged(input.m_VOXReleaseTime, m_VOXReleases[i]->Get());
        else
            continue;

        if (modified && input.m_pDocument != nullptr)
            input.m_pDocument->SetModifiedFlag(true);
        // A source matches one cell at most, so the search ends here even when the value was
        // unchanged.
        return;
    }
}
