#pragma once

#include "widgets/buttons/KBaseButtonWithLabel.h"

/** A caption with a tick box (an image button showing the empty or the ticked box). Clicks are reported;
    the owner sets the new state. Message thread. */
class KTickButton : public KBaseButtonWithLabel
{
public:
    KTickButton(const juce::String& caption, int textColourId, int helpId);
    ~KTickButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE(KTickButton)
};
