#pragma once

// Runs the device simulator inside a test host's namespace and reads its output lines.

#include "protocol/CNMTime.h"
#include "tests/support/NetNamespace.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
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
        if (pipe(pipeFds) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(pipeFds[1], 1);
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
    bool m_Exited = false;
    std::thread m_Reader;
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

} // namespace nettest
