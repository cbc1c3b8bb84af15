#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A captioned choice among a few options identified by integer ids: the caption fills the left half and
    the options share the right half in one row. A click presses its option, releases the others and reports
    the edit at once; values the owner sets are not reported. Message thread. */
class RadioButtons : public juce::Component, public EditionCallbackSource
{
public:
    /** One option, drawn like a header page button. */
    class RB : public juce::Button
    {
    public:
        RB(RadioButtons& owner, int id, const juce::String& text);
        ~RB() override;

        void clicked() override;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;

        int GetId() const { return m_Id; }
        const juce::String& GetText() const { return m_Text; }

    private:
        RadioButtons& m_Owner;
        int m_Id;
        juce::String m_Text;
        std::unique_ptr<juce::DropShadower> m_Shadower;

        JUCE_DECLARE_NON_COPYABLE(RB)
    };

    /** A null source reports the widget itself. */
    RadioButtons(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption, int helpId);
    ~RadioButtons() override;

    void AddOption(int id, const juce::String& text);
    /** Removes every option; the selected id stays as it was. Not from within an option's click. */
    void RemoveAllOptions();

    /** Presses the option with this id (none when no option has it) without reporting. */
    void SetSelectedOption(int id)
    {
        m_SelectedId = id;
        for (auto* option : m_Options)
            option->setToggleState(option->GetId() == id, juce::dontSendNotification);
    }

    int GetSelectedOption() const { return m_SelectedId; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    KLabel& GetCaption() { return m_Caption; }
    const juce::OwnedArray<RB>& GetOptions() const { return m_Options; }

private:
    void _OnOptionClicked(int id);

    EditionCallbackCaller m_Caller;
    KLabel m_Caption;
    int m_BackgroundColourId;
    juce::OwnedArray<RB> m_Options;
    int m_SelectedId = -1;
    HelpHandler m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(RadioButtons)
};
