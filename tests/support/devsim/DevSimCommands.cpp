/*
 * Runs a thread that gathers standard input into lines, has Execute carry out each one and prints
 * its answer. Execute first picks the target devices, then checks the arguments before it touches
 * a device, so a malformed line changes nothing. Line state is kept across reads, because one read
 * may bring part of a line or several. The destructor relies on the poll timeout to get the thread
 * to notice that it should end.
 */
#include "tests/support/devsim/DevSimCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace devsim
{
namespace
{
// A longer line is refused whole: no command needs more, and a runaway writer cannot grow the buffer.
constexpr size_t kMaxLine = 4096;

// With base 0 the prefix decides: "0x10" is 16, "010" is 8 and "10" is 10. Signs are refused up
// front because strtoul would accept "-1" and wrap it to a large value. On failure value is left
// unchanged.
bool ParseNumberInBase(const std::string& text, uint32_t& value, int base = 0)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, base);
    // The end check refuses trailing characters as in "12x". The last comparison matters where
    // unsigned long is wider than 32 bits and strtoul itself reports no overflow.
    if (errno != 0 || end == nullptr || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    value = (uint32_t) v;
    return true;
}

/** Splits off the next word (up to a blank); rest is what follows the blank, or empty. */
std::string NextWord(const std::string& text, std::string& rest)
{
    const auto blank = text.find(' ');
    rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return text.substr(0, blank);
}
} // namespace

int Commands::ParseOption(const std::string& arg, const std::string& value, bool& enabled)
{
    if (arg != "--commands")
        return 0;
    if (value != "0" && value != "1")
        return -1;
    enabled = value == "1";
    return 1;
}

const char* Commands::Usage()
{
    return "  --commands 1                read commands from standard input, one a line, each answered\n"
           "                              OK <line> or ERROR <reason> (a line over 4 KiB: ERROR line too long);\n"
           "                              \"@N \" first addresses device N only:\n"
           "                                set ID TEXT, iset ID INDEX TEXT   a value changed on the device\n"
           "                                call 0|1, alarm 0|1               its call and alarm\n"
           "                                status WORD                       its status word\n"
           "                                rln call MASK, rln alarm MASK     its call and alarm bits (\"RLNEXT\")\n"
           "                                rln users PL COUNT                users on partyline PL (0-31), 0-255\n"
           "                                heaps N|off                       N heap reports (1-3), or none\n"
           "                                silent MS                         silent for MS ms, no restart;\n"
           "                                                                  prints SILENT <ms>, then HEARD\n";
}

Commands::Commands(std::vector<Changes*> devices) : m_Devices(std::move(devices))
{
    // Started in the body, once the members that Run uses are initialised.
    m_Thread = std::thread([this] { Run(); });
}

Commands::~Commands()
{
    // Must come before the join; an idle reader sees it when its poll times out, within about 100
    // ms.
    m_Stopping = true;
    m_Thread.join();
}

