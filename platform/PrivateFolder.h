#pragma once

#include <string>

namespace platform
{

/** Creates a new folder inside parent that only the current user may enter, named prefix followed by six
    random characters; true and its path in created on success. The name cannot be taken over beforehand by
    another user, unlike a fixed name in a shared temporary folder. */
bool CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& created);

/** Lets only the current user read and write an existing file (a file made inside a private folder may carry
    wider rights of its own, which would show once it is copied or moved out). True on success. */
bool MakeFilePrivate(const std::string& file);

} // namespace platform
