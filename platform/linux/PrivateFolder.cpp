#include "platform/PrivateFolder.h"

#include <cstdlib>
#include <vector>

namespace platform
{

bool CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& created)
{
    std::string pattern = parent;
    if (! pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp creates the folder with mode 0700 under a name nobody else holds.
    if (mkdtemp(buffer.data()) == nullptr)
        return false;
    created.assign(buffer.data());
    return true;
}

} // namespace platform
