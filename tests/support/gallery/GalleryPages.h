#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The gallery's pages; each is a component the window shows as its content, sized by the page itself. */
namespace gallery
{
/** Standard JUCE widgets in the toolkit's look-and-feel, the toolkit's pictures, and an open popup menu. */
std::unique_ptr<juce::Component> CreateStandardWidgetsPage();

/** A form grid with on/off, tick and radio cells in their states, and the toolkit's buttons above it. */
std::unique_ptr<juce::Component> CreateFormPage();

/** A page for the window chrome: the window draws the toolkit's title bar and a two-line tooltip shows. */
std::unique_ptr<juce::Component> CreateChromePage();

/** A stackable list container (one list empty, showing its message), a widget list with a selection,
    a flat check list with groups, a button bar, a two-column check list and icons. */
std::unique_ptr<juce::Component> CreateListsPage();

/** Called once the window is on screen: pages that show a popup open it here. */
void OnPageShown(juce::Component& page);

/** True once what the page shows for its screenshot is on screen: its popup open, its focus or selection set. */
bool IsPageComplete(juce::Component& page);

/** True while a window other than the page's own and tooltips, such as an open menu, shows on the desktop. */
bool IsPopupShowing(juce::Component& page);
} // namespace gallery
