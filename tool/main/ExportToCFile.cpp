#include "tool/main/ExportToCFile.h"

#include <vector>

namespace ExportToCFile
{
const char* const DialogTitle = "Please select the DefaultDataModel.c file to overwrite.";
const char* const DefaultFileName = "DefaultDataModel.c";

namespace
{
const char* const Template = "#include \"DefaultDataModel.h\"\n\nconst char g_jsonDefaultDataModel[] =\n%DATA%\n;\n\n"
                             "const uint32_t g_jsonDefaultDataModelSize = sizeof(g_jsonDefaultDataModel);\n";

/** Splits after every bracket, brace or comma outside a string; the rest after the last one is the last token. */
std::vector<std::string> Tokens(const std::string& json)
{
    std::vector<std::string> tokens;
    std::string current;
    bool inString = false, escaped = false;
    for (const char c : json)
    {
        current += c;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',')
        {
            tokens.push_back(current);
            current.clear();
        }
    }
    tokens.push_back(current);
    return tokens;
}

/** The token as the inside of a C string literal. Backslashes first, so that the escapes added after them are
    not doubled; control characters as three-digit octal, which no following digit can extend; every "?" escaped,
    so that no trigraph forms under a strict compiler. */
std::string Literal(const std::string& token)
{
    static const char* const digits = "01234567";
    std::string out;
    for (const char c : token)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '?')
            out += "\\?";
        else if (byte < 0x20 || byte == 0x7f)
        {
            out += '\\';
            out += digits[(byte >> 6) & 7];
            out += digits[(byte >> 3) & 7];
            out += digits[byte & 7];
        }
        else
            out += c;
    }
    return out;
}
} // namespace

std::string FormatSource(const std::string& json)
{
    std::string data;
    int depth = 0;
    for (const auto& token : Tokens(json))
    {
        if (! token.empty())
        {
            if (! data.empty())
                data += '\n';
            data += std::string(static_cast<size_t>(8 + 2 * depth), ' ') + '"' + Literal(token) + '"';
        }
        // The depth changes after the line: a closing line keeps the indent of the lines inside it.
        const char last = token.empty() ? '\0' : token.back();
        if (last == '[' || last == '{')
            ++depth;
        else if ((last == ']' || last == '}') && depth > 0)
            --depth;
    }

    std::string text = Template;
    text.replace(text.find("%DATA%"), 6, data);
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (const char c : text)
    {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}
} // namespace ExportToCFile
