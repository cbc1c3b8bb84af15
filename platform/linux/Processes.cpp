#include "platform/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <vector>

namespace platform
{

namespace
{
bool IsNumber(const char* text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (! std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

/** The kernel keeps at most 15 characters of a program's name. */
std::string KernelName(const std::string& name)
{
    return name.substr(0, 15);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
} // namespace

bool IsProgramRunningForCurrentUser(const std::string& programName)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    const uid_t self = getuid();
    const std::string wanted = KernelName(programName);
    bool found = false;
    while (! found)
    {
        const dirent* entry = readdir(proc);
        if (entry == nullptr)
            break;
        if (! IsNumber(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info
        {
        };
        // The folder of a process belongs to the user it runs as.
        if (stat(folder.c_str(), &info) != 0 || info.st_uid != self)
            continue;
        std::ifstream comm(folder + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == wanted)
            found = true;
    }
    closedir(proc);
    return found;
}

std::string FindProgramInPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        // An empty or relative entry would make the result depend on the working folder.
        if (! folder.empty() && folder[0] == '/' && IsExecutableFile(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

bool OpenWithDesktop(const std::string& path)
{
    const std::string opener = FindProgramInPath("xdg-open");
    if (opener.empty() || path.empty())
        return false;
    // The path is one argument of its own, never read by a shell.
    return StartDetachedProgram(opener, { path });
}

bool StartDetachedProgram(const std::string& path)
{
    return StartDetachedProgram(path, {});
}

bool StartDetachedProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    if (! IsExecutableFile(path))
        return false;
    // The program reports a failed exec through this pipe; a successful exec closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // A short-lived middle child lets the program be adopted by init, so it is never left as our zombie.
    const pid_t middle = fork();
    if (middle < 0)
    {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0)
    {
        close(report[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0)
        {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0)
            {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            std::vector<const char*> argv { path.c_str() };
            for (const auto& argument : arguments)
                argv.push_back(argument.c_str());
            argv.push_back(nullptr);
            execv(path.c_str(), const_cast<char* const*>(argv.data()));
            const int error = errno;
            (void) ! write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (program < 0)
        {
            const int error = errno;
            (void) ! write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR)
    {
    }
    int error = 0;
    ssize_t got = 0;
    do
        got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0;
}

} // namespace platform
