/*
 * Turns juce::Slider callbacks into reports through editionCaller. The two flags carry the state
 * between callbacks: dragging holds reports back until the drag ends, and valueChanged tells the
 * end whether a change arrived in between.
 */
#include "widgets/editors/KSlider.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
juce::Font UnitFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular;
    return juce::Font(17.5f);
}
} // namespace

KSlider::KSlider(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption,
                 const juce::String& unit, int minimum, int midpoint, int maximum, int defaultValue, int helpId,
                 int backgroundColour)
    : captionLabel(caption), unitLabel(unit), backgroundColourId(backgroundColour),
      valueSlider(minimum, midpoint, maximum, defaultValue, this), helpHandler(this, helpId)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = source != nullptr ? source : this;
    editionCaller.m_Throttled = false;

    captionLabel.colourID = CPID_WidgetOptionContent_Fg;
    unitLabel.colourID = CPID_WidgetOptionContent_Fg;
    unitLabel.setFont(UnitFont(), 0);
    HelpHandler::PreventTriggerFrom(&valueSlider);

    // An opaque component must fill its whole area, so this may be set only when paint fills with
    // a solid colour.
    setOpaque(backgroundColourId >= 0 && findColour(backgroundColourId).isOpaque());
    setWantsKeyboardFocus(true);

    addAndMakeVisible(captionLabel);
    addAndMakeVisible(unitLabel);
    addAndMakeVisible(valueSlider);
}

KSlider::~KSlider() = default;

void KSlider::paint(juce::Graphics& g)
{
    if (backgroundColourId >= 0)
        g.fillAll(findColour(backgroundColourId));
}

void KSlider::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    captionLabel.setBounds(0, 0, W / 2, H);
    const int sliderX = captionLabel.getRight();
    // The slider takes the rest, so no pixel is lost on odd widths: 301 splits into 150 and 151.
    valueSlider.setBounds(sliderX, 0, W - sliderX, H);

    // The width is adjusted before it is read below to right-align the unit against the slider,
    // over the end of the caption's half.
    unitLabel.AdjustWidth((int) ((float) H * 0.5f));
    unitLabel.setBounds(sliderX - unitLabel.getWidth(), (H - unitLabel.getHeight()) / 2, unitLabel.getWidth(),
                        unitLabel.getHeight());
}

void KSlider::sliderDragStarted(juce::Slider*)
{
    // Changes outside a drag leave this flag set, so it must be cleared here or an unchanged drag
    // would report.
    valueChanged = false;
    dragging = true;
}

void KSlider::sliderValueChanged(juce::Slider*)
{
    valueChanged = true;
    if (! dragging)
        editionCaller.Notify();
}

void KSlider::sliderDragEnded(juce::Slider*)
{
    // Cleared before the report, so a value change arriving during the callback counts as outside
    // the drag.
    dragging = false;
    if (valueChanged)
        editionCaller.Notify();
}
