/*
 * Sets and reads the system's thread names through kernel functions looked up by name on each
 * call. Where a function is missing, setting does nothing and reading gives an empty string.
 */
#include "platform/windows/ThreadName.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{
namespace
{
// Newer systems only: looked up at run time, so that the programs still start where they are missing.
template <typename Function>
Function KernelFunction(const char* name)
{
    // This takes no reference on the module, so there is nothing to release afterwards.
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                             : nullptr;
}
} // namespace

void SetCurrentThreadName(const wchar_t* name)
{
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    if (const auto set = KernelFunction<SetDescription>("SetThreadDescription"))
        set(GetCurrentThread(), name);
}

std::string GetThreadNameOf(void* threadHandle)
{
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get = KernelFunction<GetDescription>("GetThreadDescription");
    PWSTR description = nullptr;
    if (get == nullptr || threadHandle == nullptr || FAILED(get(threadHandle, &description)) || description == nullptr)
        return {};
    // The system allocated the description, so it is copied here before LocalFree; the failure
    // paths above have returned already.
    const std::string name = Narrow(description);
    LocalFree(description);
    return name;
}
} // namespace platform
