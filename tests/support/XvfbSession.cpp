/*
 * Runs an Xvfb server and a program as child processes, and looks at the program's windows by
 * running X command-line tools and reading what they print. The constructor blocks until the
 * server reports its display number; if that fails the server pid is -1 and Launch refuses. The
 * tools and the program reach the server through that display number. The program's pid goes back
 * to -1 once its end has been collected, and its exit status stays readable after that.
 */
#include "tests/support/XvfbSession.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
namespace
{
// Polls instead of blocking in waitpid, so that the wait has a bound. True means the child has
// been collected and its pid must not be used again; status is then its exit code, or -1 when a
// signal ended it. False, on a timeout or a waitpid error, leaves status untouched.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid)
        {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        }
        if (done < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Terminate(pid_t pid)
{
    int status = 0;
    kill(pid, SIGTERM);
    if (! WaitForExit(pid, std::chrono::milliseconds(3000), status))
    {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait needs no bound; it collects the child, which
        // would otherwise stay a zombie.
        waitpid(pid, nullptr, 0);
    }
}
} // namespace

XvfbSession::XvfbSession(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;

    // Width, height and colour depth: 1600 and 1200 give "1600x1200x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Descriptors made by pipe stay open across exec, so the server can write to the number it is
    // given here.
    const std::string fdText = std::to_string(fds[1]);
    m_ServerPid = fork();
    if (m_ServerPid == 0)
    {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        dup2(devNull, STDOUT_FILENO);
        // -noreset: the server would otherwise reset whenever its last client leaves, and the next one wait.
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    // While the parent held this end open, a server that died early would cause no end of file,
    // and the loop below would sit out its timeout.
    close(fds[1]);
    if (m_ServerPid < 0)
    {
        close(fds[0]);
        return;
    }

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd pfd { fds[0], POLLIN, 0 };
    // The 15 seconds apply to each byte, not to the whole number. The bytes "9", "9" and a line
    // break give the display ":99"; an end of file before the first digit leaves the number empty,
    // which counts as a failed start.
    while (poll(&pfd, 1, 15000) > 0)
    {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        Terminate(m_ServerPid);
        m_ServerPid = -1;
        return;
    }
    m_Display = ":" + number;
}

XvfbSession::~XvfbSession()
{
    // The program goes first, while its server still runs. ProgramIsRunning also collects a
    // program that has already ended, so that its old pid is not signalled.
    if (m_ProgramPid > 0 && ProgramIsRunning())
        Terminate(m_ProgramPid);
    if (m_ServerPid > 0)
        Terminate(m_ServerPid);
}

bool XvfbSession::Launch(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnvironment)
{
    if (! IsRunning())
        return false;

    // A variable the caller gives replaces the inherited one: with both, the program would read the first.
    auto overridden = [&extraEnvironment](const char* entry) {
        const char* equals = std::strchr(entry, '=');
        // The length includes the "=", so only whole names match: for the entry "LANG=C" it is 5,
        // which "LANG=de" matches and "LANGUAGE=de" does not.
        const size_t length = equals != nullptr ? (size_t) (equals - entry) + 1 : std::strlen(entry);
        if (std::strncmp(entry, "DISPLAY=", 8) == 0)
            return true;
        for (const auto& extra : extraEnvironment)
            if (extra.compare(0, length, entry, length) == 0)
                return true;
        return false;
    };
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (! overridden(*e))
            environment.emplace_back(*e);
    environment.push_back("DISPLAY=" + m_Display);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    std::vector<char*> argv { const_cast<char*>(program.c_str()) };
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // These pointers lead into the strings of environment, so it has to be complete before they
    // are taken: growing it could move the strings. All of it is built before the fork, because
    // the child of a process with several threads should not allocate memory before exec.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    m_ProgramStatus = -1;
    m_ProgramPid = fork();
    if (m_ProgramPid == 0)
    {
        // execve does not search PATH, so program has to be a path. A failed exec shows up as exit
        // status 127.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return m_ProgramPid > 0;
}

// The command goes through the shell, so the caller quotes its arguments. DISPLAY and the time
// bound apply to a single command, not to a whole pipeline. The exit status is dropped: callers
// judge by the output, which is empty when the command could not run.
std::string XvfbSession::RunWithDisplay(const std::string& command) const
{
    // An X client can hang on a window that goes away under it (import did, now and then): bound each one.
    const std::string full = "DISPLAY=" + m_Display + " timeout -k 5 30 " + command + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(full.c_str(), "r"))
    {
        std::array<char, 4096> buffer {};
        size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        pclose(pipe);
    }
    return output;
}

std::string XvfbSession::WaitForWindow(const std::string& titlePrefix, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The opening quote ties the match to the start of a quoted text: the prefix Foo finds "Foo 2"
    // but not "My Foo".
    const std::string needle = "\"" + titlePrefix;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Lines look like:   0x400007 "TARVIK 2.05.0030": ("Tarvik" "Tarvik")  1000x870+0+0  +0+0
        std::istringstream tree(RunWithDisplay("xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);)
        {
            const auto quote = line.find(needle);
            if (quote == std::string::npos)
                continue;
            std::istringstream fields(line);
            std::string id;
            fields >> id;
            // A window can be listed before it is mapped, or just before the toolkit replaces it.
            if (id.rfind("0x", 0) == 0 && IsViewable(id))
                return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

XvfbSession::Area XvfbSession::WindowArea(const std::string& windowId) const
{
    Area area;
    std::istringstream info(RunWithDisplay("xwininfo -id " + windowId));
    for (std::string line; std::getline(info, line);)
    {
        // A line without the key leaves out as it was, so each key can be tried on each line, and
        // a window that cannot be read keeps its zeros. atoi skips the spaces after the key.
        auto value = [&line](const char* key, int& out) {
            const auto at = line.find(key);
            if (at != std::string::npos)
                out = std::atoi(line.c_str() + at + std::strlen(key));
        };
        value("Absolute upper-left X:", area.x);
        value("Absolute upper-left Y:", area.y);
        value("Width:", area.width);
        value("Height:", area.height);
    }
    return area;
}

bool XvfbSession::Screenshot(const std::string& windowId, const std::filesystem::path& pngFile)
{
    std::filesystem::create_directories(pngFile.parent_path());
    const std::string target = windowId.empty() ? std::string("root") : windowId;
    // A second try when the first was cut off by the time bound.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Without this, a picture from an earlier call would pass the check below although this
        // attempt wrote nothing.
        std::error_code ignored;
        std::filesystem::remove(pngFile, ignored);
        // import waits for a mouse click when the window is gone: never hand it one that is.
        if (! windowId.empty() && ! IsViewable(windowId))
            return false;
        RunWithDisplay("import -window " + target + " '" + pngFile.string() + "'");
        if (std::filesystem::exists(pngFile) && std::filesystem::file_size(pngFile) > 0)
            return true;
    }
    return false;
}

bool XvfbSession::IsViewable(const std::string& windowId) const
{
    // For a window that is gone xwininfo prints no map state, so it reads as not viewable.
    return RunWithDisplay("xwininfo -id " + windowId).find("Map State: IsViewable") != std::string::npos;
}

bool XvfbSession::ProgramIsRunning()
{
    if (m_ProgramPid <= 0)
        return false;
    int raw = 0;
    const pid_t done = waitpid(m_ProgramPid, &raw, WNOHANG);
    if (done == 0)
        return true;
    if (done == m_ProgramPid)
        m_ProgramStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The child has been collected or cannot be waited for, so its pid is forgotten: the system
    // may give that number to another process.
    m_ProgramPid = -1;
    return false;
}

bool XvfbSession::SignalProgram(int signal)
{
    // The check comes first because it drops the pid of an ended program. A child that ends just
    // after it keeps its pid until collected, so the signal cannot reach a stranger.
    return ProgramIsRunning() && kill(m_ProgramPid, signal) == 0;
}

int XvfbSession::StopProgram(std::chrono::milliseconds timeout)
{
    // A program that ended by itself still gives its own exit status, recorded when its end was
    // noticed.
    if (! ProgramIsRunning())
        return m_ProgramStatus;
    kill(m_ProgramPid, SIGTERM);
    int status = -1;
    if (! WaitForExit(m_ProgramPid, timeout, status))
    {
        kill(m_ProgramPid, SIGKILL);
        waitpid(m_ProgramPid, nullptr, 0);
        status = -1;
    }
    m_ProgramPid = -1;
    m_ProgramStatus = status;
    return status;
}
} // namespace testsupport
