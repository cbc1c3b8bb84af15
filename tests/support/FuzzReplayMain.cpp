// Replays a fuzzer's corpus once, for builds without libFuzzer: every file named on the command line, or
// every file inside a folder named there, goes through the fuzz entry point.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (! in)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

int main(int argc, char** argv)
{
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && Replay(entry.path()))
                    ++replayed;
        }
        else if (Replay(arg))
            ++replayed;
    }
    std::printf("replayed %zu inputs\n", replayed);
    // An empty corpus means the seeds went missing: that must not pass silently.
    return replayed > 0 ? 0 : 1;
}
