#include "platform/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <thread>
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

namespace
{
const char* const kDeletedSuffix = " (deleted)";

/** Whether the process in /proc/<id> runs the program whose file is `wanted` (or was, before the file was
    replaced or removed: the link then names the old path with a suffix). */
bool RunsProgram(const std::string& folder, const std::string& path, const struct stat& wanted, bool wantedExists)
{
    struct stat running
    {
    };
    if (wantedExists && stat((folder + "/exe").c_str(), &running) == 0 && running.st_dev == wanted.st_dev
        && running.st_ino == wanted.st_ino)
        return true;
    char target[4096];
    const ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    const std::string link(target, static_cast<std::size_t>(length));
    return link == path || link == path + kDeletedSuffix;
}
} // namespace

std::vector<int> FindProcessesOfProgramForCurrentUser(const std::string& path)
{
    std::vector<int> found;
    if (path.empty() || path[0] != '/')
        return found;
    struct stat wanted
    {
    };
    const bool wantedExists = stat(path.c_str(), &wanted) == 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    const uid_t self = getuid();
    const pid_t own = getpid();
    while (const dirent* entry = readdir(proc))
    {
        if (! IsNumber(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info
        {
        };
        // Only our own: the folder of a process belongs to the user it runs as.
        if (stat(folder.c_str(), &info) != 0 || info.st_uid != self)
            continue;
        const int id = std::atoi(entry->d_name);
        if (id != own && RunsProgram(folder, path, wanted, wantedExists))
            found.push_back(id);
    }
    closedir(proc);
    return found;
}

bool EndProcessesOfProgramForCurrentUser(const std::string& path, int graceMilliseconds)
{
    // Each signal goes only to an id that still runs the program at the moment it is looked up again, so an id
    // that was reused meanwhile is left alone.
    auto signalAll = [&path](int signal) {
        const auto ids = FindProcessesOfProgramForCurrentUser(path);
        for (const int id : ids)
            kill(id, signal);
        return ! ids.empty();
    };
    if (! signalAll(SIGTERM))
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, graceMilliseconds));
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (FindProcessesOfProgramForCurrentUser(path).empty())
            return true;
    }
    signalAll(SIGKILL);
    // A killed process is gone at once for its user; wait a moment for the system to take it down.
    for (int i = 0; i < 100; ++i)
    {
        if (FindProcessesOfProgramForCurrentUser(path).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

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
    // Built before the fork: a child of a threaded process may only make async-signal-safe calls, and an
    // allocation there can wait forever on a lock another thread held at the fork.
    std::vector<const char*> argv { path.c_str() };
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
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
