// Cold start and memory of Tarvik against a bare JUCE window program started the same way, each on an X server
// of its own (Xvfb). "x_start" is Tarvik's time from launch to its first window (shown on the screen) over the
// bare program's; "tarvik_document_s" is Tarvik's time until the window's title names the new document, which
// the document announces after its own 100 ms of grouping. "x_bare_window" is Tarvik's resident set over the bare
// program's once the window shows and the program has settled; "*_mb" are the resident sets and "*_peak_mb" the
// peaks. Three runs of the pair; the medians count.
#include "tests/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
struct Start
{
    double seconds = 0;       // to the first window
    double titledSeconds = 0; // to the title naming the document, when asked for
    long kb = 0, peakKb = 0;
};

/** The resident set and its peak in kB of the running process started from the program file, or 0. */
void ResidentKB(const std::string& program, long& kb, long& peakKb)
{
    const auto target = std::filesystem::canonical(program);
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != target || error)
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                kb = std::stol(line.substr(6));
            else if (line.rfind("VmHWM:", 0) == 0)
                peakKb = std::stol(line.substr(6));
        return;
    }
}

/** True when a window shown on the display (a child of the root, or one level below) has a title holding the
    text. */
bool WindowShown(::Display* display, const std::string& title)
{
    const auto matches = [&](Window window) {
        // JUCE maps a new window at 128 x 128 before the program sizes it: a window counts once it shows at a
        // size of its own. (The bare program sizes its window at once, Tarvik after building its content.)
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable
            || (attributes.width == 128 && attributes.height == 128))
            return false;
        // The title's bytes as they stand: JUCE sets it as UTF-8, which XFetchName does not return.
        XTextProperty name {};
        if (XGetWMName(display, window, &name) == 0 || name.value == nullptr)
            return false;
        const bool found =
            std::string(reinterpret_cast<const char*>(name.value), name.nitems).find(title) != std::string::npos;
        XFree(name.value);
        return found;
    };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        found = matches(children[i]);
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (! found && XQueryTree(display, children[i], &root, &parent, &inner, &innerCount) != 0)
        {
            for (unsigned int j = 0; j < innerCount && ! found; ++j)
                found = matches(inner[j]);
            if (inner != nullptr)
                XFree(inner);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

/** Errors of windows that go away while they are looked at are expected; the default handler would end the
    bench. */
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

/** Polls the display every millisecond, over a connection of its own (an xwininfo per poll would cost more than
    the bare program's start), until the window shows; false at the time-out. */
bool WaitUntilShown(const std::string& displayName, const std::string& title, std::chrono::seconds timeout)
{
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return false;
    XSetErrorHandler(IgnoreXError);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool shown = false;
    while (! shown && std::chrono::steady_clock::now() < deadline)
    {
        shown = WindowShown(display, title);
        if (! shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    return shown;
}

/** The program's time to its first window (and to the second title, when one is given), and its resident set
    once it has settled; zeros when it did not start. */
Start Started(const std::string& program, const std::string& title, const std::string& laterTitle = {})
{
    testsupport::XvfbSession display;
    const auto home = std::filesystem::temp_directory_path() / ("start-memory-" + title);
    std::filesystem::create_directories(home);
    Start start;
    const auto launched = std::chrono::steady_clock::now();
    const auto since = [&launched] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    };
    if (display.IsRunning() && display.Launch(program, {}, { "HOME=" + home.string() })
        && WaitUntilShown(display.Display(), title, std::chrono::seconds(60)))
    {
        start.seconds = since();
        if (! laterTitle.empty() && WaitUntilShown(display.Display(), laterTitle, std::chrono::seconds(60)))
            start.titledSeconds = since();
        // JUCE drops a window's paint buffer 3 s after its last paint: sampled sooner, the bare program's set
        // would hold it in one run and not in the next.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ResidentKB(program, start.kb, start.peakKb);
    }
    display.StopProgram(std::chrono::seconds(20));
    std::filesystem::remove_all(home);
    return start;
}
} // namespace

static void BM_StartMemory(benchmark::State& state)
{
    Start tarvik, bare;
    for (auto _ : state)
    {
        // The window shows under the tool's name; its title then names the document (a first start makes a new
        // one).
        tarvik = Started(TARVIK_PROGRAM, "TARVIK", "New System");
        bare = Started(BARE_WINDOW_PROGRAM, "BareWindow");
    }
    if (tarvik.kb == 0 || bare.kb == 0)
    {
        state.SkipWithError("a program did not start (is Xvfb installed?)");
        return;
    }
    state.counters["tarvik_start_s"] = tarvik.seconds;
    state.counters["bare_start_s"] = bare.seconds;
    state.counters["x_start"] = tarvik.seconds / bare.seconds;
    state.counters["tarvik_document_s"] = tarvik.titledSeconds;
    state.counters["tarvik_mb"] = tarvik.kb / 1024.0;
    state.counters["bare_mb"] = bare.kb / 1024.0;
    state.counters["tarvik_peak_mb"] = tarvik.peakKb / 1024.0;
    state.counters["bare_peak_mb"] = bare.peakKb / 1024.0;
    state.counters["x_bare_window"] = (double) tarvik.kb / (double) bare.kb;
}
BENCHMARK(BM_StartMemory)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
