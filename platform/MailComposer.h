#pragma once

#include <string>
#include <vector>

namespace platform
{

/** Hands a message to the user's mail program, which opens it for the user to send: recipient, subject, body
    and the full paths of the files to attach. Every text reaches the program as an argument of its own, never
    through a shell. False when no mail program could be started; whether it then finds a mail client it does
    not wait to tell. */
bool ComposeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments);

} // namespace platform
