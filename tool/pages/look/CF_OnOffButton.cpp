/*
 * Passes preset captions and colours to the toolkit's on/off switch and its grid cell; "ON" and
 * "OFF" are translated once, at construction.
 */
#include "tool/pages/look/CF_OnOffButton.h"

#include "widgets/look/ColourPalette.h"

CF_OnOffButton::CF_OnOffButton(const juce::String& caption, int helpId)
    : KOnOffButton(caption, juce::translate("ON"), juce::translate("OFF"), CPID_WidgetOptionContent_Fg,
                   CPID_Transparent, helpId)
{
}

CF_OnOffButtonGridCell::CF_OnOffButtonGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : KOnOffButtonGridCell(callback, caption, juce::translate("ON"), juce::translate("OFF"), helpId)
{
}
