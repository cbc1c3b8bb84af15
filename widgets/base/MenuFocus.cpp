/*
 * Returns keyboard focus through the opener's window, provided the opener is still showing.
 */
#include "widgets/base/MenuFocus.h"

void ReturnFocusAfterMenu(juce::Component* opener)
{
    if (opener == nullptr || ! opener->isShowing())
        return;
    if (auto* peer = opener->getPeer())
        peer->grabFocus();
}
