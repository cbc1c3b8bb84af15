/*
 * Turns a list of embedded resources into a payload table, keeping the list's order.
 */
#include "setup/installer/windows/EmbeddedPayload.h"

#include "platform/windows/InstallerSystem.h"

PayloadTable LoadEmbeddedPayload(const EmbeddedPayloadFile* files, size_t count)
{
    std::vector<PayloadTable::Entry> entries;
    for (size_t i = 0; i < count; ++i)
    {
        const void* bytes = nullptr;
        size_t size = 0;
        // A resource that is not found is left out, so the table can be shorter than count.
        if (platform::FindEmbeddedBytes(files[i].resourceId, bytes, size))
            entries.push_back({ files[i].name, bytes, size });
    }
    return PayloadTable(std::move(entries));
}
