/*
 * Holds what a download needs around the transfer itself: the target file, the status others can
 * poll, and a text comparison with a reference copy. The constructor resolves both files from one
 * name. _ResetStatus has to come before _RefuseUnusableName, as it would otherwise wipe the
 * failure recorded there; _Finish closes the run.
 */
#include "hub/download/BaseDownloader.h"

#include "foundation/KFileNames.h"

#include <string>

const char* const BaseDownloader::UnusableName = "Unusable file name";

namespace
{
juce::File ReferenceIn(const juce::File& referenceFolder, const juce::String& name)
{
    if (referenceFolder.getFullPathName().isEmpty() || ! referenceFolder.isDirectory())
        return {};
    return KFileNames::ChildOf(referenceFolder, name);
}

bool ReadText(const juce::File& file, juce::String& text)
{
    // A file over the limit counts as unreadable, so it never compares equal.
    if (! file.existsAsFile() || file.getSize() > BaseDownloader::MaxComparedBytes)
        return false;
    // CR LF becomes LF in one pass: the toolkit's replace copies the whole text again for every line.
    const auto loaded = file.loadFileAsString();
    const char* const bytes = loaded.toRawUTF8();
    const size_t size = loaded.getNumBytesAsUTF8();
    std::string normal;
    normal.reserve(size);
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != '\r' || i + 1 == size || bytes[i + 1] != '\n')
            normal.push_back(bytes[i]);
    text = juce::String::fromUTF8(normal.data(), (int) normal.size());
    return true;
}
} // namespace

BaseDownloader::BaseDownloader(int id, const juce::String& name, const juce::File& folder,
                               const juce::File& referenceFolder)
    : m_ID(id), m_LocalFile(KFileNames::ChildOf(folder, name)), m_ReferenceFile(ReferenceIn(referenceFolder, name))
{
}

BaseDownloader::~BaseDownloader() = default;

void BaseDownloader::_ResetStatus()
{
    m_Finished.exchange(0);
    m_Success.exchange(0);
    m_Progress.exchange(0.0f);
    m_Reason = {};
}

void BaseDownloader::_SetProgress(float fraction)
{
    m_Progress.exchange(fraction);
}

void BaseDownloader::_Finish(bool success, const juce::String& reason)
{
    m_Reason = success ? juce::String() : reason;
    m_Success.exchange(success ? 1 : 0);
    // Set last, so whoever sees the finished flag finds the success flag and reason already
    // stored.
    m_Finished.exchange(1);
}

bool BaseDownloader::_LocalEqualsReference() const
{
    if (m_ReferenceFile.getFullPathName().isEmpty() || ! m_ReferenceFile.existsAsFile())
        return false;
    juce::String local, reference;
    return ReadText(m_LocalFile, local) && ReadText(m_ReferenceFile, reference) && local == reference;
}

bool BaseDownloader::_RefuseUnusableName()
{
    // An empty file marks a name that gave no usable path; true tells the caller to stop, the
    // failure being recorded already.
    if (m_LocalFile != juce::File())
        return false;
    _Finish(false, UnusableName);
    return true;
}
