/*
 * Assembles a labelled tick box by making an image button, listening to it and handing it to the
 * base class, which then owns it.
 */
#include "widgets/buttons/KTickButton.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/buttons/SVGButton.h"

KTickButton::KTickButton(const juce::String& caption, int textColourId, int helpId)
    : KBaseButtonWithLabel(caption, textColourId, CPID_Transparent, helpId, 1.0f, 3)
{
    auto box =
        std::make_unique<SVGButton>(KLayoutManager::MT_None, ImageResources::IMG_CheckOff, ImageResources::IMG_CheckOn,
                                    CPID_WidgetContent_Fg, CPID_SelectedWidgetContent_Fg, helpId);
    box->addListener(this);
    addAndMakeVisible(*box);
    _SetToggle(std::move(box));
}

KTickButton::~KTickButton()
{
    // The box outlives this destructor body, as the base destroys it later, so the listener can
    // still be removed.
    if (auto* box = GetToggle())
        box->removeListener(this);
}
