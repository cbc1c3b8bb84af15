#include "platform/PrivateFolder.h"

#include <cstdlib>
#include <sys/stat.h>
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

bool MakeFilePrivate(const std::string& file)
{
    return chmod(file.c_str(), S_IRUSR | S_IWUSR) == 0;
}

} // namespace platform
