#pragma once

#include "document/SystemFile.h"
#include "widgets/lists/StackableListContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PopupAdvancedNetworkSettings;

/** One page of the advanced network settings popup. A page never writes to the document while the user edits:
    its reset copies the document's values into temporary values, the user edits those, and APPLY writes them
    back. Every store outside a reset marks the page changed and restarts the popup's evaluation. Message
    thread only. */
class PopupAdvancedNetworkSettings_BasePage : public juce::Component
{
public:
    explicit PopupAdvancedNetworkSettings_BasePage(PopupAdvancedNetworkSettings& popup);
    ~PopupAdvancedNetworkSettings_BasePage() override;

    /** Copies the page's values from the document into its temporary values and editors; nothing without a
        document. */
    virtual void ResetFromSystemConfigData() = 0;
    /** Appends the page's warning (HTML allowed) when the page has changes. */
    virtual void GetConfirmationTextIfNeeded(juce::StringArray& texts) = 0;
    /** Writes the temporary values into the document; true when done. */
    virtual bool ApplyChanges() = 0;
    /** False while one of the page's editors holds an invalid value. */
    virtual bool CanSwitchToAnotherContext() = 0;

    void SetTempBoolValue(const juce::String& name, bool value);
    void SetTempIntValue(const juce::String& name, int value);
    void SetTempStringValue(const juce::String& name, const juce::String& value);
    /** The stored values; false, 0 and "" for names never stored. */
    bool GetTempBoolValue(const juce::String& name) const;
    int GetTempIntValue(const juce::String& name) const;
    juce::String GetTempStringValue(const juce::String& name) const;

    void resized() override;

    PopupAdvancedNetworkSettings* const m_pPopup;
    SystemFile::Ptr m_pSystemFile;
    StackableListContainer m_ListContainer { {}, 0 };
    bool m_bReset = false;
    bool m_bChanged = false;

private:
    /** A store outside a reset is an edit, also when the value did not change. */
    void _OnStore();

    juce::HashMap<juce::String, bool> m_BoolValues { 101 };
    juce::HashMap<juce::String, int> m_IntValues { 101 };
    juce::HashMap<juce::String, juce::String> m_TextValues { 101 };

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_BasePage)
};
