#pragma once

#include "widgets/look/StretchableLayout.h"

/** A split layout that places its components from left to right. Nests with StretchableColumn; saved as a
    "row" element with one "col" entry per layout item. */
class StretchableRow : public StretchableLayout
{
public:
    StretchableRow();

    /** Appends a component (null keeps an empty slot). Sizes as in juce::StretchableLayoutManager: positive
        pixels, negative proportions. The maximum is always 90 % of the row; the last argument is not used. */
    void AddComponent(juce::Component* component, double minimum, double preferred, double unused);
};
