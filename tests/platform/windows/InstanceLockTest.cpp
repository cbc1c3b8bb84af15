/*
 * Checks that a lock file has one holder at a time, within a process and between processes, and
 * that it becomes free on release or when its holder ends. The test process takes the lock itself
 * and starts a probe program as the rival; the probe's exit code tells whether it got the lock (0)
 * or was refused (1). The file's access list is read back to see that it admits the current user
 * alone. Paths that cannot be a lock file must be refused.
 */
#include "platform/InstanceLock.h"
#include "platform/windows/WideText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <windows.h>

#include <aclapi.h>

namespace
{
/** Runs the lock probe beside this program with a mode and a path; its exit code, or -1 when it did not end. */
int RunProbe(const std::string& mode, const std::string& path)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring probe = self;
    probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"platform_windows_lock_probe.exe";
    // Only the program and the path are quoted, so the mode has to be a single word.
    std::wstring commandLine = L"\"" + probe + L"\" " + platform::Widen(mode) + L" \"" + platform::Widen(path) + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
    {
        TerminateProcess(process.hProcess, 99);
        // The cast back to int at the end turns this into -1, the same answer as for a probe that
        // could not be started.
        exitCode = static_cast<DWORD>(-1);
    }
    else
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

/** Whether the file's access list lets anybody but the current user in. */
bool OpenToOthers(const std::string& path)
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    // Receives a TOKEN_USER with the SID behind it. User.Sid points into this buffer, so it must
    // live until the comparisons below are done.
    unsigned char user[256] = {};
    DWORD size = 0;
    const bool known = GetTokenInformation(token, TokenUser, user, sizeof(user), &size);
    CloseHandle(token);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = platform::Widen(path);
    // Whatever cannot be read counts as open, so a failed query fails the test instead of passing
    // it.
    if (! known
        || GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                 nullptr, &descriptor)
               != ERROR_SUCCESS)
        return true;
    // A file without any access list admits everybody, whereas a list with no entries admits
    // nobody and leaves this false.
    bool others = acl == nullptr;
    for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i)
    {
        ACE_HEADER* header = nullptr;
        // Only entries that allow access can let somebody in; one of them for another SID is
        // enough.
        if (GetAce(acl, i, reinterpret_cast<void**>(&header)) && header->AceType == ACCESS_ALLOWED_ACE_TYPE)
            others = others
                     || ! EqualSid(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart,
                                   reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
    }
    // The access list lies inside the descriptor's memory, so this is freed only after the loop.
    LocalFree(descriptor);
    return others;
}

} // namespace

TEST(InstanceLockTest, OneHolderPerPlaceUntilReleasedOrGone)
{
    testsupport::TempFolder folder("instance-lock");
    const std::string first = (folder / "user-a.lock").string();
    const std::string second = (folder / "user-b.lock").string();

    platform::InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(first));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_TRUE(lock.TryAcquire(first)) << "a held lock is kept";
    platform::InstanceLock other;
    EXPECT_FALSE(other.TryAcquire(first)) << "a second holder in the same process";
    EXPECT_EQ(RunProbe("take", first), 1) << "a second holder in another process";
    EXPECT_EQ(RunProbe("take", second), 0) << "another place has its own instance";
    // Wine makes a file's access list from its Unix mode where the file system keeps no extended attributes.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
    {
        EXPECT_FALSE(OpenToOthers(first)) << "the lock file is the user's alone";
    }

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    // The probe has ended when RunProbe returns, so its own hold is over before the next step.
    EXPECT_EQ(RunProbe("take", first), 0);

    // A holder that ends without releasing (a crash) does not block the next start.
    EXPECT_EQ(RunProbe("hold", first), 0);
    EXPECT_TRUE(lock.TryAcquire(first));
}

TEST(InstanceLockTest, AFolderOrAMissingFolderIsNoLock)
{
    testsupport::TempFolder folder("instance-lock");
    // The name is taken by a folder, which cannot be opened as a lock file.
    std::filesystem::create_directory(folder / "a-folder.lock");
    platform::InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire((folder / "a-folder.lock").string()));
    EXPECT_FALSE(lock.TryAcquire((folder / "missing" / "a.lock").string()));
    EXPECT_FALSE(lock.TryAcquire(""));
    EXPECT_FALSE(lock.IsHeld());
}
