#pragma once

namespace platform
{

/** Hands memory that the program has freed, but that the allocator still keeps for later use, back to the
    system, as far as the allocator allows. Slow on a large heap: call it after much has been freed at once, not
    in a loop. Does nothing where the allocator gives memory back by itself. Any thread. */
void ReturnFreedMemory();

} // namespace platform
