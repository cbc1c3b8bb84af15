#include "platform/FreedMemory.h"

namespace platform
{

void ReturnFreedMemory()
{
    // The system heap decommits freed pages by itself.
}

} // namespace platform
