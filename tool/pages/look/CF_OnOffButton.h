#pragma once

#include "widgets/buttons/KOnOffButton.h"
#include "widgets/grid/KOnOffButtonGridCell.h"

/** The tool's preset on/off switch: "ON" and "OFF" (translated), the option text colour on a transparent
    background. The role, I/O, device-default and system configuration pages use it. Message thread. */
class CF_OnOffButton : public KOnOffButton
{
public:
    CF_OnOffButton(const juce::String& caption, int helpId);
};

/** The preset switch as a grid cell; edits reach the callback through the cell's EditionCallbackCaller. */
class CF_OnOffButtonGridCell : public KOnOffButtonGridCell
{
public:
    CF_OnOffButtonGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
};
