#pragma once

// Xlib's macros clash with JUCE's names: include this after JUCE's headers, and Xlib's own after it.
typedef struct _XDisplay Display;

namespace testsupport
{
/** The test's X server, over a connection kept open for the whole run, with the window-manager atoms that JUCE
    only looks up already interned. A bare Xvfb has no window manager to create them, and a new window's
    properties would otherwise be set with atom 0 (BadAtom aborts the process). Call it before the first window
    opens (a namespace-scope constant in the test does); null when there is no display. */
Display* X11TestDisplay();

/** Interns on a connection the window-manager atoms that JUCE only looks up (see above). */
void InternWindowManagerAtoms(Display* display);

/** Presses or releases a key through XTest, as a user at the keyboard would; false when that is not possible. */
bool X11FakeKey(unsigned long keysym, bool down);

/** Clicks the first button at a point of the screen through XTest, as a user with the mouse would; false when
    that is not possible. */
bool X11FakeClick(int x, int y);

/** The window that has the keyboard focus (the root window or 0 when no window of a program has it). */
unsigned long X11FocusWindow();

/** Where a top-level window stands among the screen's windows, the frontmost last; -1 when it is not there (or
    there is no display). */
int X11StackingIndex(unsigned long window);

/** Asks a window to close, on the given connection, as a window manager's close button does (WM_DELETE_WINDOW). */
void X11RequestWindowClose(Display* display, unsigned long window);
} // namespace testsupport
