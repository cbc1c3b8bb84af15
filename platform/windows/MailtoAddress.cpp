/*
 * Builds the address in two steps: line ends in the body are made uniform first, then each text is
 * percent-encoded on its own and joined with literal separators.
 */
#include "platform/windows/MailtoAddress.h"

namespace platform
{
namespace
{
std::string Encode(const std::string& text, bool keepAt)
{
    static const char s_Hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text)
    {
        // Where char is signed, bytes above 127 are negative and would index the digit table out
        // of bounds.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || byte == '-' || byte == '.' || byte == '_' || byte == '~' || (keepAt && byte == '@');
        if (plain)
            result += c;
        else
        {
            // A space, byte 0x20, becomes "%20"; a two-byte UTF-8 character becomes two such
            // groups.
            result += '%';
            result += s_Hex[byte >> 4];
            result += s_Hex[byte & 15];
        }
    }
    return result;
}
} // namespace

std::string MakeMailtoAddress(const std::string& recipient, const std::string& subject, const std::string& body)
{
    // Line ends travel as CRLF, the form mail programs expect in a body.
    std::string crlfBody;
    for (std::size_t i = 0; i < body.size(); ++i)
    {
        // An existing CRLF stays as it is: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))
            crlfBody += '\r';
        crlfBody += body[i];
    }
    return "mailto:" + Encode(recipient, true) + "?subject=" + Encode(subject, false)
           + "&body=" + Encode(crlfBody, false);
}
} // namespace platform
