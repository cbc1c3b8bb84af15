#pragma once

#include <cstddef>

/** The help file built into the program (a ".khlp" zip archive), produced at build time by
    widgets/tools/MakeHelpFile.cpp from widgets/resources/help. The shell writes it to the help folder when none
    is there. */
namespace BuiltInHelpFile
{
extern const unsigned char data[];
extern const std::size_t size;
} // namespace BuiltInHelpFile
