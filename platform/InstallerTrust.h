#pragma once

#include <string>

namespace platform
{

/** True when the process runs with administrator rights (as root here): it must not open a downloaded
    installer, which would then run with those rights. */
bool RunsAsAdministrator();

/** True when the file carries the maker's code signature where the system signs installers; where it does not
    (here), the installer's check value is its only proof and this answers true. */
bool CarriesMakerSignature(const std::string& path);

} // namespace platform
