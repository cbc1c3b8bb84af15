// Asks every running instance of a program (by its file name, e.g. "Dovrel.exe") to close, as the desktop does:
// WM_CLOSE to its top-level windows, then, for one still running after the grace time, the quit message to the
// threads that own its windows (JUCE's message loop takes it as the system's request to quit). Ends with 0 when
// a request went out, 1 when no such program runs. For scripts/test-windows --programs.
#include <cstdio>
#include <set>
#include <vector>
#include <windows.h>

#include "tests/platform/windows/ProgramProcesses.h"

namespace
{
struct Search
{
    std::set<DWORD> processes;
    std::vector<HWND> windows;
    std::set<DWORD> threads;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (search.processes.count(process) != 0)
    {
        search.threads.insert(thread);
        if (IsWindowVisible(window))
            search.windows.push_back(window);
    }
    return TRUE;
}

bool AnyRunning(const std::vector<HANDLE>& handles)
{
    for (const HANDLE handle : handles)
        if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT)
            return true;
    return false;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: close-program NAME.exe\n");
        return 2;
    }
    Search search;
    std::vector<HANDLE> handles;
    search.processes = FindProgramProcesses(argv[1]);
    for (const DWORD id : search.processes)
        if (const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, id))
            handles.push_back(handle);
    if (search.processes.empty())
    {
        std::fprintf(stderr, "close-program: %ls is not running\n", argv[1]);
        return 1;
    }
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    for (const HWND window : search.windows)
        PostMessageW(window, WM_CLOSE, 0, 0);
    std::printf("close-program: WM_CLOSE to %u window(s) of %ls\n", static_cast<unsigned>(search.windows.size()),
                argv[1]);
    for (int i = 0; i < 50 && AnyRunning(handles); ++i)
        Sleep(100);
    if (AnyRunning(handles))
    {
        // A program that lives on in the tray closes its window but keeps running: the system's quit request.
        for (const DWORD thread : search.threads)
            PostThreadMessageW(thread, WM_QUIT, 0, 0);
        std::printf("close-program: still running after WM_CLOSE; WM_QUIT to %u thread(s)\n",
                    static_cast<unsigned>(search.threads.size()));
    }
    for (const HANDLE handle : handles)
        CloseHandle(handle);
    return 0;
}
