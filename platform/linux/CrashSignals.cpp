#include "platform/CrashSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform
{
namespace
{
constexpr int kMaxFrames = 128;
constexpr size_t kMaxPrepared = 4096;
constexpr size_t kAltStackSize = 64 * 1024;

struct SignalText
{
    int signal;
    const char* text;
};

// In the order the handlers are installed.
const SignalText kSignals[] = {
    { SIGFPE, "SIGFPE - fatal arithmetic error" },
    { SIGILL, "SIGILL - illegal instruction" },
    { SIGSEGV, "SIGSEGV - segmentation violation" },
    { SIGBUS, "SIGBUS - device/peripheral fault" },
    { SIGABRT, "SIGABRT - abort" },
    { SIGSYS, "SIGSYS - Bad system call" },
};

// Everything the handler reads is prepared here before any crash; it never allocates.
struct Prepared
{
    int reportFd = -1;
    int pipeRead = -1;  // backtrace_symbols_fd writes one frame's line here; the handler reads it back
    int pipeWrite = -1; // to end it with CR LF
    long utcOffsetSeconds = 0;
    pid_t mainThread = 0;
    char mainThreadName[17] = {};
    char linesBeforeTime[kMaxPrepared] = {};
    size_t linesBeforeTimeLength = 0;
    char separator[128] = {};
    size_t separatorLength = 0;
};

Prepared s_Prepared;
std::atomic<pid_t> s_Writer { 0 };
char s_AltStack[kAltStackSize];

//==============================================================================
// Helpers safe inside a signal handler: no allocation, no locks, only write(2) and friends.
void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= (size_t) n;
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

void WriteUnsigned(int fd, unsigned long long value, unsigned base, int minDigits = 1)
{
    char digits[32];
    int n = 0;
    do
    {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && n < (int) sizeof(digits));
    while (n < minDigits && n < (int) sizeof(digits))
        digits[n++] = '0';
    char out[32];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    WriteAll(fd, out, (size_t) n);
}

// Local time from the clock and the offset taken at installation, as "5 Mar 2024 4:07:09pm".
void WriteLocalTime(int fd)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = (long long) now.tv_sec + s_Prepared.utcOffsetSeconds;
    long long days = local / 86400;
    long long seconds = local % 86400;
    if (seconds < 0)
    {
        seconds += 86400;
        --days;
    }

    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned) (z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = (long long) yoe + era * 400 + (month <= 2 ? 1 : 0);

    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const int hours = (int) (seconds / 3600);
    const int hours12 = hours % 12 == 0 ? 12 : hours % 12;

    WriteUnsigned(fd, day, 10);
    WriteText(fd, " ");
    WriteText(fd, months[month - 1]);
    WriteText(fd, " ");
    WriteUnsigned(fd, (unsigned long long) year, 10);
    WriteText(fd, " ");
    WriteUnsigned(fd, (unsigned) hours12, 10);
    WriteText(fd, ":");
    WriteUnsigned(fd, (unsigned) ((seconds / 60) % 60), 10, 2);
    WriteText(fd, ":");
    WriteUnsigned(fd, (unsigned) (seconds % 60), 10, 2);
    WriteText(fd, hours < 12 ? "am" : "pm");
}

// Each frame's symbol line goes through the pipe so that its line end becomes CR LF. The pipe never blocks:
// a frame that produced nothing leaves nothing to wait for.
void WriteCallStack(int fd)
{
    if (s_Prepared.pipeWrite < 0)
        return;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    char chunk[512];
    for (int i = 0; i < count; ++i)
    {
        ::backtrace_symbols_fd(&frames[i], 1, s_Prepared.pipeWrite);
        for (;;)
        {
            const ssize_t n = ::read(s_Prepared.pipeRead, chunk, sizeof(chunk));
            if (n <= 0)
                break;
            size_t start = 0;
            for (size_t k = 0; k < (size_t) n; ++k)
            {
                if (chunk[k] != '\n')
                    continue;
                WriteAll(fd, chunk + start, k - start);
                WriteText(fd, "\r\n");
                start = k + 1;
            }
            WriteAll(fd, chunk + start, (size_t) n - start);
        }
    }
}

const char* TextOf(int signal)
{
    for (const SignalText& s : kSignals)
        if (s.signal == signal)
            return s.text;
    return "?";
}

void WriteReport(int signal, const void* address)
{
    const int fd = s_Prepared.reportFd;
    if (fd < 0)
        return;

    WriteAll(fd, s_Prepared.linesBeforeTime, s_Prepared.linesBeforeTimeLength);
    WriteText(fd, "Time: ");
    WriteLocalTime(fd);
    WriteText(fd, "\r\n");
    WriteAll(fd, s_Prepared.separator, s_Prepared.separatorLength);
    WriteText(fd, "\r\n");

    // Threads other than the main one carry the name their creator gave them.
    const pid_t self = (pid_t)::syscall(SYS_gettid);
    char name[17] = {};
    if (self != s_Prepared.mainThread && ::prctl(PR_GET_NAME, name, 0, 0, 0) == 0 && name[0] != 0
        && std::strncmp(name, s_Prepared.mainThreadName, sizeof(name)) != 0)
    {
        WriteText(fd, "Crashing thread: ");
        WriteText(fd, name);
        WriteText(fd, "\r\n");
    }

    WriteText(fd, "Exception code: 0x");
    WriteUnsigned(fd, (unsigned) signal, 16);
    WriteText(fd, " ");
    WriteText(fd, TextOf(signal));
    WriteText(fd, "\r\nException address: 0x");
    WriteUnsigned(fd, (unsigned long long) (uintptr_t) address, 16);
    WriteText(fd, "\r\n");

    WriteCallStack(fd);

    WriteText(fd, "\r\n");
    WriteAll(fd, s_Prepared.separator, s_Prepared.separatorLength);
    WriteText(fd, "\r\n");
    ::fsync(fd);
}

void RestoreDefault(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

extern "C" void HandleCrash(int signal, siginfo_t* info, void*)
{
    const pid_t self = (pid_t)::syscall(SYS_gettid);

    // One report at a time: a second crashing thread waits; a crash inside this handler ends the process.
    pid_t expected = 0;
    if (s_Writer.load() == self)
    {
        RestoreDefault(signal);
        ::raise(signal);
        return;
    }
    while (! s_Writer.compare_exchange_weak(expected, self))
    {
        expected = 0;
        const timespec pause { 0, 2 * 1000 * 1000 };
        ::nanosleep(&pause, nullptr);
    }

    const bool faultHasAddress = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    WriteReport(signal, info != nullptr && faultHasAddress && info->si_code > 0 ? info->si_addr : nullptr);

    // The default action: the process ends by the signal (and dumps core where the system does).
    RestoreDefault(signal);
    ::raise(signal);
}

void CloseDescriptors()
{
    for (int* fd : { &s_Prepared.reportFd, &s_Prepared.pipeRead, &s_Prepared.pipeWrite })
    {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

size_t CopyBounded(char* to, size_t capacity, const std::string& from)
{
    const size_t length = from.size() < capacity ? from.size() : capacity;
    std::memcpy(to, from.data(), length);
    return length;
}
} // namespace

bool InstallCrashHandlers(const CrashReportSetup& setup)
{
    UninstallCrashHandlers();

    s_Prepared.linesBeforeTimeLength =
        CopyBounded(s_Prepared.linesBeforeTime, sizeof(s_Prepared.linesBeforeTime), setup.linesBeforeTime);
    s_Prepared.separatorLength = CopyBounded(s_Prepared.separator, sizeof(s_Prepared.separator), setup.separator);

    const time_t now = ::time(nullptr);
    tm local {};
    ::localtime_r(&now, &local);
    s_Prepared.utcOffsetSeconds = local.tm_gmtoff;
    s_Prepared.mainThread = (pid_t)::syscall(SYS_gettid);
    ::prctl(PR_GET_NAME, s_Prepared.mainThreadName, 0, 0, 0);

    s_Prepared.reportFd = ::open(setup.reportPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        s_Prepared.pipeRead = fds[0];
        s_Prepared.pipeWrite = fds[1];
    }

    // The first backtrace loads what it needs; done here, the handler never loads anything.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack overflow leaves no stack to handle it on.
    stack_t alternate {};
    alternate.ss_sp = s_AltStack;
    alternate.ss_size = sizeof(s_AltStack);
    ::sigaltstack(&alternate, nullptr);

    for (const SignalText& s : kSignals)
    {
        struct sigaction action = {};
        action.sa_sigaction = HandleCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK; // no SA_RESTART
        sigemptyset(&action.sa_mask);
        ::sigaction(s.signal, &action, nullptr);
    }
    return s_Prepared.reportFd >= 0;
}

void UninstallCrashHandlers()
{
    for (const SignalText& s : kSignals)
        RestoreDefault(s.signal);
    CloseDescriptors();
}

std::string OperatingSystemDescription()
{
    utsname name {};
    if (::uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

} // namespace platform
