#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/editors/KSlider.h"

/** A form row holding one KSlider that reports with the cell as source, and gives its value back as a whole
    number on the display step. Message thread. */
class KSliderGridCell : public KGridCell, public EditionCallbackSource
{
public:
    /** The last two integers have no effect. */
    KSliderGridCell(EditionCallback* callback, const juce::String& caption, const juce::String& unit, int minimum,
                    int midpoint, int maximum, int defaultValue, int helpId, int unused1 = 0, int unused2 = 0);
    ~KSliderGridCell() override;

    /** The value rounded, halves up, to the nearest value the label can tell apart. */
    int Get() const;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE(KSliderGridCell)
};
