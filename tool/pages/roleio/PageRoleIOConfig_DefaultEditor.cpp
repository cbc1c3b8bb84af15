/*
 * Edits the default levels that a document stores per device kind, with one grid of sliders per
 * kind and at most one grid visible. OnSystemConfigDataChange hands the document to the four
 * grids; each Load fetches the defaults item of its kind, builds the partyline sliders anew and
 * copies the stored values into the cells. In the other direction a changed cell arrives in
 * OnChange, which finds the field behind it by its index and marks the document modified if the
 * value differs. The subclasses supply captions and field pointers, whose orders must match.
 * _UpdateTitle picks the visible grid from m_SelectedEntry.
 */
#include "tool/pages/roleio/PageRoleIOConfig_DefaultEditor.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"
#include "tool/pages/WorkingModeNow.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "tool/pages/roleio/StoreIfChanged.h"
#include "widgets/look/KLabel.h"

#include <cmath>

namespace
{
constexpr const char* kUnit = "dB";

// The cast is unchecked: it holds only because Load asks the document for the item of
// m_DeviceKind, and each subclass passes the kind that belongs to the type it casts to. Change the
// two together.
template <class T>
T& As(KDeviceDefaults& item)
{
    return static_cast<T&>(item);
}

/** The note under the faders that names the partylines beyond the levels an item holds. */
class NoLevelCell : public KGridCell
{
public:
    explicit NoLevelCell(const juce::String& text) : m_Label(text) { addAndMakeVisible(m_Label); }

    // Measures the text wrapped at the width that resized later gives the label, so the row is
    // high enough for every line. The jmax keeps the wrap width at 1 or more when the cell is
    // narrower than its two margins.
    int GetExpectedHeight(int width) override
    {
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText(m_Label.GetChosenFont(), m_Label.text, 0.0f, 0.0f,
                                (float) juce::jmax(1, width - 2 * kMargin), juce::Justification::left);
        // The row is never lower than 35: a text 14 high needs 14 + 20 = 34 and gets 35, while one
        // 28.4 high is rounded up to 29 and gets 49.
        return juce::jmax(35, (int) std::ceil(glyphs.getBoundingBox(0, -1, true).getHeight()) + 2 * kMargin);
    }
    void SetSelected(bool) override {}
    void resized() override
    {
        // The side margins must equal those in GetExpectedHeight, or the text wraps differently
        // from what was measured. The bounds come first because the arrangement uses the label's
        // new width.
        m_Label.setBounds(getLocalBounds().reduced(kMargin, 0));
        m_Label._SetArrangement(m_Label.getWidth());
    }

private:
    static constexpr int kMargin = 10;
    KLabel m_Label;
};
} // namespace

//==============================================================================
PageRoleIOConfig_DefaultEditor_Base::PageRoleIOConfig_DefaultEditor_Base(int deviceKind,
                                                                         std::initializer_list<LevelCell> levels,
                                                                         bool screenFlipped)
    : m_DeviceKind(deviceKind)
{
    // These sliders are made once and live as long as the grid. Their index is the key that pairs
    // them with _GetLevels, so the order of the list given by the subclass matters.
    for (const auto& level : levels)
        m_FixedSliders.add(new KSliderGridCell(this, level.caption, kUnit, LevelMinimum, LevelMidpoint, LevelMaximum,
                                               level.doubleClickValue, level.helpId));
    // Kinds that pass true here also override _GetScreenFlipped; for the others both the cell and
    // the field pointer stay null.
    if (screenFlipped)
        m_ScreenFlipped = std::make_unique<KTickButtonGridCell>(this, "Screen Flipped", 5305);
    ClearLayout(1);
}

PageRoleIOConfig_DefaultEditor_Base::~PageRoleIOConfig_DefaultEditor_Base()
{
    // The cells are members and die before the KGrid base does, so they are detached first;
    // otherwise the base would still refer to deleted cells.
    ClearLayout(1);
}

