/*
 * Gives the two document messages their identity: comparison and hash both go by the address of
 * the document held, not by its contents, so equal messages hash the same pointer.
 */
#include "document/SystemFileMessages.h"

#include "document/SystemFile.h"

SystemFileMessage_OnLoadOrNewFile::SystemFileMessage_OnLoadOrNewFile(SystemFile* document)
    : MessageBaseClass(1, TypeId, "SystemFileMessage_OnLoadOrNewFile"), m_pSystemFile(document)
{
}

// Defined here, where SystemFile is complete: releasing the counted pointer may delete the
// document, which a forward declaration does not allow.
SystemFileMessage_OnLoadOrNewFile::~SystemFileMessage_OnLoadOrNewFile() = default;

bool SystemFileMessage_OnLoadOrNewFile::_ComparePayload(MessageBaseClass* other)
{
    // Null or a message of another class casts to null and so compares unequal.
    auto* message = dynamic_cast<SystemFileMessage_OnLoadOrNewFile*>(other);
    return message != nullptr && message->m_pSystemFile == m_pSystemFile;
}

SystemFileMessage_OnChange::SystemFileMessage_OnChange(SystemFile* document)
    : MessageBaseClass(1, TypeId, "SystemFileMessage_OnChange"), m_pSystemFile(document)
{
}

SystemFileMessage_OnChange::~SystemFileMessage_OnChange() = default;

bool SystemFileMessage_OnChange::_ComparePayload(MessageBaseClass* other)
{
    auto* message = dynamic_cast<SystemFileMessage_OnChange*>(other);
    return message != nullptr && message->m_pSystemFile == m_pSystemFile;
}

bool SystemFileMessage_OnLoadOrNewFile::_GetPayloadHash(juce::uint64& hash)
{
    hash = _HashPointer(m_pSystemFile.get());
    return true;
}

bool SystemFileMessage_OnChange::_GetPayloadHash(juce::uint64& hash)
{
    // Takes in only what _ComparePayload compares; anything more could give equal messages
    // different hashes.
    hash = _HashPointer(m_pSystemFile.get());
    return true;
}
