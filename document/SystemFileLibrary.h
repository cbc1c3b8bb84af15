#pragma once

#include <juce_core/juce_core.h>

/**
    The files of a library folder as the documents see them: the ".rlns" documents, and the hidden temporary
    files that a save writes beside its target (".<name>_temp<hex>.rlns", and ".bak" for a backup) until it
    renames them. A save that was killed leaves its temporary file behind; those older than this process are
    removed when the library is saved to or listed, and a listing never shows temporary files.

    Any thread: it keeps no state but the time the process started.
*/
class SystemFileLibrary
{
public:
    /** The ".rlns" documents directly in the folder (files only, no temporary files), after the leftovers of
        earlier runs were removed; sorted by full path. */
    static juce::Array<juce::File> FindDocuments(const juce::File& folder);

    /** Removes the temporary files of saves that are older than this process; the number removed. */
    static int RemoveLeftoverTemporaryFiles(const juce::File& folder);

    /** True for the name of a temporary file that a save writes beside a document or backup. */
    static bool IsTemporaryFileName(const juce::String& fileName);

    /** True for a regular file (or a link to one): never a folder, a pipe, a socket or a device, whose opening
        or reading could wait for ever. */
    static bool IsRegularFile(const juce::File& file);

    /** The time this process started (taken when the program's static data is set up). */
    static juce::Time GetProcessStartTime();
};
