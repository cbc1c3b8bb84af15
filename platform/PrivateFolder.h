#pragma once

#include <string>

namespace platform
{

/** Creates a new folder inside parent that only the current user may enter, named prefix followed by six
    random characters; true and its path in created on success. The name cannot be taken over beforehand by
    another user, unlike a fixed name in a shared temporary folder. */
bool CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& created);

} // namespace platform
