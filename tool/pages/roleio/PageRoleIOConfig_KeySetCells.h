#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KTextEditorGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"

/** The key grid of the four key-set editors: the cells of one key (destination, operation mode, quiet
    environment, isolate, IFB, call button, alternative text), how they show a key and how an edit of a cell is
    written into the key. The editors decide which key, which destinations and which restrictions. Message
    thread. */
class PageRoleIOConfig_KeySetCells
{
public:
    /** Values of the operation-mode options beside the stored talk modes 0 to 2. */
    enum OptionValue
    {
        OV_Handsfree = -1,
        OV_Off = 5
    };

    /** The front-panel lock's hold on the first talk key. */
    struct Restrictions
    {
        bool talkThrough = false;
        bool handsfree = false;
        bool Any() const noexcept { return talkThrough || handsfree; }
    };

    /** The wireless app's grid has no quiet and no alternative-text cell and a shorter operation caption. */
    PageRoleIOConfig_KeySetCells(EditionCallback* callback, bool wireless);
    ~PageRoleIOConfig_KeySetCells();

    /** The role's lock on a key: talk-through (lock mode 3) and handsfree (lock mode 2), for key 0 of the main
        view; handsfreeAnyMainKey extends the handsfree hold to every key of the main view (beltpack). */
    static Restrictions GetRestrictions(int lockMode, int key, bool alternateView, bool handsfreeAnyMainKey);
    /** The key of the key set at the index; null without a key set or outside it. */
    static KChannelConfig::Ptr GetKey(const KKeySet* keySet, int index);

    /** Offers the document's destinations of the device type, those in use by the role disabled. */
    void UpdateDestinations(SystemFile& system, const KRole& role, bool channels, bool groupsAndOutputs, bool specials,
                            bool withoutMicKill, bool roles);
    /** "Talk Button" or "Button" (not translated). */
    void SetDestinationCaption(bool talkButton);

    /** Shows the key in the cells and decides which cells show. */
    void ShowKey(const KChannelConfig& key, Restrictions restrictions);
    /** Lays out the shown cells: two columns, or the wireless app's single right column. */
    void PlaceCells();

    /** Writes the edit of the reporting cell into the key; a value equal to the stored one writes and marks
        nothing. False when the source is none of the cells. */
    bool ApplyEdit(EditionCallbackSource* source, KChannelConfig& key);

    /** The operation-mode options for a destination type, or none (the cell does not show). */
    static juce::Array<int> GetOperationOptions(int destinationType, bool quietMode, Restrictions restrictions,
                                                bool wireless);
    static juce::String GetOptionText(int value);

    KGrid grid;
    KDropdownListGridCell destination;
    RadioButtonsGridCell operationMode;
    CF_OnOffButtonGridCell quiet;
    CF_OnOffButtonGridCell isolate;
    CF_OnOffButtonGridCell ifb;
    CF_OnOffButtonGridCell call;
    KTextEditorGridCell altText;

private:
    const bool m_Wireless;
    int m_DestinationType = -1;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_KeySetCells)
};
