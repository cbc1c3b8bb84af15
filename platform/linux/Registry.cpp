/*
 * Answers every registry read with NotAvailable and an emptied value.
 */
#include "platform/Registry.h"

namespace platform
{
RegistryRead ReadRegistryText(RegistryRoot, const std::string&, const std::string&, std::string& value)
{
    value.clear();
    return RegistryRead::NotAvailable;
}
} // namespace platform
