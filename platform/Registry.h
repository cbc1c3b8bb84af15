#pragma once

#include <string>

namespace platform
{

enum class RegistryRoot
{
    LocalMachine,
    CurrentUser
};

enum class RegistryRead
{
    Found,
    Missing,     ///< no such key or value, or not a text value
    NotAvailable ///< this system has no registry
};

/** Reads a text value (the 64-bit view) into value; value is left empty unless it was found. */
RegistryRead ReadRegistryText(RegistryRoot root, const std::string& key, const std::string& name, std::string& value);

} // namespace platform
