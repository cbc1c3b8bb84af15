// Prints where a running program's window is, as "x y width height" of its client area in screen coordinates,
// so that a script clicks into it through the X server (Wine's desktop is one X window; the program's windows
// are not X windows of their own). The largest visible top-level window of the program counts. With --redraw the
// window is also invalidated whole, so that the program paints it afresh before a screenshot (under Wine the
// toolkit's own repaints wait for a vertical blank that never comes). Ends with 0 when one is shown, 1 when the
// program has none (yet). For scripts/test-windows.
#include <cstdio>
#include <set>
#include <windows.h>

#include "tests/platform/windows/ProgramProcesses.h"

namespace
{
struct Search
{
    std::set<DWORD> processes;
    HWND window = nullptr;
    RECT best {};
    long bestArea = 0;
};

BOOL CALLBACK ConsiderWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT client {};
    if (search.processes.count(process) == 0 || ! IsWindowVisible(window) || IsIconic(window)
        || ! GetClientRect(window, &client))
        return TRUE;
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    const long area = (long) client.right * client.bottom;
    if (area > search.bestArea)
    {
        search.bestArea = area;
        search.window = window;
        search.best = { origin.x, origin.y, origin.x + client.right, origin.y + client.bottom };
    }
    return TRUE;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool redraw = argc == 3 && lstrcmpW(argv[1], L"--redraw") == 0;
    if (argc != 2 && ! redraw)
    {
        std::fprintf(stderr, "usage: window-place [--redraw] NAME.exe\n");
        return 2;
    }
    Search search;
    search.processes = FindProgramProcesses(argv[argc - 1]);
    if (! search.processes.empty())
        EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
    if (search.bestArea == 0)
        return 1;
    if (redraw)
        RedrawWindow(search.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    std::printf("%ld %ld %ld %ld\n", search.best.left, search.best.top, search.best.right - search.best.left,
                search.best.bottom - search.best.top);
    return 0;
}
