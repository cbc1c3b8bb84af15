#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A custom row of a popup menu that draws a text and a second text (a keyboard shortcut) through the
    look-and-feel's own menu drawing. A disabled row neither highlights nor triggers its item.
    Message thread. */
class KMenuRow : public juce::PopupMenu::CustomComponent
{
public:
    /** A transparent-black text colour means: the menu's own text colours. */
    KMenuRow(const juce::String& text, const juce::String& secondText, bool enabled, bool ticked,
             juce::Colour textColour);
    ~KMenuRow() override;

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    /** The text the row is measured with. */
    juce::String GetMeasuredText() const;

private:
    juce::String m_Text;
    juce::String m_SecondText;
    bool m_Ticked;
    juce::Colour m_TextColour;

    JUCE_DECLARE_NON_COPYABLE(KMenuRow)
};
