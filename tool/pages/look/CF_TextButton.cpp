/*
 * Fixes the colours of the toolkit's text button and leaves only the text to the caller.
 */
#include "tool/pages/look/CF_TextButton.h"

#include "widgets/look/ColourPalette.h"

CF_TextButton::CF_TextButton(const juce::String& text)
    : KTextButton(text, CPID_WidgetOptionalButton_Fg, CPID_WidgetOptionalButton_Bkg, CPID_WidgetOptionalButton_Down_Fg,
                  CPID_WidgetOptionalButton_Down_Bkg, 0, false)
{
}
