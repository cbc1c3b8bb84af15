#pragma once

#include "foundation/KDropdownListItem.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/lists/FlatList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "User Interface Settings" section of the preferences: "Show initial help overlay" and, in working modes
    3 and 4, "Auto-load last file" as a check list; every click stores both settings at once (an absent entry
    as false). Message thread. */
class PopupSettings_UserInterfaceSettings : public juce::Component, public EditionCallback
{
public:
    PopupSettings_UserInterfaceSettings();
    ~PopupSettings_UserInterfaceSettings() override;

    void OnChange(EditionCallbackSource* source) override;
    void resized() override;

    FlatList& GetList() noexcept { return m_List; }

    static constexpr int HelpOverlayID = 1;
    static constexpr int AutoLoadID = 2;

private:
    FlatList m_List;
    KDropdownListItemCollection::Ptr m_Entries;

    JUCE_DECLARE_NON_COPYABLE(PopupSettings_UserInterfaceSettings)
};
