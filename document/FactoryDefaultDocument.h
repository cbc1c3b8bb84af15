#pragma once

#include "document/SystemFile.h"

/** The read-only "factory default configuration" that the program carries: its embedded bytes, and the
    recipe by which the system itself makes it (kept so that it can be made again). */
class FactoryDefaultDocument
{
public:
    /** The embedded document: compact JSON, no byte-order mark. */
    static const char* GetData();
    static size_t GetSize();

    /** The name under which the document is written into the library folder. */
    static juce::String GetFileName();

    /** A new document made as the embedded one was made: a new system named "factory default configuration"
        with every device family and the wireless app switched on, and one partyline, program input,
        public address and control output. */
    static SystemFile::Ptr Create();

    FactoryDefaultDocument() = delete;
};
