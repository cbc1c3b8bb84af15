#pragma once

#include "widgets/look/StretchableLayout.h"

/** A split layout that places its components from top to bottom. Nests with StretchableRow; saved as a
    "col" element with one "row" entry per layout item. */
class StretchableColumn : public StretchableLayout
{
public:
    StretchableColumn();

    /** Appends a component (null keeps an empty slot). Sizes as in juce::StretchableLayoutManager: positive
        pixels, negative proportions. */
    void AddComponent(juce::Component* component, double minimum, double maximum, double preferred);
};
