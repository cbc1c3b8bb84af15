#pragma once

#include "foundation/MessageBaseClass.h"

class SystemFile;

/** A document was loaded or created (posted by the application once it opened the document); carries the
    document, so at most one such message per document is pending. */
class SystemFileMessage_OnLoadOrNewFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x2000;

    explicit SystemFileMessage_OnLoadOrNewFile(SystemFile* document);
    ~SystemFileMessage_OnLoadOrNewFile() override;

    juce::ReferenceCountedObjectPtr<SystemFile> m_pSystemFile;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A document changed (throttled by the document); carries the document, at most one pending per document. */
class SystemFileMessage_OnChange : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x2001;

    explicit SystemFileMessage_OnChange(SystemFile* document);
    ~SystemFileMessage_OnChange() override;

    juce::ReferenceCountedObjectPtr<SystemFile> m_pSystemFile;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};
