#pragma once

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

/** Parses the bytes of a document file (UTF-8, with or without a byte-order mark) into json. Iterative, so
    that the depth of the input cannot exhaust the stack; text that is not UTF-8 is refused, as names made
    from it would not be valid text further on. json.HasParseError() tells whether it worked. */
void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json);