void PageRoleIOConfig_DefaultEditor_Base::Load(SystemFile* system)
{
    // The grid only detaches cells; the cells are ours, and the partyline ones are made anew for this load.
    ClearLayout(1);
    // Safe to delete only after the ClearLayout above, since until then the grid still refers to
    // the old partyline cells and the note.
    m_FaderCells.clear(true);
    m_NoLevelNote.reset();
    m_NoLevelText.clear();
    m_SystemFile = system;

    if (system == nullptr)
    {
        // Dropping the item makes OnChange ignore the cells until a document is loaded again.
        m_Item = nullptr;
        resized();
        return;
    }

    m_Item = system->GetDeviceDefaults(m_DeviceKind);
    // Two columns from here on: index 0 for the fixed cells and the tick, index 1 for the
    // partylines.
    ClearLayout(2);
    // A level that is not shown is merely left out of the layout. Its slider stays in
    // m_FixedSliders and still receives its value below, so the indexes of the others do not
    // shift.
    for (int i = 0; i < m_FixedSliders.size(); ++i)
        if (_IsLevelShown(i))
            AddCellToColumn(0, m_FixedSliders[i], 1);
    AddCellToColumn(0, m_ScreenFlipped.get(), 1);

    // The smaller count wins, which keeps every fader index below numPartylineFaders. If that were
    // 10, a document with 12 partylines would get 10 sliders and a note naming the last two, while
    // one with 4 would get 4 sliders and no note.
    const int faderCount = juce::jmin(system->m_Partylines.GetCount(), KDeviceDefaults::numPartylineFaders);
    for (int i = 0; i < faderCount; ++i)
    {
        const auto* partyline = system->m_Partylines.GetItem(i);
        auto* cell =
            m_FaderCells.add(new KSliderGridCell(this, ItemIdentity::GetDisplayName(partyline->GetInternalName()),
                                                 kUnit, LevelMinimum, LevelMidpoint, LevelMaximum, 0, FaderHelpId));
        AddCellToColumn(1, cell, 1);
    }
    // A document read from a file may hold more partylines than an item holds levels: say which have none.
    juce::StringArray withoutLevel;
    for (int i = faderCount; i < system->m_Partylines.GetCount(); ++i)
        withoutLevel.add(ItemIdentity::GetDisplayName(system->m_Partylines.GetItem(i)->GetInternalName()));
    m_NoLevelText = withoutLevel.isEmpty()
                        ? juce::String()
                        : juce::translate("No default level:") + " " + withoutLevel.joinIntoString(", ");
    m_NoLevelNote.reset(m_NoLevelText.isNotEmpty() ? new NoLevelCell(m_NoLevelText) : nullptr);
    if (m_NoLevelNote != nullptr)
        AddCellToColumn(1, m_NoLevelNote.get(), 1);

    // Values are set after the layout is built, from the item the document holds. Without an item
    // no value is loaded, and OnChange drops edits.
    if (m_Item != nullptr)
    {
        const auto levels = _GetLevels(*m_Item);
        for (int i = 0; i < m_FixedSliders.size() && i < levels.size(); ++i)
            m_FixedSliders[i]->slider.valueSlider.SetValue(*levels[i]); // clamped, not written back
        // Fader i belongs to the partyline at position i in the document's list, so the link is by
        // position and not by name.
        auto& faders = _GetFaders(*m_Item);
        for (int i = 0; i < m_FaderCells.size(); ++i)
            m_FaderCells[i]->slider.valueSlider.SetValue(faders[(size_t) i]);
        if (auto* flipped = _GetScreenFlipped(*m_Item); flipped != nullptr && m_ScreenFlipped != nullptr)
            m_ScreenFlipped->GetButton().setToggleState(*flipped);
    }
    resized();
}

void PageRoleIOConfig_DefaultEditor_Base::OnChange(EditionCallbackSource* source)
{
    // Covers a callback that comes while no document is loaded or the document has no item of this
    // kind.
    if (m_Item == nullptr || source == nullptr)
        return;

    bool changed = false;
    // The pointers lead straight into the item, so storing through them edits the document's data
    // without a separate apply step.
    const auto levels = _GetLevels(*m_Item);
    // The source is recognised by its address. The second bound stops at the shorter of the two
    // lists, so a cell without a field is ignored rather than read past the end.
    for (int i = 0; i < m_FixedSliders.size() && i < levels.size(); ++i)
        if (source == static_cast<EditionCallbackSource*>(m_FixedSliders[i]))
            changed = StoreIfChanged(*levels[i], m_FixedSliders[i]->Get());
    for (int i = 0; i < m_FaderCells.size(); ++i)
        if (source == static_cast<EditionCallbackSource*>(m_FaderCells[i]))
            changed = StoreIfChanged(_GetFaders(*m_Item)[(size_t) i], m_FaderCells[i]->Get());
    if (m_ScreenFlipped != nullptr && source == static_cast<EditionCallbackSource*>(m_ScreenFlipped.get()))
        if (auto* flipped = _GetScreenFlipped(*m_Item))
            // The tick does not change by itself: store the opposite of what it shows.
            changed = StoreIfChanged(*flipped, ! m_ScreenFlipped->GetButton().getToggleState());

    // Setting a slider to the value already stored leaves the modified flag alone. An item that
    // belongs to no document keeps the new value, but there is no flag to set.
    if (changed && m_Item->m_pDocument != nullptr)
        m_Item->m_pDocument->SetModifiedFlag(true);
}

