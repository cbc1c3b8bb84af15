// A child for the job runner's tests: does what its arguments say, in order, then exits.
//   --sleep MS  --write BYTES (to standard output)  --line TEXT  --touch FILE (creates it)  --exit CODE
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value)));
        else if (option == "--write")
        {
            static char block[65536];
            std::memset(block, 'x', sizeof(block));
            for (long left = std::atol(value); left > 0; left -= long(sizeof(block)))
                std::fwrite(block, 1, left < long(sizeof(block)) ? size_t(left) : sizeof(block), stdout);
            std::fflush(stdout);
        }
        else if (option == "--line")
        {
            std::printf("%s\n", value);
            std::fflush(stdout);
        }
        else if (option == "--touch")
        {
            if (auto* file = std::fopen(value, "w"))
                std::fclose(file);
        }
        else if (option == "--exit")
            return std::atoi(value);
    }
    return 0;
}
