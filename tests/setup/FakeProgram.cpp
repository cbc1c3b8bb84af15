// A stand-in for the installed tool and hub. Started without arguments (as the installer starts them) it notes
// "<its file>.started" and ends; with "--hold" it notes "<its file>.ready", then runs on, noting "<its file>.term"
// when asked to end and ignoring that request, until it is killed; with "--serve" it notes "<its file>.ready"
// and runs until it is asked to end.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
char g_TermMarker[4200];

void Note(const char* path)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0)
    {
        (void) ! write(fd, "x\n", 2);
        close(fd);
    }
}

void OnTerm(int)
{
    Note(g_TermMarker);
}
} // namespace

int main(int argc, char** argv)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    const std::string path(self, static_cast<std::size_t>(length));
    if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0)
    {
        Note((path + ".ready").c_str());
        for (;;)
            pause();
    }
    if (argc < 2 || std::strcmp(argv[1], "--hold") != 0)
    {
        Note((path + ".started").c_str());
        return 0;
    }
    std::snprintf(g_TermMarker, sizeof g_TermMarker, "%s.term", path.c_str());
    struct sigaction action
    {
    };
    action.sa_handler = OnTerm;
    sigaction(SIGTERM, &action, nullptr);
    Note((path + ".ready").c_str());
    for (;;)
        pause();
}
