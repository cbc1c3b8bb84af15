/*
 * Stacks its items from top to bottom and passes their size limits on unchanged.
 */
#include "widgets/look/StretchableColumn.h"

StretchableColumn::StretchableColumn() : StretchableLayout(true) {}

void StretchableColumn::AddComponent(juce::Component* component, double minimum, double maximum, double preferred)
{
    _AddItem(component, minimum, maximum, preferred);
}
