// Takes the instance lock at a path for the lock's tests: "take PATH" ends with 0 when it got the lock, 1 when
// not; "hold PATH" takes it and ends the process without releasing it, as a crash would.
#include "platform/InstanceLock.h"

#include <cstring>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    platform::InstanceLock lock;
    const bool taken = lock.TryAcquire(argv[2]);
    if (std::strcmp(argv[1], "hold") == 0 && taken)
        TerminateProcess(GetCurrentProcess(), 0);
    return taken ? 0 : 1;
}
