/*
 * Places its items side by side, each with the same fixed maximum.
 */
#include "widgets/look/StretchableRow.h"

namespace
{
constexpr double kRowMaximum = -0.9;
}

StretchableRow::StretchableRow() : StretchableLayout(false) {}

// The third argument is the preferred size here, but the maximum in the column's method.
void StretchableRow::AddComponent(juce::Component* component, double minimum, double preferred, double /*unused*/)
{
    _AddItem(component, minimum, kRowMaximum, preferred);
}
