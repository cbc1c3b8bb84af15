#pragma once

#include <string>

namespace platform
{
/** A "mailto:" address for the recipient, subject and body, every text percent-encoded as UTF-8 so that no
    character of it can end a field or start another. */
std::string MakeMailtoAddress(const std::string& recipient, const std::string& subject, const std::string& body);
} // namespace platform
