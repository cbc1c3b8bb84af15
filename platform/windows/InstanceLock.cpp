#include "platform/InstanceLock.h"

#include "platform/windows/UserIdentity.h"
#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::TryAcquire(const std::string& path)
{
    if (IsHeld())
        return true;
    if (path.empty())
        return false;
    const PSECURITY_DESCRIPTOR descriptor = NewOwnerOnlyDescriptor();
    if (descriptor == nullptr)
        return false;
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE };
    // Opened with no sharing: while this handle lives no other open of the file succeeds, and the system closes
    // it when the process ends in any way. A link is opened as itself, never followed.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, &attributes, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag {};
    if (! GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof(tag))
        || (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    {
        CloseHandle(file);
        return false;
    }
    m_Handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void InstanceLock::Release()
{
    if (! IsHeld())
        return;
    // The file stays, so a start that waits for it finds the same file.
    CloseHandle(reinterpret_cast<HANDLE>(m_Handle));
    m_Handle = kNoHandle;
}

} // namespace platform
