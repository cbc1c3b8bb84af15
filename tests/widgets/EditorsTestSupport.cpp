#include "tests/widgets/EditorsTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace
{
/** On an X server without a window manager some atoms that JUCE only looks up do not exist yet, and a
    window's first properties would then be set with atom 0 (BadAtom, which aborts the process). Interning
    them first, over a connection kept open so the server does not reset, lets test windows open. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        static const char* const names[] = {
            "WM_PROTOCOLS",       "WM_TAKE_FOCUS",        "WM_DELETE_WINDOW",       "_NET_WM_PING",
            "WM_CHANGE_STATE",    "WM_STATE",             "_NET_WM_WINDOW_TYPE",    "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_MOTIF_WM_HINTS",
            "_NET_WM_ALLOWED_ACTIONS",
        };
        for (const char* name : names)
            XInternAtom(display, name, False);
        XSync(display, False);
    }

    Display* display = nullptr;
};

const WindowManagerAtoms atoms;
} // namespace

namespace editorstest
{
bool FakeKey(unsigned long keysym, bool down)
{
    if (atoms.display == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(atoms.display, &event, &error, &major, &minor))
        return false;
    const KeyCode code = XKeysymToKeycode(atoms.display, (KeySym) keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(atoms.display, code, down ? True : False, CurrentTime);
    XSync(atoms.display, False);
    return true;
}

juce::File ScreenshotFolder()
{
    const char* build = std::getenv("TARVIK_BUILD_DIR");
    auto folder = juce::File(build != nullptr ? build : juce::File::getCurrentWorkingDirectory().getFullPathName())
                      .getChildFile("screenshots");
    folder.createDirectory();
    return folder;
}

int FirstXOfColour(const juce::Image& image, int y, juce::Colour colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) == colour)
            return x;
    return -1;
}
} // namespace editorstest
