#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform
{

void ReturnFreedMemory()
{
    // glibc keeps freed pages of every arena for the next allocation; this returns what lies unused.
    malloc_trim(0);
}

} // namespace platform
