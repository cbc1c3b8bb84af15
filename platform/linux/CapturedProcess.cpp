/*
 * Runs one child program per object and reads its standard output and error through a single pipe.
 * A start call turns its argument into words and hands them to Spawn, which fills Handles; Read
 * then drains the pipe, while IsRunning collects the exit status. Pipe and child end separately,
 * so output may remain after IsRunning turns false. The destructor kills and reaps a child not yet
 * collected.
 */
#include "platform/CapturedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform
{
struct CapturedProcess::Handles
{
    pid_t pid = 0;
    int readFd = -1;
    // True also before any start: it means there is no child left to wait for.
    bool reaped = true;
};

namespace
{
/** Words of a command line: blanks separate, double quotes group. */
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : line)
    {
        // Quotes are dropped and may sit inside a word: a"b c" gives ab c, and "" gives an empty
        // word. An unclosed quote runs to the end of the line.
        if (c == '"')
        {
            quoted = ! quoted;
            inWord = true;
        }
        else if ((c == ' ' || c == '\t') && ! quoted)
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else
        {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Fills h only on success, so a failed start leaves pid at 0 and may be tried again.
bool Spawn(CapturedProcess::Handles& h, const std::vector<std::string>& words, bool searchPath)
{
    if (words.empty())
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies on 1 and 2 do not carry the close-on-exec flag, so they stay open in the started
    // program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: a stop ends the child's children as well.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (const auto& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                                 : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the parent's write end open, Read would never see the end of the output.
    close(fds[1]);
    if (error != 0)
    {
        close(fds[0]);
        return false;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    h.pid = pid;
    h.readFd = fds[0];
    h.reaped = false;
    return true;
}
} // namespace

CapturedProcess::CapturedProcess() : m_pHandles(new Handles) {}

CapturedProcess::~CapturedProcess()
{
    if (! m_pHandles->reaped)
    {
        Kill();
        waitpid(m_pHandles->pid, nullptr, 0);
    }
    if (m_pHandles->readFd >= 0)
        close(m_pHandles->readFd);
    delete m_pHandles;
}

bool CapturedProcess::StartCommandLine(const std::string& commandLine)
{
    return m_pHandles->pid == 0 && Spawn(*m_pHandles, SplitCommandLine(commandLine), true);
}

bool CapturedProcess::StartScript(const std::string& path)
{
    return m_pHandles->pid == 0 && Spawn(*m_pHandles, { "/bin/sh", path }, false);
}

// Gives the byte count, 0 when nothing came in time or a signal interrupted, and -1 when reading
// failed or every writer, the child's own children included, has closed the pipe.
int CapturedProcess::Read(char* buffer, int size, int timeoutMs)
{
    if (m_pHandles->readFd < 0)
        return -1;
    pollfd entry { m_pHandles->readFd, POLLIN, 0 };
    const int ready = poll(&entry, 1, timeoutMs);
    if (ready <= 0)
        return 0;
    const auto count = read(m_pHandles->readFd, buffer, static_cast<size_t>(size));
    if (count > 0)
        return static_cast<int>(count);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    close(m_pHandles->readFd);
    m_pHandles->readFd = -1;
    return -1;
}

bool CapturedProcess::IsRunning()
{
    if (m_pHandles->reaped)
        return false;
    int status = 0;
    const pid_t result = waitpid(m_pHandles->pid, &status, WNOHANG);
    if (result == 0)
        return true;
    // Any result but 0 ends the tracking; m_iExitCode keeps its former value when a signal ended
    // the child.
    m_pHandles->reaped = true;
    if (result == m_pHandles->pid && WIFEXITED(status))
        m_iExitCode = WEXITSTATUS(status);
    return false;
}

void CapturedProcess::Kill()
{
    // The group's id is the child's: it may end first while its children still run.
    if (m_pHandles->pid > 0)
        kill(-m_pHandles->pid, SIGKILL);
}
} // namespace platform
