// Saving the document as compact JSON, with a backup of the previous file, and the read-only factory default.
#include "document/SystemFile.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "foundation/TarvikSettings.h"
#include "foundation/MessageQueue.h"
#include "foundation/WorkingModeMonitor.h"
#include "model/config/QuestionAsker.h"

namespace
{
/** Writes the bytes to a temporary file beside the target; the temporary file, or none when the write failed. */
std::unique_ptr<juce::TemporaryFile> WriteBeside(const juce::File& target, const void* data, size_t size)
{
    auto temporary = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        juce::FileOutputStream out(temporary->getFile());
        written = out.openedOk() && out.write(data, size);
        if (written)
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    if (! written)
    {
        temporary->deleteTemporaryFile();
        return nullptr;
    }
    return temporary;
}

bool IsReservedDeviceName(const juce::String& name)
{
    // Names that some systems give to devices, with or without an extension.
    const auto stem = name.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();
    static const char* const reserved[] = { "CON", "PRN", "AUX", "NUL" };
    for (auto* word : reserved)
        if (stem == word)
            return true;
    if (stem.length() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) && stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}
} // namespace

//==============================================================================
bool SystemFile::IsFactoryDefault() const
{
    return m_SystemName.equalsIgnoreCase(factoryDefaultName);
}

bool SystemFile::InitiateSaveAsIfThisIsFactoryDefault()
{
    if (m_Decoding || ! IsFactoryDefault())
        return false;

    QuestionAsker::Message(QuestionAsker::IconInformation, juce::translate("Factory Default Configuration is read only"),
                           juce::translate("You have to rename the configuration in order to save it."));
    MessageQueue::QueueMessage(new MainMenuMessage_SaveFileAsDialog());
    return true;
}

juce::String SystemFile::GetLibraryFileNameForSystemName(const juce::String& systemName)
{
    // The name must stay one legal file name inside the library folder: no separator, no "..", no control
    // character and none of the characters or names that the target systems refuse.
    juce::String name;
    for (auto p = systemName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 32 || c == 127 || juce::String("/\\:*?\"<>|").containsChar(c))
            name << '_';
        else
            name << juce::String::charToString(c);
    }

    // Trailing dots and blanks are dropped by some file systems, which would merge names or reach "..".
    while (name.endsWithChar('.') || name.endsWithChar(' '))
        name = name.dropLastCharacters(1) + "_";

    if (name.isEmpty() || name.containsOnly(". ") || IsReservedDeviceName(name))
        name = "_" + name;
    return name;
}

//==============================================================================
void SystemFile::SaveToJSONString(juce::MemoryBlock& block, bool force)
{
    block.reset();

    std::string text;
    {
        const juce::ScopedLock sl(_GetNativeModelLock());
        BuildNativeDataModel(force);

        rapidjson::MemoryPoolAllocator<> allocator(64 * 1024);
        DM_H::Value root(rapidjson::kObjectType);
        m_NativeModel.writeTo(root, allocator);

        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        root.Accept(writer);
        text.assign(buffer.GetString(), buffer.GetSize());
    }

    block.setSize(text.size() + 1, true);
    block.copyFrom(text.data(), 0, text.size());
}

bool SystemFile::SaveToJSONFile(const juce::File& file, bool force)
{
    return _WriteDocumentFile(file, force, false, true);
}

bool SystemFile::SaveToJSONFileIfNeeded(bool force)
{
    const auto library = TarvikSettings::GetLibraryFolder();
    if (library == juce::File())
        return false;

    const auto file = library.getChildFile(GetLibraryFileNameForSystemName(m_SystemName) + ".rlns");
    m_CurrentFile = file;
    file.getParentDirectory().createDirectory();

    if (! force && ! m_Modified && ! m_NetworkSettingsModified && file.existsAsFile())
        return true;

    // The file name comes from the system name (made safe): it does not rename the system.
    return _WriteDocumentFile(file, false, true, false);
}

bool SystemFile::_WriteDocumentFile(juce::File file, bool force, bool keepBackup, bool takeNameFromFile)
{
    // By value: the build below may clear the current file, which the caller may have passed.
    const auto name = file.getFileNameWithoutExtension();
    if (takeNameFromFile && ! name.equalsIgnoreCase(m_SystemName))
        m_SystemName = name;

    if (_GetWorkingMode() != WM_AppCoding && InitiateSaveAsIfThisIsFactoryDefault())
        return false;

    juce::MemoryBlock block;
    SaveToJSONString(block, force);
    const auto length = block.getSize() > 0 ? block.getSize() - 1 : 0;

    m_CurrentFile = file;

    // Never a moment without a complete file: the new content goes to a temporary file beside the target,
    // the previous content becomes the backup, then the temporary file replaces the target in one rename.
    auto temporary = WriteBeside(file, block.getData(), length);
    if (temporary == nullptr)
        return false;

    if (keepBackup && file.existsAsFile())
    {
        const auto backup = file.withFileExtension(".bak");
        juce::TemporaryFile backupTemporary(backup, juce::TemporaryFile::useHiddenFile);
        if (! file.copyFileTo(backupTemporary.getFile()) || ! backupTemporary.overwriteTargetFileWithTemporary())
        {
            temporary->deleteTemporaryFile();
            return false;
        }
    }

    if (! temporary->overwriteTargetFileWithTemporary())
    {
        temporary->deleteTemporaryFile();
        return false;
    }

    ClearModifiedFlag();
    TarvikSettings::SetLastFile(m_CurrentFile.getFullPathName());
    return true;
}
