/*
 * Prepares an HTML viewer for hint texts, falling back to JUCE's default typeface when there is no
 * look and feel.
 */
#include "tool/pages/InfoComponent.h"

#include "widgets/look/KLookAndFeel.h"

InfoComponent::InfoComponent() : HTMLEditor(nullptr, false, nullptr)
{
    auto* lookAndFeel = KLookAndFeel::GetDefault();
    const auto typeface =
        lookAndFeel != nullptr ? lookAndFeel->GetTypeface(KLookAndFeel::TF_Regular) : juce::Font().getTypefacePtr();
    // Read once, at construction.
    style.textColour = findColour(TextColourId);
    style.SetupFonts(typeface, BaseFontSize);
    centreVertically = true;
}

InfoComponent::~InfoComponent() = default;
