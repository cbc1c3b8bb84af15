#pragma once

// The running processes of a program, by its file name (e.g. "Dovrel.exe", any case): for the helpers that
// scripts/test-windows runs under Wine.
#include <set>
#include <windows.h>

#include <tlhelp32.h>

inline std::set<DWORD> FindProgramProcesses(const wchar_t* name)
{
    std::set<DWORD> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, name) == 0)
            found.insert(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}
