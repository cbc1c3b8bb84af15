/*
 * Covers what setup needs from the shell and the loader: known folders, shortcut files, a start
 * with the desktop user's rights, and resources embedded in the program. The shortcut functions
 * hold a ComScope for the length of the call and release their interfaces before it ends. Paths
 * come in as UTF-8, are widened for the system calls and are narrowed again on the way out.
 * Failure is an empty string or false, in some functions with a reason in error.
 */
#include "platform/windows/InstallerSystem.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace platform
{
namespace
{
/** COM for the calling thread, as long as this lives. */
class ComScope
{
public:
    // A thread that already has COM in this mode yields S_FALSE, which is a success and must be
    // balanced as well. If it runs in another mode the call fails, and CoUninitialize would then
    // undo somebody else's initialisation.
    ComScope() : m_Result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_Result))
            CoUninitialize();
    }

private:
    const HRESULT m_Result;
};

std::string WithoutTrailingSeparator(std::wstring path)
{
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return Narrow(path);
}
} // namespace

std::string GetInstallFolder(InstallFolder folder)
{
    wchar_t path[MAX_PATH] = {};
    switch (folder)
    {
        case InstallFolder::ProgramFiles:
            // The last FALSE asks for the location without creating the folder.
            if (! SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, FALSE))
                return {};
            break;
        case InstallFolder::AppData:
            if (! SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE))
                return {};
            break;
        case InstallFolder::CommonPrograms:
            if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path)))
                return {};
            break;
    }
    return WithoutTrailingSeparator(path);
}

bool CreateShellLink(const std::string& target, const std::string& linkPath, std::string& error)
{
    // Declared before the interface pointers, so COM is left after they have been released.
    const ComScope com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    {
        error = "no shell link object";
        return false;
    }
    bool saved = false;
    if (FAILED(link->SetPath(Widen(target).c_str())) || FAILED(link->SetDescription(L"")))
        error = "target not taken";
    else
    {
        // The link object saves itself through a second interface, which carries its own reference
        // and needs its own Release.
        IPersistFile* file = nullptr;
        if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
            error = "no file interface";
        else
        {
            saved = SUCCEEDED(file->Save(Widen(linkPath).c_str(), TRUE));
            if (! saved)
                error = "not saved";
            file->Release();
        }
    }
    link->Release();
    return saved;
}

bool ReadShellLinkTarget(const std::string& linkPath, std::string& target)
{
    const ComScope com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool read = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
    {
        wchar_t path[MAX_PATH] = {};
        PIDLIST_ABSOLUTE item = nullptr;
        // Loading does not resolve the link, so the target may be gone and its stored path is
        // still read.
        if (SUCCEEDED(file->Load(Widen(linkPath).c_str(), STGM_READ)))
        {
            // The item list holds the wide path; the path field may be kept in the ANSI code page.
            if (SUCCEEDED(link->GetIDList(&item)) && item != nullptr && SHGetPathFromIDListW(item, path))
                read = true;
            else
                read = SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH));
            // The list belongs to the caller once GetIDList hands it over, whether or not a path
            // could be made of it.
            if (item != nullptr)
                CoTaskMemFree(item);
            if (read)
                target = Narrow(path);
        }
        file->Release();
    }
    link->Release();
    return read;
}

bool StartAsDesktopUser(const std::string& program, std::string& error)
{
    // A child of the shell's process gets the shell's token: the desktop user's, not elevated.
    const HWND shellWindow = GetShellWindow();
    DWORD shellId = 0;
    if (shellWindow == nullptr || GetWindowThreadProcessId(shellWindow, &shellId) == 0 || shellId == 0)
    {
        error = "no desktop shell to start it from";
        return false;
    }
    // Naming a process as the parent of a new one takes just this right.
    const HANDLE shell = OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shellId);
    if (shell == nullptr)
    {
        error = "the desktop shell cannot be reached";
        return false;
    }

    SIZE_T size = 0;
    // This call is expected to fail: it has no buffer and reports the size needed for one
    // attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> buffer(size);
    auto* const attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    bool started = false;
    if (InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    {
        // The attribute list keeps the address of this variable, not its value, so it has to live
        // until the list is deleted.
        HANDLE parent = shell;
        if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent, sizeof parent,
                                      nullptr, nullptr))
        {
            STARTUPINFOEXW startup {};
            // The size is that of the extended structure; together with
            // EXTENDED_STARTUPINFO_PRESENT it makes the system look at the attribute list, without
            // which the child would get the caller's own token.
            startup.StartupInfo.cb = sizeof startup;
            startup.lpAttributeList = attributes;
            PROCESS_INFORMATION process {};
            const auto path = Widen(program);
            auto commandLine = QuoteArgument(path);
            // C:\App\run.exe starts in C:\App rather than in the caller's current folder.
            auto folder = path.substr(0, path.find_last_of(L"\\/"));
            started =
                CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                               nullptr, folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &process)
                != FALSE;
            if (started)
            {
                // Closing the handles does not end the program; nobody here waits for it.
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
            }
            else
                error = "not started (system error " + std::to_string(GetLastError()) + ")";
        }
        else
            error = "the desktop shell cannot be its parent";
        DeleteProcThreadAttributeList(attributes);
    }
    else
        error = "no process attributes";
    CloseHandle(shell);
    return started;
}

std::string GetSystemFolder()
{
    wchar_t path[MAX_PATH] = {};
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more is a failure as well.
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : Narrow(path);
}

bool FindEmbeddedBytes(int resourceId, const void*& bytes, std::size_t& size)
{
    // A null module means the program file of the running process.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (found == nullptr)
        return false;
    const HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr)
        return false;
    // The pointer leads into the loaded program image: there is nothing to unlock or free.
    bytes = LockResource(loaded);
    size = SizeofResource(nullptr, found);
    // An empty resource counts as found, even with a null pointer, so callers should go by size.
    return bytes != nullptr || size == 0;
}
} // namespace platform
