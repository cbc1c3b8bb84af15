#include "hub/download/BaseDownloader.h"

#include "foundation/KFileNames.h"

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
    if (! file.existsAsFile() || file.getSize() > BaseDownloader::MaxComparedBytes)
        return false;
    text = file.loadFileAsString().replace("\r\n", "\n");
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
    if (m_LocalFile != juce::File())
        return false;
    _Finish(false, UnusableName);
    return true;
}
