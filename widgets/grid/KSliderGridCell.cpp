/*
 * Lays one slider across the row inside the side margins and turns its fractional position into a
 * whole number on the step that the label shows.
 */
#include "widgets/grid/KSliderGridCell.h"

#include "widgets/look/ColourPalette.h"

#include <cmath>
#include <limits>

KSliderGridCell::KSliderGridCell(EditionCallback* callback, const juce::String& caption, const juce::String& unit,
                                 int minimum, int midpoint, int maximum, int defaultValue, int helpId, int, int)
    : slider(callback, this, caption, unit, minimum, midpoint, maximum, defaultValue, helpId, CPID_Transparent)
{
    addAndMakeVisible(slider);
}

KSliderGridCell::~KSliderGridCell() = default;

int KSliderGridCell::Get() const
{
    const RLNSlider& rln = slider.valueSlider;
    const double v = rln.slider.getValue();

    // The label shows v * scale with `decimals` places, so one shown step is 1 / (scale * 10^decimals) value
    // units; values closer together than one unit round to whole numbers.
    double step = 1.0;
    // A scale of 0.01 with one decimal gives 1 / (0.01 * 10) = 10; a zero or non-finite scale
    // keeps the step at 1.
    if (rln.scale != 0.0 && std::isfinite(rln.scale))
        step = std::round(std::abs(1.0 / (rln.scale * std::pow(10.0, (double) juce::jmax(0, rln.decimals)))));
    // Scale 1 with one decimal gives 0.1, which rounds to 0 and must not become the divisor below.
    step = juce::jmax(1.0, step);

    // With step 10, 47 gives floor(4.7 + 0.5) * 10 = 50, and -25 gives -20.
    const double rounded = std::floor(v / step + 0.5) * step;
    // Limited while still a double, as casting a value outside the int range is undefined.
    return (int) juce::jlimit((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                              rounded);
}

void KSliderGridCell::resized()
{
    slider.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KSliderGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KSliderGridCell::SetSelected(bool) {}
