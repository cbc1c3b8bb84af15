// Needs the framework's X11 declarations, which only this file sees (compiled without the shared
// precompiled header, which leaves them out).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "hub/tray/SystemTrayPresence.h"

unsigned long FindSystemTray()
{
    auto* system = juce::XWindowSystem::getInstance();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;
    auto* x = juce::X11Symbols::getInstance();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const int screen = x->xScreenNumberOfScreen(x->xDefaultScreenOfDisplay(display));
    const juce::String selection = "_NET_SYSTEM_TRAY_S" + juce::String(screen);
    const ::Atom atom = x->xInternAtom(display, selection.toRawUTF8(), False);
    return atom == None ? 0 : (unsigned long) x->xGetSelectionOwner(display, atom);
}
