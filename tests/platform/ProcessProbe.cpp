// A stand-in program for the processes contract: writes its arguments, one a line, to the file its first
// argument names (whole, through a rename), then idles until it is ended.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string target = argv[1];
    {
        std::ofstream out(target + ".part", std::ios::binary);
        for (int i = 2; i < argc; ++i)
            out << argv[i] << '\n';
    }
    std::rename((target + ".part").c_str(), target.c_str());
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
