#pragma once

#include <string>

/** The text of the C source that defines a document's JSON as the built-in default document. */
namespace ExportToCFile
{
/** The dialog's title. */
extern const char* const DialogTitle;

/** The file offered when none was exported before. */
extern const char* const DefaultFileName;

/** The C source for the JSON text: one string literal a token, indented by nesting depth, every line ending in
    carriage return and line feed. The literals join to exactly the JSON's bytes. */
std::string FormatSource(const std::string& json);
} // namespace ExportToCFile