std::string Commands::Execute(const std::string& line)
{
    std::string command = line, rest;
    std::vector<Changes*> targets = m_Devices;
    if (! command.empty() && command[0] == '@')
    {
        uint32_t n = 0;
        const std::string number = NextWord(command.substr(1), rest);
        // Base 10 makes "@010" device 10, not 8. Numbers start at 1, so "@3 call 1" picks
        // m_Devices[2] and leaves "call 1" as the command.
        if (! ParseNumberInBase(number, n, 10) || n < 1 || n > m_Devices.size())
            return "ERROR no device " + number;
        targets = { m_Devices[n - 1] };
        command = rest;
    }

    // Words end at a single blank and the remainder is kept as it is, so a text keeps its inner
    // and repeated blanks. An ID with nothing after it passes as an empty text.
    const std::string verb = NextWord(command, rest);
    uint32_t id = 0, index = 0, value = 0;
    if (verb == "set")
    {
        std::string text;
        if (! ParseNumberInBase(NextWord(rest, text), id))
            return "ERROR set needs an ID and a text";
        for (auto* device : targets)
            device->Set(id, -1, text);
    }
    else if (verb == "iset")
    {
        std::string afterID, text;
        // The upper bound also keeps the cast to int from going negative, which would mean a plain
        // string.
        if (! ParseNumberInBase(NextWord(rest, afterID), id) || ! ParseNumberInBase(NextWord(afterID, text), index)
            || index > 0xFFFF)
            return "ERROR iset needs an ID, an index up to 65535 and a text";
        for (auto* device : targets)
            device->Set(id, (int) index, text);
    }
    else if (verb == "call" || verb == "alarm")
    {
        if (rest != "0" && rest != "1")
            return "ERROR " + verb + " takes 0 or 1";
        for (auto* device : targets)
            verb == "call" ? device->SetCall(rest == "1") : device->SetAlarm(rest == "1");
    }
    else if (verb == "status")
    {
        if (! ParseNumberInBase(rest, value))
            return "ERROR status needs a word";
        for (auto* device : targets)
            device->SetStatusWord(value);
    }
    else if (verb == "rln")
    {
        std::string values;
        const std::string word = NextWord(rest, values);
        if (word == "call" || word == "alarm")
        {
            if (! ParseNumberInBase(values, value))
                return "ERROR rln " + word + " needs a 32-bit mask";
            for (auto* device : targets)
                word == "call" ? device->SetCallMask(value) : device->SetAlarmMask(value);
        }
        else if (word == "users")
        {
            std::string count;
            // The tests run left to right, so NextWord has filled count before it is parsed.
            if (! ParseNumberInBase(NextWord(values, count), index, 10) || index >= IntercomStatus::kPartylines
                || ! ParseNumberInBase(count, value, 10) || value > IntercomStatus::kMaxUsers)
                return "ERROR rln users needs a partyline 0-31 and a count 0-255";
            for (auto* device : targets)
                device->SetPartylineUsers((int) index, value);
        }
        else
        {
            return "ERROR unknown command rln " + word;
        }
    }
    else if (verb == "heaps")
    {
        // "off" skips the parsing, and value is then not used.
        if (rest != "off" && (! ParseNumberInBase(rest, value, 10) || value < 1 || value > (uint32_t) Heaps::kMaxHeaps))
            return "ERROR heaps takes 1-3 or off";
        for (auto* device : targets)
            device->SetHeaps(rest == "off" ? 0 : (int) value);
    }
    else if (verb == "silent")
    {
        if (! ParseNumberInBase(rest, value, 10) || value > 3600000)
            return "ERROR silent needs milliseconds up to 3600000";
        bool started = true;
        for (auto* device : targets)
            started = device->Silent(value) && started;
        if (! started)
            return "ERROR a silence still runs";
    }
    else
    {
        return "ERROR unknown command " + verb;
    }
    return "OK " + line;
}

void Commands::Run()
{
    pthread_setname_np(pthread_self(), "devsim commands");
    std::string line;
    bool tooLong = false;
    while (! m_Stopping)
    {
        pollfd in { 0, POLLIN, 0 };
        // The timeout brings the loop back to m_Stopping when no input arrives.
        const int ready = poll(&in, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up goes on to the read, which delivers what is still buffered or reports the end.
        if (ready <= 0 || (in.revents & (POLLIN | POLLHUP)) == 0)
        {
            // A timeout has neither sign and just polls again; a real error ends the thread, and
            // with it the commands.
            if (ready < 0 || (in.revents & (POLLERR | POLLNVAL)) != 0)
                return;
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(0, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return; // standard input closed: no more commands
        for (ssize_t i = 0; i < got; ++i)
        {
            if (buffer[i] != '\n')
            {
                // Excess characters are dropped but the line is read to its break, so its tail is
                // not taken for a new command and it gets a single error.
                if (line.size() < kMaxLine)
                    line += buffer[i];
                else
                    tooLong = true;
                continue;
            }
            // Lets lines that end in CR LF work too; the CR would otherwise become part of the
            // last argument.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string answer = tooLong ? "ERROR line too long" : Execute(line);
            std::printf("%s\n", answer.c_str());
            // A program reading through a pipe would otherwise wait for the answer until the
            // buffer fills.
            std::fflush(stdout);
            line.clear();
            tooLong = false;
        }
    }
}
} // namespace devsim
