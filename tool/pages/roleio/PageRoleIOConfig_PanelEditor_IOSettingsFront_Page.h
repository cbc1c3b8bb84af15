#pragma once

#include "document/SystemFile.h"
#include "model/config/KIOSettingsFront.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KEmptyGridCell.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"

#include <array>

/** The common base of the front I/O editor's pages: a grid over one front I/O setting whose cells write each
    edit straight into the setting's microphone records, only when the value differs. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsFront_Page : public KGrid, public EditionCallback
{
public:
    ~PageRoleIOConfig_PanelEditor_IOSettingsFront_Page() override;

    /** Keeps both and, when both are there, loads the cells from the item. */
    virtual void Set(SystemFile* system, KIOSettingsFront::Ptr item);

    const KIOSettingsFront::Ptr& GetItem() const noexcept { return m_Item; }

    /** The cells of one microphone, top to bottom as the page lays them out. */
    class MicCells
    {
    public:
        /** Captions and help ids in the order type, bandpass, gain, limiter, VOX threshold, VOX release,
            output limiter. */
        MicCells(EditionCallback* callback, const juce::StringArray& captions, const std::array<int, 7>& helpIds);

        /** Shows the microphone's values, clamped into the cells' ranges without writing them; no microphone
            disables the cells. */
        void Load(const KMic* mic);
        /** Writes the edit of a cell of this column into the microphone; true when the source was one of these
            cells and a value changed. */
        bool Write(EditionCallbackSource* source, KMic& mic);
        bool Owns(const EditionCallbackSource* source) const;
        /** Adds the eight cells (the empty one included) to a column of the grid. */
        void AddTo(KGrid& grid, int column);
        void SetEnabled(bool enabled);

        RadioButtonsGridCell type;
        CF_OnOffButtonGridCell bandpass;
        KSliderGridCell gain;
        CF_OnOffButtonGridCell limiter;
        KSliderGridCell voxThreshold;
        KSliderGridCell voxRelease;
        KEmptyGridCell spacer;
        KSliderGridCell outputLimiter;

        static constexpr int OptionDynamic = 1;
        static constexpr int OptionElectret = 2;
        static constexpr int ElectretGain = 34;
        static constexpr int DynamicGain = 42;
    };

protected:
    PageRoleIOConfig_PanelEditor_IOSettingsFront_Page() = default;

    /** Loads the cells; only called with both a document and an item. */
    virtual void _Load() = 0;
    /** The first microphone of that kind in the item, or null; a missing one is logged once per item. */
    KMic* _FindMic(int micKind);
    void _MarkModified(KMic& mic);

    SystemFile* m_pSystemFile = nullptr;
    KIOSettingsFront::Ptr m_Item;

private:
    const KIOSettingsFront* m_LoggedItem = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsFront_Page)
};
