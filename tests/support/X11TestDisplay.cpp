/*
 * Plays the keyboard, the mouse and the window manager for tests that open real X windows. The
 * functions that take no connection share the one X11TestDisplay opens on first use, and without a
 * display they report failure through their return value. Requests that get no reply are followed
 * by XSync, so the server has processed them when the function returns, though the window's
 * program may not have reacted yet.
 */
#include "tests/support/X11TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport
{
void InternWindowManagerAtoms(Display* display)
{
    static const char* const names[] = {
        "WM_PROTOCOLS",
        "WM_TAKE_FOCUS",
        "WM_DELETE_WINDOW",
        "WM_CHANGE_STATE",
        "WM_STATE",
        "_NET_WM_PING",
        "_NET_WM_NAME",
        "_NET_WM_PID",
        "_NET_WM_ICON",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_FULLSCREEN",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_ALLOWED_ACTIONS",
        "_NET_ACTIVE_WINDOW",
        "_NET_FRAME_EXTENTS",
        "_NET_REQUEST_FRAME_EXTENTS",
        "_MOTIF_WM_HINTS",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
        "UTF8_STRING",
    };
    // False creates an atom that does not exist yet. Atoms belong to the server and not to a
    // connection, so lookups by other clients find them too.
    for (const char* name : names)
        XInternAtom(display, name, False);
    XSync(display, False);
}

Display* X11TestDisplay()
{
    // The initialiser runs once, so a failed open is not tried again: later calls return null as
    // well.
    static Display* const display = [] {
        Display* d = XOpenDisplay(nullptr);
        if (d != nullptr)
            InternWindowManagerAtoms(d);
        return d;
    }();
    return display;
}

bool X11FakeKey(unsigned long keysym, bool down)
{
    Display* display = X11TestDisplay();
    if (display == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    // XTest wants a key, not a symbol; 0 means that no key of the layout carries the symbol.
    // Modifiers are left to the caller: the keysym for "A" presses the same key as "a", without
    // Shift.
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

bool X11FakeClick(int x, int y)
{
    Display* display = X11TestDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    // A button event carries no position and lands where the pointer is, so the move has to come
    // first.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
}

unsigned long X11FocusWindow()
{
    Display* display = X11TestDisplay();
    if (display == nullptr)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

int X11StackingIndex(unsigned long window)
{
    Display* display = X11TestDisplay();
    if (display == nullptr || window == 0)
        return -1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int index = -1;
    // The children come from bottom to top: of A, B and C, the frontmost C gives 2. These are
    // direct children of the root only, so a window inside another one gives -1.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == window)
                index = (int) i;
    if (children != nullptr)
        XFree(children);
    return index;
}

void X11RequestWindowClose(Display* display, unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}
} // namespace testsupport
