#pragma once

#include "widgets/buttons/KTextButton.h"

/** The tool's preset text button: the optional-button colours, no help id, no drop shadow. The diagnostics
    window uses it. Message thread. */
class CF_TextButton : public KTextButton
{
public:
    explicit CF_TextButton(const juce::String& text);
};