//==============================================================================
PageRoleIOConfig_DefaultEditor_Beltpack::PageRoleIOConfig_DefaultEditor_Beltpack()
    : PageRoleIOConfig_DefaultEditor_Base(DeviceType_Beltpack,
                                          { { "Master Output", -12, 5301 },
                                            { "Sidetone Fader", -12, 5302 },
                                            { "Program Fader", -18, 5303 },
                                            { "Buzzer Fader", -24, 5304 } },
                                          true)
{
}

// Same order as the captions in the constructor: index 2 is "Program Fader" there and
// m_ProgramFader here. Swapping entries in one list alone would make a slider edit another level.
juce::Array<int*> PageRoleIOConfig_DefaultEditor_Beltpack::_GetLevels(KDeviceDefaults& item)
{
    auto& d = As<KBeltpackDefault>(item);
    return { &d.m_MasterOutputVolume, &d.m_SidetoneFader, &d.m_ProgramFader, &d.m_BuzzerFader };
}

KDeviceDefaults::PartylineFaders& PageRoleIOConfig_DefaultEditor_Beltpack::_GetFaders(KDeviceDefaults& item)
{
    return As<KBeltpackDefault>(item).m_PartylineFaders;
}

bool* PageRoleIOConfig_DefaultEditor_Beltpack::_GetScreenFlipped(KDeviceDefaults& item)
{
    return &As<KBeltpackDefault>(item).m_ScreenFlipped;
}

PageRoleIOConfig_DefaultEditor_WMBeltpack::PageRoleIOConfig_DefaultEditor_WMBeltpack()
    : PageRoleIOConfig_DefaultEditor_Base(DeviceType_Wallmount,
                                          { { "Master Output Speaker", -12, 5307 },
                                            { "Master Output Headset", -12, 5308 },
                                            { "Sidetone Fader", -12, 5302 },
                                            { "Program Fader", -18, 5303 },
                                            { "Buzzer Fader", -24, 5304 } },
                                          true)
{
}

// Five fields for five captions. This kind has separate speaker and headset outputs in place of
// the single master output, so the faders start at index 2 instead of 1.
juce::Array<int*> PageRoleIOConfig_DefaultEditor_WMBeltpack::_GetLevels(KDeviceDefaults& item)
{
    auto& d = As<KWMBeltpackDefault>(item);
    return { &d.m_SpeakerMasterVolume, &d.m_HeadsetMasterVolume, &d.m_SidetoneFader, &d.m_ProgramFader,
             &d.m_BuzzerFader };
}

KDeviceDefaults::PartylineFaders& PageRoleIOConfig_DefaultEditor_WMBeltpack::_GetFaders(KDeviceDefaults& item)
{
    return As<KWMBeltpackDefault>(item).m_PartylineFaders;
}

bool* PageRoleIOConfig_DefaultEditor_WMBeltpack::_GetScreenFlipped(KDeviceDefaults& item)
{
    return &As<KWMBeltpackDefault>(item).m_ScreenFlipped;
}

PageRoleIOConfig_DefaultEditor_SpeakerStation::PageRoleIOConfig_DefaultEditor_SpeakerStation()
    : PageRoleIOConfig_DefaultEditor_Base(DeviceType_SpeakerStation,
                                          { { "Master Output Speaker", -12, 5307 },
                                            { "Master Output Headset", -12, 5308 },
                                            { "Master Output Ext Speaker 1", -12, 5309 },
                                            { "Master Output Ext Speaker 2", -12, 5310 },
                                            { "Sidetone Fader", -12, 5302 },
                                            { "Program Fader", -18, 5303 },
                                            { "Buzzer Fader", -24, 5304 } },
                                          false)
{
}

// Seven fields for seven captions: the four outputs take indexes 0 to 3, and the sidetone, program
// and buzzer faders take 4 to 6.
juce::Array<int*> PageRoleIOConfig_DefaultEditor_SpeakerStation::_GetLevels(KDeviceDefaults& item)
{
    auto& d = As<KSpeakerStationDefault>(item);
    return { &d.m_SpeakerMasterVolume,
             &d.m_HeadsetMasterVolume,
             &d.m_ExtSpeaker1MasterVolume,
             &d.m_ExtSpeaker2MasterVolume,
             &d.m_SidetoneFader,
             &d.m_ProgramFader,
             &d.m_BuzzerFader };
}

KDeviceDefaults::PartylineFaders& PageRoleIOConfig_DefaultEditor_SpeakerStation::_GetFaders(KDeviceDefaults& item)
{
    return As<KSpeakerStationDefault>(item).m_PartylineFaders;
}

