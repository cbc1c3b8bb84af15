#pragma once

#include "setup/installer/windows/EmbeddedPayload.h"

#include <juce_core/juce_core.h>

#include <windows.h>

/** The setup program of this build (Ludrin.exe) loaded as data, for its embedded payload's bytes, and the build's
    files by their path below the build folder. Windows only. */
class LudrinImage
{
public:
    /** relativePath: below the build folder, which holds tests/setup/ with the running test program. */
    static juce::File BuildFile(const char* relativePath)
    {
        return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
            .getParentDirectory()
            .getParentDirectory()
            .getParentDirectory()
            .getChildFile(relativePath);
    }

    explicit LudrinImage(const juce::File& program)
        : m_Module(LoadLibraryExW(program.getFullPathName().toWideCharPointer(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~LudrinImage()
    {
        if (m_Module != nullptr)
            FreeLibrary(m_Module);
    }

    bool IsLoaded() const { return m_Module != nullptr; }

    /** The bytes of the payload file's RCDATA resource; an empty block when there is none. */
    juce::MemoryBlock Bytes(const EmbeddedPayloadFile& file) const
    {
        const HRSRC resource = FindResourceW(m_Module, MAKEINTRESOURCEW(file.resourceId), MAKEINTRESOURCEW(10));
        const HGLOBAL loaded = resource != nullptr ? LoadResource(m_Module, resource) : nullptr;
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes == nullptr)
            return {};
        return juce::MemoryBlock(bytes, SizeofResource(m_Module, resource));
    }

    /** The payload entry of that name, or nullptr. */
    static const EmbeddedPayloadFile* Find(const juce::String& name)
    {
        for (size_t i = 0; i < g_EmbeddedPayloadCount; ++i)
            if (name == g_EmbeddedPayload[i].name)
                return &g_EmbeddedPayload[i];
        return nullptr;
    }

private:
    HMODULE m_Module = nullptr;

    LudrinImage(const LudrinImage&) = delete;
    LudrinImage& operator=(const LudrinImage&) = delete;
};

/** A file's bytes; an empty block when it cannot be read. */
inline juce::MemoryBlock FileBytes(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}
