/*
 * Provides the column of cells for one microphone and the shared handling around it for the front
 * I/O pages. Set stores the system and item and calls the derived page's _Load, which can fetch a
 * microphone with _FindMic and hand it to MicCells::Load. For an edit, Owns tells whether a cell
 * belongs to a column and Write stores its value in the microphone. Write only reports that
 * something changed; flagging the document is left to _MarkModified.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsFront_Page.h"

#include "foundation/ItemIdentity.h"
#include "foundation/NSLogger.h"
#include "tool/pages/roleio/StoreIfChanged.h"

namespace
{
// Gain has its midpoint inside the range, so its slider is not linear: 40 sits at the middle of
// the travel, where a linear slider would have 33.5. ElectretGain (34) and DynamicGain (42) must
// stay within these limits.
constexpr int kGainMinimum = 0, kGainMidpoint = 40, kGainMaximum = 67;
constexpr int kVOXThresholdMinimum = -63, kVOXThresholdMaximum = -12;
constexpr int kVOXReleaseMinimum = 500, kVOXReleaseMaximum = 5000, kVOXReleaseStep = 100;
constexpr int kOutputLimiterMinimum = -40, kOutputLimiterMaximum = 0;
// Outside the range: a linear slider.
constexpr int kNoMidpoint = 1;

void ShowValue(KSliderGridCell& cell, int value)
{
    // Clamped for the eye only: the item keeps what it holds until the user moves the slider.
    cell.slider.valueSlider.SetValue(value);
}
} // namespace

//==============================================================================
PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::MicCells(EditionCallback* callback,
                                                                      const juce::StringArray& captions,
                                                                      const std::array<int, 7>& helpIds)
    : type(callback, juce::translate(captions[0]), helpIds[0]),
      bandpass(callback, juce::translate(captions[1]), helpIds[1]),
      gain(callback, juce::translate(captions[2]), "dB", kGainMinimum, kGainMidpoint, kGainMaximum, kGainMinimum,
           helpIds[2]),
      limiter(callback, juce::translate(captions[3]), helpIds[3]),
      voxThreshold(callback, juce::translate(captions[4]), "dB", kVOXThresholdMinimum, kNoMidpoint,
                   kVOXThresholdMaximum, kVOXThresholdMinimum, helpIds[4]),
      voxRelease(callback, juce::translate(captions[5]), "sec", kVOXReleaseMinimum, kNoMidpoint, kVOXReleaseMaximum,
                 kVOXReleaseMinimum, helpIds[5]),
      outputLimiter(callback, juce::translate(captions[6]), "dB", kOutputLimiterMinimum, kNoMidpoint,
                    kOutputLimiterMaximum, kOutputLimiterMinimum, helpIds[6])
{
    type.GetRadioButtons().AddOption(OptionDynamic, juce::translate("DYNAMIC"));
    type.GetRadioButtons().AddOption(OptionElectret, juce::translate("ELECTRET"));

    // The two OFF positions lie at opposite ends: the VOX threshold is off at its minimum, -63,
    // and the output limiter at its maximum, 0. Only the displayed text changes; the stored values
    // remain numbers.
    voxThreshold.slider.valueSlider.valueTexts.set(kVOXThresholdMinimum, juce::translate("OFF"));
    outputLimiter.slider.valueSlider.valueTexts.set(kOutputLimiterMaximum, juce::translate("OFF"));

    // Milliseconds in steps of 100, shown as seconds with one decimal.
    auto& release = voxRelease.slider.valueSlider;
    // Only the label is scaled, so 500 reads as 0.5 while the cell and the microphone keep
    // milliseconds. The label is refreshed after scale, decimals and range have been set.
    release.scale = 0.001;
    release.decimals = 1;
    release.slider.setRange(kVOXReleaseMinimum, kVOXReleaseMaximum, kVOXReleaseStep);
    release._UpdateLabel();
}

void PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::Load(const KMic* mic)
{
    // The enabled state is set on both paths, so cells disabled for a missing microphone come back
    // with the next one that exists. Without a microphone the cells are greyed but keep the values
    // they showed before.
    SetEnabled(mic != nullptr);
    if (mic == nullptr)
        return;

    type.GetRadioButtons().SetSelectedOption(mic->m_Electret ? OptionElectret : OptionDynamic);
    bandpass.GetButton().setToggleState(mic->m_BandpassFilter);
    limiter.GetButton().setToggleState(mic->m_InputLimiter);
    ShowValue(gain, mic->m_Gain);
    ShowValue(voxThreshold, mic->m_VOXThreshold);
    ShowValue(voxRelease, mic->m_VOXReleaseTime);
    ShowValue(outputLimiter, mic->m_OutputLimit);
}

bool PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::Owns(const EditionCallbackSource* source) const
{
    // The cells are of different classes, so the casts give the braced list the single element
    // type it needs. The spacer is left out because it has nothing to edit. A cell added to the
    // column must be listed here as well as in Write, AddTo and SetEnabled.
    for (const EditionCallbackSource* cell :
         { static_cast<const EditionCallbackSource*>(&type), static_cast<const EditionCallbackSource*>(&bandpass),
           static_cast<const EditionCallbackSource*>(&gain), static_cast<const EditionCallbackSource*>(&limiter),
           static_cast<const EditionCallbackSource*>(&voxThreshold),
           static_cast<const EditionCallbackSource*>(&voxRelease),
           static_cast<const EditionCallbackSource*>(&outputLimiter) })
        if (cell == source)
            return true;
    return false;
}

bool PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::Write(EditionCallbackSource* source, KMic& mic)
{
    if (source == &type)
    {
        const bool electret = type.GetRadioButtons().GetSelectedOption() == OptionElectret;
        // Picking the type that is already set must not reset the gain: a dynamic microphone at 50
        // stays at 50 when DYNAMIC is clicked again. Switching to ELECTRET sets 34, and switching
        // back gives 42, not the earlier 50.
        if (electret == mic.m_Electret)
            return false;
        // Each kind of microphone starts from its own suitable gain.
        mic.m_Electret = electret;
        // Only the record receives the new gain. The gain cell is not touched here, so it shows
        // the value once Load runs again.
        mic.m_Gain = electret ? ElectretGain : DynamicGain;
        return true;
    }
    // The switches do not change by themselves: a click means "switch over" from what they show.
    if (source == &bandpass)
        return StoreIfChanged(mic.m_BandpassFilter, ! bandpass.GetButton().getToggleState());
    if (source == &limiter)
        return StoreIfChanged(mic.m_InputLimiter, ! limiter.GetButton().getToggleState());
    // The sliders, unlike the switches, already hold the new value when the edit arrives, so it is
    // stored as it is.
    if (source == &gain)
        return StoreIfChanged(mic.m_Gain, gain.Get());
    if (source == &voxThreshold)
        return StoreIfChanged(mic.m_VOXThreshold, voxThreshold.Get());
    if (source == &voxRelease)
        return StoreIfChanged(mic.m_VOXReleaseTime, voxRelease.Get());
    if (source == &outputLimiter)
        return StoreIfChanged(mic.m_OutputLimit, outputLimiter.Get());
    // Reached when the source is not a cell of this column, so a page with several columns can
    // offer the same source to each of them.
    return false;
}

void PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::AddTo(KGrid& grid, int column)
{
    // The order of this list is the order on the page. The grid is handed the addresses of
    // members, so this object must outlive the layout.
    for (KGridCell* cell : std::initializer_list<KGridCell*> { &type, &bandpass, &gain, &limiter, &voxThreshold,
                                                               &voxRelease, &spacer, &outputLimiter })
        grid.AddCellToColumn(column, cell, 1);
}

void PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::MicCells::SetEnabled(bool enabled)
{
    for (KGridCell* cell : std::initializer_list<KGridCell*> { &type, &bandpass, &gain, &limiter, &voxThreshold,
                                                               &voxRelease, &outputLimiter })
        cell->setEnabled(enabled);
}

//==============================================================================
PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::~PageRoleIOConfig_PanelEditor_IOSettingsFront_Page() = default;

void PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::Set(SystemFile* system, KIOSettingsFront::Ptr item)
{
    m_pSystemFile = system;
    m_Item = std::move(item);
    // With either one missing, _Load is skipped and the cells keep their last contents. Derived
    // pages can therefore use both pointers in _Load without testing them.
    if (m_pSystemFile != nullptr && m_Item != nullptr)
        _Load();
    resized();
}

KMic* PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::_FindMic(int micKind)
{
    if (m_Item == nullptr)
        return nullptr;
    auto* mic = m_Item->GetMic(micKind);
    // Only the item logged last is remembered, by address and for comparison only. This keeps
    // repeated lookups from filling the log. If an item lacks two kinds, just the first one asked
    // for is reported, and returning to an item after another was logged reports it again.
    if (mic == nullptr && m_LoggedItem != m_Item.get())
    {
        // A setting read from a file may lack a microphone: its cells stay disabled and nothing is written.
        m_LoggedItem = m_Item.get();
        NSLogger::Write(NSLogger::LevelWarning, "Tarvik", "Front I/O setting without microphone",
                        "'" + ItemIdentity::GetDisplayName(m_Item->GetInternalName()) + "' has no microphone "
                            + juce::String(micKind));
    }
    return mic;
}

void PageRoleIOConfig_PanelEditor_IOSettingsFront_Page::_MarkModified(KMic& mic)
{
    // The document is taken from the microphone itself and not from m_pSystemFile, and a
    // microphone without one is skipped.
    if (mic.m_pDocument != nullptr)
        mic.m_pDocument->SetModifiedFlag(true);
}
