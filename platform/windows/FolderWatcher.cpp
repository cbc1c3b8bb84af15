#include "platform/FolderWatcher.h"

namespace platform
{
// Not available on Windows yet: no folder can be watched, so no report is ever made.
struct FolderWatcher::Native
{
    Callback callback;
};

FolderWatcher::FolderWatcher(Callback callback) : m_pNative(new Native { std::move(callback) }) {}

FolderWatcher::~FolderWatcher() = default;

bool FolderWatcher::Watch(const std::string&)
{
    return false;
}

size_t FolderWatcher::GetNumWatches() const
{
    return 0;
}
} // namespace platform
