// Prints where a running program's window is, as the harness of scripts/test-windows --programs needs it to
// screenshot and click that window rather than whatever the screen shows: "X Y WIDTH HEIGHT" of the client area of
// the largest visible top-level window of the program (by its file name, e.g. "Ludrin.exe"), in desktop pixels.
// Ends with 0 when it printed one, 1 when the program runs without a visible window or does not run.
#include <cstdio>
#include <set>
#include <windows.h>

#include <tlhelp32.h>

namespace
{
struct Search
{
    std::set<DWORD> processes;
    HWND largest = nullptr;
    long area = 0;
};

BOOL CALLBACK ConsiderWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT client {};
    if (search.processes.count(process) != 0 && IsWindowVisible(window) && ! IsIconic(window)
        && GetClientRect(window, &client))
    {
        const long area = (client.right - client.left) * (client.bottom - client.top);
        if (area > search.area)
        {
            search.area = area;
            search.largest = window;
        }
    }
    return TRUE;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: program-window NAME.exe\n");
        return 2;
    }
    Search search;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE)
    {
        PROCESSENTRY32W entry {};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            if (lstrcmpiW(entry.szExeFile, argv[1]) == 0)
                search.processes.insert(entry.th32ProcessID);
        CloseHandle(snapshot);
    }
    EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
    if (search.largest == nullptr)
        return 1;
    RECT client {};
    GetClientRect(search.largest, &client);
    POINT origin { 0, 0 };
    ClientToScreen(search.largest, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left, client.bottom - client.top);
    return 0;
}
