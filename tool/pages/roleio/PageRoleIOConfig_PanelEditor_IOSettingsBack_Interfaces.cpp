/*
 * Shows one speaker-station interface record as two columns of cells and writes each edit straight
 * back into that record. Set stores the system and item through the base page, then _Update clears
 * the grid, settles which interface can be shown, loads the cells and lays them out. Edits come
 * back through OnChange, which recognises the cell by its address. m_ShownInterface links the two
 * directions: _Update reads from, and OnChange writes to, the record at that number minus one. It
 * is page state and is not stored in the setting.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces.h"

#include "model/config/KInterface.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

namespace
{
// The ids are the caller's own and can end up in a record, while the texts are translated once,
// when the list is built. The entries carry no config item, so a choice from such a list is read
// by its id.
KDropdownListItemCollection::Ptr MakeList(std::initializer_list<std::pair<int, const char*>> entries)
{
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    for (const auto& [id, text] : entries)
    {
        auto* entry = list->add(new KDropdownListItem(id, nullptr));
        entry->displayText = juce::translate(text);
    }
    return list;
}

// Returns -1 when nothing is selected. Callers rely on that being below every real id: the
// interface choice tests for at least 1, and the GP functions raise it to 0 with jmax.
int SelectedId(const KDropdownListGridCell& cell)
{
    const auto& selected = cell.dropdownList.combo.selectedItem;
    return selected != nullptr ? selected->id : -1;
}
} // namespace

// Every cell is given this page as its callback, so one OnChange serves them all. The cells are
// members and live as long as the page, whether or not they are in the layout at the moment.
PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces::PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces()
    : m_Selection(this, false, false, juce::translate("Interface Selection"), 5191),
      m_Gain(this, juce::translate("Input Gain"), "dB", GainMinimum, NoMidpoint, GainMaximum, 0, 5192),
      m_Bandpass(this, juce::translate("Bandpass Filter"), 5193),
      m_VOXThreshold(this, juce::translate("VOX T/Hold"), "dB", VOXThresholdMinimum, NoMidpoint, VOXThresholdMaximum,
                     VOXThresholdMinimum, 5194),
      m_VOXRelease(this, juce::translate("VOX Release"), "sec", VOXReleaseMinimum, NoMidpoint, VOXReleaseMaximum,
                   VOXReleaseMinimum, 5195),
      m_Program(this, true, false, juce::translate("Output Program"), 5196),
      m_IFBDim(this, juce::translate("Program IFB DIM"), " dB", LevelMinimum, NoMidpoint, LevelMaximum, -12, 5197),
      m_Master(this, juce::translate("Master Output"), " dB", LevelMinimum, NoMidpoint, LevelMaximum, 0, 5198),
      m_ChannelsFader(this, juce::translate("Channels Fader"), " dB", LevelMinimum, NoMidpoint, LevelMaximum, 0, 5199),
      m_ProgramFader(this, juce::translate("Program Fader"), " dB", LevelMinimum, NoMidpoint, LevelMaximum, -12, 5200),
      // The two GP captions are the connector's own labels and stay as they are in every language.
      m_GPInput(this, true, false, "GP Input", 5201),
      m_GPInputLevel(this, juce::translate("GP Input Active Level High"), 5171),
      m_GPOutput(this, true, false, "GP Output", 5202),
      m_GPOutputLevel(this, juce::translate("GP Output Active Closed"), 5182),
      m_SplitMode(this, juce::translate("SplitMode"), 5204), m_Channels(this, juce::translate("Channels"), 5203, 0, 0)
{
    // The lowest threshold, -63, reads as OFF instead of as a dB figure; the record still holds
    // the number -63.
    m_VOXThreshold.slider.valueSlider.valueTexts.set(VOXThresholdMinimum, juce::translate("OFF"));
    // Milliseconds in steps of 100, shown as seconds with one decimal.
    auto& release = m_VOXRelease.slider.valueSlider;
    // The slider and the record both work in milliseconds and only the label is scaled: 1500 is
    // shown as 1.5. The interval of 100 leaves 46 positions from 500 to 5000. The label is
    // refreshed last, once scale, decimals and range are all in place.
    release.scale = 0.001;
    release.decimals = 1;
    release.slider.setRange(VOXReleaseMinimum, VOXReleaseMaximum, VOXReleaseStep);
    release._UpdateLabel();

    // These ids are the interface numbers themselves, so a selected id can be copied straight into
    // m_ShownInterface.
    m_SelectionList = MakeList({ { 1, "INTERFACE 1" }, { 2, "INTERFACE 2" } });
    // The ids of the two GP lists are stored in the record as the function, so they must keep
    // their values. They also differ between the lists: Talk is 3 for the input but 2 for the
    // output, so one list cannot stand in for the other.
    m_GPInputList = MakeList({ { 1, "Call" }, { 3, "Talk" } });
    m_GPOutputList = MakeList({ { 1, "Call" }, { 2, "Talk" } });
    m_Selection.Update(m_SelectionList);
    m_GPInput.Update(m_GPInputList);
    m_GPOutput.Update(m_GPOutputList);
    // The page starts without cells; _Update adds them once there is both an item and a system.
    ClearLayout(2);
}

PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces::~PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces()
{
    // Members are destroyed before the KGrid base, so the grid has to let go of the cells while
    // they still exist.
    ClearLayout(1);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    // The base call must come first, because _Update reads the stored system and item and not
    // these arguments.
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(system, std::move(item));
    _Update();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces::_Update()
{
    // Clearing first means that a missing item, system or interface record leaves an empty page
    // and not the cells of the previous setting.
    ClearLayout(2);
    if (m_Item != nullptr && m_pSystemFile != nullptr)
    {
        const bool useFirst = m_pSystemFile->GetSpeakerStationOption(SystemFile::UseInterface1);
        const bool useSecond = m_pSystemFile->GetSpeakerStationOption(SystemFile::UseInterface2);
        // The two tests run in this order, so the result is defined for each combination of
        // options. With only interface 2 in use, 1 becomes 2 and stays there. With neither in use,
        // 1 becomes 2 and then 1 again, so the page ends on interface 1.
        if (m_ShownInterface == 1 && ! useFirst)
            m_ShownInterface = 2;
        if (m_ShownInterface == 2 && ! useSecond)
            m_ShownInterface = 1;

        // An item may hold fewer records than the interface number asks for. In that case no cell
        // is added, not even the selection, and the unchecked access below is not reached.
        if (m_ShownInterface >= 1 && m_ShownInterface <= m_Item->m_Interfaces.size())
        {
            const auto& itf = *m_Item->m_Interfaces.getUnchecked(m_ShownInterface - 1);
            // Clamped for the eye only: the record keeps what it holds until the user moves the slider.
            m_Gain.slider.valueSlider.SetValue(itf.m_Gain);
            m_VOXThreshold.slider.valueSlider.SetValue(itf.m_VOXThreshold);
            m_VOXRelease.slider.valueSlider.SetValue(itf.m_VOXReleaseTime);
            m_IFBDim.slider.valueSlider.SetValue(itf.m_IFBDim);
            m_Master.slider.valueSlider.SetValue(itf.m_MasterVolume);
            m_ChannelsFader.slider.valueSlider.SetValue(itf.m_OutputFader);
            m_ProgramFader.slider.valueSlider.SetValue(itf.m_ProgramFader);
            m_Bandpass.GetButton().setToggleState(itf.m_BandpassFilter);
            m_SplitMode.GetButton().setToggleState(itf.m_SplitMode);

            // Program sources and partylines belong to the system, so their lists are fetched
            // again on each update. Each list is filled before the record's stored names are
            // selected in it.
            m_Program.Update(m_pSystemFile->GetDLProgramSources());
            m_Program.dropdownList.combo.SetInternalName(itf.m_ProgramSource, {});
            // A stored function of 0 means none and has no entry in the list, so it is turned into
            // -1, the same value SelectedId gives for an empty choice.
            m_GPInput.dropdownList.SetID(itf.m_GPIFunction > 0 ? itf.m_GPIFunction : -1);
            m_GPOutput.dropdownList.SetID(itf.m_GPOFunction > 0 ? itf.m_GPOFunction : -1);
            // The ticks show the opposite of the stored flags: the captions speak of active high
            // and active closed, while the record holds active low.
            m_GPInputLevel.GetButton().setToggleState(! itf.m_GPIActiveLow);
            m_GPOutputLevel.GetButton().setToggleState(! itf.m_GPOActiveLow);
            m_Channels.m_List.Update(m_pSystemFile->GetDLPartylines(1));
            m_Channels.SetInternalNames(itf.m_Partylines);

            const std::initializer_list<KGridCell*> left = {
                &m_Selection,    &m_Gain,          &m_Bandpass, &m_VOXThreshold,  &m_VOXRelease,
                &m_GPInput,      &m_GPInputLevel,  &m_Spacer1,  &m_Program,       &m_IFBDim,
                &m_ProgramFader, &m_ChannelsFader, &m_GPOutput, &m_GPOutputLevel, &m_Master,
            };
            for (auto* cell : left)
                AddCellToColumn(0, cell, 1);
            AddCellToColumn(1, &m_Spacer2, 1);
            AddCellToColumn(1, &m_SplitMode, 1);
            // The channel list fills what the spacer and the split switch leave of the left
            // column's height. With 15 cells on the left it gets 13 rows, so both columns end
            // level. Taking the number from the list keeps this true when a cell is added on the
            // left.
            AddCellToColumn(1, &m_Channels, (int) left.size() - 2);
        }

        m_Selection.dropdownList.SetID(m_ShownInterface);
        // With only one interface in use there is nothing to choose, so the dropdown shows its
        // number but is disabled.
        m_Selection.setEnabled(useFirst && useSecond);
    }

    // This also runs when the page was left empty, since the number of cells may have changed
    // either way. The surrounding panel list is looked up each time and may be absent, for
    // instance while the page has no parent.
    resized();
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces::OnChange(EditionCallbackSource* source)
{
    // This check covers the unchecked array access further down, so it has to stay ahead of it.
    if (m_Item == nullptr || source == nullptr || m_ShownInterface < 1
        || m_ShownInterface > m_Item->m_Interfaces.size())
        return;

    // The selection is handled before any record is touched: it only switches the view, so it
    // returns without marking the document as modified.
    if (source == &m_Selection)
    {
        // Nothing chosen keeps the interface shown: the page must not lose both.
        const int chosen = SelectedId(m_Selection);
        if (chosen >= 1)
            m_ShownInterface = chosen;
        // Running the full update applies the interface options to the choice again, and puts the
        // dropdown back on the current interface when nothing was chosen.
        _Update();
        return;
    }

    auto& itf = *m_Item->m_Interfaces.getUnchecked(m_ShownInterface - 1);
    bool modified = false;
    if (source == &m_Gain)
        modified = StoreIfChanged(itf.m_Gain, m_Gain.Get());
    else if (source == &m_VOXThreshold)
        modified = StoreIfChanged(itf.m_VOXThreshold, m_VOXThreshold.Get());
    else if (source == &m_VOXRelease)
        modified = StoreIfChanged(itf.m_VOXReleaseTime, m_VOXRelease.Get());
    else if (source == &m_IFBDim)
        modified = StoreIfChanged(itf.m_IFBDim, m_IFBDim.Get());
    else if (source == &m_Master)
        modified = StoreIfChanged(itf.m_MasterVolume, m_Master.Get());
    else if (source == &m_ChannelsFader)
        modified = StoreIfChanged(itf.m_OutputFader, m_ChannelsFader.Get());
    else if (source == &m_ProgramFader)
        modified = StoreIfChanged(itf.m_ProgramFader, m_ProgramFader.Get());
    else if (source == &m_Bandpass)
        // The switch does not change by itself: a click means "switch over" from what it shows.
        modified = StoreIfChanged(itf.m_BandpassFilter, ! m_Bandpass.GetButton().getToggleState());
    else if (source == &m_SplitMode)
        modified = StoreIfChanged(itf.m_SplitMode, ! m_SplitMode.GetButton().getToggleState());
    else if (source == &m_GPInputLevel)
        modified = StoreIfChanged(itf.m_GPIActiveLow, m_GPInputLevel.GetButton().getToggleState());
    else if (source == &m_GPOutputLevel)
        modified = StoreIfChanged(itf.m_GPOActiveLow, m_GPOutputLevel.GetButton().getToggleState());
    // Nothing chosen is "none" (0), a function every device knows.
    else if (source == &m_GPInput)
        modified = StoreIfChanged(itf.m_GPIFunction, juce::jmax(0, SelectedId(m_GPInput)));
    else if (source == &m_GPOutput)
        modified = StoreIfChanged(itf.m_GPOFunction, juce::jmax(0, SelectedId(m_GPOutput)));
    else if (source == &m_Program)
    {
        // Unlike the GP functions, the program source is kept by internal name and not by id. No
        // selection, or an entry without a config item, gives an empty name.
        const auto& selected = m_Program.dropdownList.combo.selectedItem;
        itf.SetProgramSource(selected != nullptr && selected->configItem != nullptr
                                 ? selected->configItem->GetInternalName()
                                 : juce::String());
    }
    else if (source == &m_Channels)
        itf.SetPartylines(m_Channels.GetSelectedInternalNames());

    // The flag is set only when a stored value really changed, so moving a slider back to the
    // value in the record does not mark the document. A record may have no document.
    if (modified && itf.m_pDocument != nullptr)
        itf.m_pDocument->SetModifiedFlag(true);
}
