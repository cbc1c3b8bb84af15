#pragma once

#include <juce_core/juce_core.h>

/** One place that turns text from outside (a device, a server, a document, the user) into files of a folder. The
    toolkit's own child lookup reads "~" as a home folder and follows "..", separators and absolute paths, so no
    such text may reach it unchecked. Any thread. */
namespace KFileNames
{
/** The most bytes a name may take on the file systems the programs run on. */
constexpr int MaxNameBytes = 255;

/** Text made into one plain file name: letters, digits, blank, "-", "_", "(", ")" and single dots are kept, every
    other character becomes "_"; no leading dot or "~" survives, no trailing dot or blank, no reserved device name.
    At most `maxLength` characters and never empty. */
juce::String MakeLegal(const juce::String& text, int maxLength = 64);

/** True when `name` names a direct child of any folder as it stands: not empty, not "." or "..", no separator,
    no control character or NUL, no leading "~", at most MaxNameBytes bytes. */
bool IsPlainChildName(const juce::String& name);

/** `name` as a direct child of `folder`, or juce::File() when it would land anywhere else (see IsPlainChildName;
    checked again on the path the toolkit makes of it). */
juce::File ChildOf(const juce::File& folder, const juce::String& name);
} // namespace KFileNames
