#pragma once

#include "document/SystemFile.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/KTickButtonGridCell.h"
#include "widgets/lists/Widget.h"

#include <memory>

/** The grid of one device kind's defaults: fixed level cells (and the screen-flipped tick where the kind has
    one) in the left column, one level cell per partyline of the document in the right column. The grid owns
    all its cells; Load replaces the partyline cells, so a document update never piles up cells.
    Edits go straight into the document's defaults item. Message thread. */
class PageRoleIOConfig_DefaultEditor_Base : public KGrid, public EditionCallback
{
public:
    ~PageRoleIOConfig_DefaultEditor_Base() override;

    /** Rebuilds the layout from the document's defaults item of the kind (none: an empty grid). */
    void Load(SystemFile* system);

    void OnChange(EditionCallbackSource* source) override;

    int GetDeviceKind() const noexcept { return m_DeviceKind; }
    const KDeviceDefaults::Ptr& GetItem() const noexcept { return m_Item; }
    const juce::OwnedArray<KSliderGridCell>& GetFixedSliders() const noexcept { return m_FixedSliders; }
    const juce::OwnedArray<KSliderGridCell>& GetFaderCells() const noexcept { return m_FaderCells; }
    KTickButtonGridCell* GetScreenFlippedCell() const noexcept { return m_ScreenFlipped.get(); }
    /** The note naming the partylines beyond the item's levels; empty when every partyline has one. */
    const juce::String& GetNoLevelText() const noexcept { return m_NoLevelText; }

    static constexpr int FaderHelpId = 5306;
    static constexpr int LevelMinimum = -63;
    static constexpr int LevelMidpoint = -12;
    static constexpr int LevelMaximum = 0;

protected:
    /** One fixed level cell: caption, double-click value, help id. */
    struct LevelCell
    {
        const char* caption;
        int doubleClickValue;
        int helpId;
    };

    PageRoleIOConfig_DefaultEditor_Base(int deviceKind, std::initializer_list<LevelCell> levels, bool screenFlipped);

    /** The item's field behind each fixed level cell, in the cells' order. */
    virtual juce::Array<int*> _GetLevels(KDeviceDefaults& item) = 0;
    virtual KDeviceDefaults::PartylineFaders& _GetFaders(KDeviceDefaults& item) = 0;
    virtual bool* _GetScreenFlipped(KDeviceDefaults&) { return nullptr; }
    /** Whether a fixed cell is laid out now (all of them, unless a kind says otherwise). */
    virtual bool _IsLevelShown(int) const { return true; }

private:
    const int m_DeviceKind;
    SystemFile::Ptr m_SystemFile;
    KDeviceDefaults::Ptr m_Item;
    juce::OwnedArray<KSliderGridCell> m_FixedSliders;
    std::unique_ptr<KTickButtonGridCell> m_ScreenFlipped;
    juce::OwnedArray<KSliderGridCell> m_FaderCells;
    std::unique_ptr<KGridCell> m_NoLevelNote;
    juce::String m_NoLevelText;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DefaultEditor_Base)
};

/** Beltpack defaults (78). */
class PageRoleIOConfig_DefaultEditor_Beltpack : public PageRoleIOConfig_DefaultEditor_Base
{
public:
    PageRoleIOConfig_DefaultEditor_Beltpack();

protected:
    juce::Array<int*> _GetLevels(KDeviceDefaults& item) override;
    KDeviceDefaults::PartylineFaders& _GetFaders(KDeviceDefaults& item) override;
    bool* _GetScreenFlipped(KDeviceDefaults& item) override;
};

/** Desktop / wall-mount station defaults (80). */
class PageRoleIOConfig_DefaultEditor_WMBeltpack : public PageRoleIOConfig_DefaultEditor_Base
{
public:
    PageRoleIOConfig_DefaultEditor_WMBeltpack();

protected:
    juce::Array<int*> _GetLevels(KDeviceDefaults& item) override;
    KDeviceDefaults::PartylineFaders& _GetFaders(KDeviceDefaults& item) override;
    bool* _GetScreenFlipped(KDeviceDefaults& item) override;
};

/** Speaker-station defaults (77). */
class PageRoleIOConfig_DefaultEditor_SpeakerStation : public PageRoleIOConfig_DefaultEditor_Base
{
public:
    PageRoleIOConfig_DefaultEditor_SpeakerStation();

protected:
    juce::Array<int*> _GetLevels(KDeviceDefaults& item) override;
    KDeviceDefaults::PartylineFaders& _GetFaders(KDeviceDefaults& item) override;
};

/** Wireless-app defaults (255); its sidetone level is a developer setting (working mode 3 and up). */
class PageRoleIOConfig_DefaultEditor_KWLAN : public PageRoleIOConfig_DefaultEditor_Base
{
public:
    PageRoleIOConfig_DefaultEditor_KWLAN();

protected:
    juce::Array<int*> _GetLevels(KDeviceDefaults& item) override;
    KDeviceDefaults::PartylineFaders& _GetFaders(KDeviceDefaults& item) override;
    bool _IsLevelShown(int index) const override;
};

/** The device-defaults editor of the role and I/O settings page: the grid of the selected defaults entry
    under the entry's title. The page sets the entry, loads the grids after every document change and then
    calls _UpdateTitle. Message thread. */
class PageRoleIOConfig_DefaultEditor : public Widget
{
public:
    PageRoleIOConfig_DefaultEditor();
    ~PageRoleIOConfig_DefaultEditor() override;

    /** Loads the four grids (78, 80, 77, 255) from the document (may be null), then re-titles. */
    void OnSystemConfigDataChange(SystemFile* system);
    /** Shows the grid and the title of the selected entry; any other entry shows no grid. */
    void _UpdateTitle();
    void OnResized(juce::Rectangle<int> contentArea) override;

    /** A DeviceConfigPageEntries value; -1 at first. */
    int m_SelectedEntry = -1;

    PageRoleIOConfig_DefaultEditor_Base* GetShownEditor() const noexcept { return m_ShownEditor; }
    PageRoleIOConfig_DefaultEditor_Base& GetEditor(int deviceKind);
    juce::String GetTitle() { return GetTitleBar().m_Title; }

private:
    PageRoleIOConfig_DefaultEditor_Beltpack m_Beltpack;
    PageRoleIOConfig_DefaultEditor_WMBeltpack m_WMBeltpack;
    PageRoleIOConfig_DefaultEditor_SpeakerStation m_SpeakerStation;
    PageRoleIOConfig_DefaultEditor_KWLAN m_KWLAN;
    PageRoleIOConfig_DefaultEditor_Base* m_ShownEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DefaultEditor)
};
