#include "platform/MailComposer.h"

#include "platform/Processes.h"

namespace platform
{

bool ComposeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments)
{
    // xdg-utils' composer finds the desktop's mail client; it may wait for that client to close, so it runs
    // detached.
    const std::string composer = FindProgramInPath("xdg-email");
    if (composer.empty())
        return false;
    std::vector<std::string> arguments { "--utf8", "--subject", subject, "--body", body };
    for (const auto& attachment : attachments)
    {
        arguments.push_back("--attach");
        arguments.push_back(attachment);
    }
    arguments.push_back(recipient);
    return StartDetachedProgram(composer, arguments);
}

} // namespace platform