// A double click takes the sidetone slider to -63, which equals LevelMinimum, whereas the other
// kinds use -12. The sidetone must stay first, because _IsLevelShown hides it by index 0.
PageRoleIOConfig_DefaultEditor_KWLAN::PageRoleIOConfig_DefaultEditor_KWLAN()
    : PageRoleIOConfig_DefaultEditor_Base(
        DeviceType_KWLAN,
        { { "Sidetone Fader", -63, 5302 }, { "Program Fader", -18, 5303 }, { "Buzzer Fader", -24, 5304 } }, false)
{
}

juce::Array<int*> PageRoleIOConfig_DefaultEditor_KWLAN::_GetLevels(KDeviceDefaults& item)
{
    auto& d = As<KWLANDefault>(item);
    return { &d.m_SidetoneFader, &d.m_ProgramFader, &d.m_BuzzerFader };
}

KDeviceDefaults::PartylineFaders& PageRoleIOConfig_DefaultEditor_KWLAN::_GetFaders(KDeviceDefaults& item)
{
    return As<KWLANDefault>(item).m_PartylineFaders;
}

// Load asks this while it builds the layout, so a change of working mode shows at the next Load
// and not at once.
bool PageRoleIOConfig_DefaultEditor_KWLAN::_IsLevelShown(int index) const
{
    return index != 0 || WorkingModeNow() >= WM_Development;
}

//==============================================================================
namespace
{
struct DefaultsTitle
{
    int entry;
    int deviceKind;
    const char* title;
};

// Links each selectable entry to its grid and title. The titles are kept untranslated and go
// through translate when shown.
constexpr DefaultsTitle kDefaultsTitles[] = {
    { DCPE_BeltpackDefaults, DeviceType_Beltpack, "BELTPACK DEFAULTS" },
    { DCPE_WallmountDefaults, DeviceType_Wallmount, "DESKTOP / WALLMOUNT DEFAULTS" },
    { DCPE_SpeakerStationDefaults, DeviceType_SpeakerStation, "SPEAKERSTATION DEFAULTS" },
    { DCPE_WirelessDefaults, DeviceType_KWLAN, "WIRELESS DEFAULTS" },
};
} // namespace

PageRoleIOConfig_DefaultEditor::PageRoleIOConfig_DefaultEditor() : Widget(juce::String(), 0)
{
    // addChildComponent leaves the grids invisible, so none appears until _UpdateTitle has chosen
    // one.
    for (auto* editor : { static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_Beltpack),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_WMBeltpack),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_SpeakerStation),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_KWLAN) })
        addChildComponent(editor);
}

PageRoleIOConfig_DefaultEditor::~PageRoleIOConfig_DefaultEditor() = default;

// A kind without a case of its own gets the beltpack grid, so the result is always a valid
// reference, though not proof that the kind was known.
PageRoleIOConfig_DefaultEditor_Base& PageRoleIOConfig_DefaultEditor::GetEditor(int deviceKind)
{
    switch (deviceKind)
    {
        case DeviceType_Wallmount: return m_WMBeltpack;
        case DeviceType_SpeakerStation: return m_SpeakerStation;
        case DeviceType_KWLAN: return m_KWLAN;
        default: return m_Beltpack;
    }
}

void PageRoleIOConfig_DefaultEditor::OnSystemConfigDataChange(SystemFile* system)
{
    // Hidden grids are loaded too, so switching the entry later only needs _UpdateTitle and no
    // reload.
    for (auto* editor : { static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_Beltpack),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_WMBeltpack),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_SpeakerStation),
                          static_cast<PageRoleIOConfig_DefaultEditor_Base*>(&m_KWLAN) })
        editor->Load(system);
    _UpdateTitle();
}

void PageRoleIOConfig_DefaultEditor::_UpdateTitle()
{
    // The old grid is hidden and forgotten first. If the entry has no row in the table,
    // m_ShownEditor then stays null and the title keeps its former text.
    if (m_ShownEditor != nullptr)
        m_ShownEditor->setVisible(false);
    m_ShownEditor = nullptr;

    for (const auto& entry : kDefaultsTitles)
        if (entry.entry == m_SelectedEntry)
        {
            GetTitleBar().m_Title = juce::translate(entry.title);
            GetTitleBar().repaint();
            m_ShownEditor = &GetEditor(entry.deviceKind);
            m_ShownEditor->setVisible(true);
        }
    // OnResized places only the shown grid, so a newly chosen one needs a fresh layout to get its
    // bounds.
    TrigRecalcLayout();
}

void PageRoleIOConfig_DefaultEditor::OnResized(juce::Rectangle<int> contentArea)
{
    if (m_ShownEditor != nullptr)
    {
        m_ShownEditor->setBounds(contentArea);
        // setBounds calls resized only when the size changes; the explicit call also lays out a
        // grid whose cells changed while its bounds stayed the same.
        m_ShownEditor->resized();
    }
}
