// Writes through a null pointer. The pointer is read from a volatile, so the compiler cannot see that it is null
// and must emit the store: the process meets a real access violation.
#include <cstdio>

namespace
{
int* volatile s_Target = nullptr;
}

int main()
{
    std::puts("probe: writing through a null pointer");
    std::fflush(stdout);
    *s_Target = 1;
    return 0;
}
