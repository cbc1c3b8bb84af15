#pragma once

// Runs the device simulator inside a test host's namespace, reads its output lines and writes to its
// standard input (commands, with --commands 1).

#include "protocol/CNMTime.h"
#include "tests/support/NetNamespace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nettest
{

class DevSimProcess
{
public:
    DevSimProcess(const testsupport::TestNetwork& net, int host, const std::vector<std::string>& args)
    {
        std::vector<std::string> words = net.ExecPrefix(host);
        words.push_back(DEVSIM_PATH);
        words.insert(words.end(), args.begin(), args.end());

        int pipeFds[2];
        // Close-on-exec, so that no other child started meanwhile holds the output open (the reader would wait
        // for it at the end); dup2 clears the flag on the child's standard output.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        // The child's standard input is a socket, so that a write to a child that is gone fails instead of
        // raising SIGPIPE in the test.
        int inputFds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) != 0)
        {
            close(pipeFds[0]);
            close(pipeFds[1]);
            return;
        }
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // A test that crashes must not leave its simulators behind: they would keep the test's standard
            // error open, and the test runner would wait for it until its time-out. The signal comes when the
            // creating thread ends (exec of "ip netns exec" keeps it), so a simulator is started on a thread
            // that outlives it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(pipeFds[1], 1);
            dup2(inputFds[1], 0);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<char*> argv;
            for (auto& w : words)
                argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        close(inputFds[1]);
        m_Input = inputFds[0];
        m_Reader = std::thread([this, fd = pipeFds[0]] {
            std::string line;
            char c;
            while (read(fd, &c, 1) == 1)
            {
                if (c != '\n')
                {
                    line += c;
                    continue;
                }
                std::lock_guard<std::mutex> l(m_Lock);
                m_Lines.push_back(line);
                line.clear();
            }
            close(fd);
        });
    }

    ~DevSimProcess()
    {
        if (m_Pid > 0 && ! m_Exited)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Reader.joinable())
            m_Reader.join();
        if (m_Input >= 0)
            close(m_Input);
    }

    /** Writes a line to the simulator's standard input; false when it could not be written whole. */
    bool Send(const std::string& line)
    {
        if (m_Input < 0)
            return false;
        const std::string data = line + "\n";
        size_t done = 0;
        while (done < data.size())
        {
            const ssize_t n = send(m_Input, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += (size_t) n;
        }
        return true;
    }

    /** Every line printed so far. */
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Lines;
    }

    bool HasLine(const std::string& line)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        for (auto& x : m_Lines)
            if (x == line)
                return true;
        return false;
    }

    /** How often the simulator printed exactly this line so far. */
    int CountLine(const std::string& line)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        int n = 0;
        for (auto& x : m_Lines)
            n += x == line ? 1 : 0;
        return n;
    }

    bool WaitForLine(const std::string& line, uint32_t timeoutMs = 15000)
    {
        const uint32_t start = CNM::GetMillisecondCounter();
        while (! HasLine(line))
        {
            if (CNM::GetMillisecondCounter() - start > timeoutMs)
                return false;
            CNM::SleepMs(10);
        }
        return true;
    }

    /** The simulator's process id ("ip netns exec" becomes devsim by exec); -1 when it could not start. */
    pid_t Pid() const noexcept { return m_Pid; }

    /** Sends a signal and waits for the exit; the exit code, or -1 when it did not exit normally. */
    int Stop(int signal, uint32_t timeoutMs = 15000)
    {
        if (m_Pid <= 0)
            return -1;
        kill(m_Pid, signal);
        const uint32_t start = CNM::GetMillisecondCounter();
        int status = 0;
        while (waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            if (CNM::GetMillisecondCounter() - start > timeoutMs)
                return -1;
            CNM::SleepMs(10);
        }
        m_Exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Input = -1; // the child's standard input
    bool m_Exited = false;
    std::thread m_Reader;
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

} // namespace nettest
