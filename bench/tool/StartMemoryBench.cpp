// Cold start and memory of Tarvik against a bare JUCE window program started the same way, each on an X server
// of its own (Xvfb). "x_start" is Tarvik's time from launch to its first window (shown on the screen) over the
// bare program's; "x_first_paint" the same to the window's first paint (its pixels drawn over the backdrop that
// the bench lays under it); "tarvik_document_s" is Tarvik's time until the window's title names the new document,
// which the document announces after its own 100 ms of grouping. "x_bare_window" is Tarvik's resident set over
// the bare program's once the start is over: the window's pixels have stopped changing (Tarvik's start animation
// has ended) and JUCE has let its paint buffer go; "*_mb" are the resident sets and "*_peak_mb" the peaks. Five
// runs of the pair, one after the other in each run; the medians count.
#include "tests/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace
{
struct Start
{
    double seconds = 0;       // to the first window
    double paintSeconds = 0;  // to the window's first paint
    double titledSeconds = 0; // to the title naming the document, when asked for
    long kb = 0, peakKb = 0;
};

int IgnoreXError(::Display*, XErrorEvent*);

// The backdrop under the program's window: what a window shows until the program paints it (JUCE's windows have
// no background of their own, so the server leaves the backdrop's pixels there).
constexpr unsigned long kBackdropPixel = 0xff00ff;

const char* const kDiagnosticTitle = "DIAGNOSTIC";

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

/** The topmost window shown on the display (a child of the root, or one level below) whose title holds the text,
    or 0. Tarvik's diagnostic window, which shares the name, never counts: a start that shows it by mistake must
    not pass it off as the main window. */
Window WindowShown(::Display* display, const std::string& title)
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
        const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
        const bool found = text.find(title) != std::string::npos && text.find(kDiagnosticTitle) == std::string::npos;
        XFree(name.value);
        return found;
    };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    // The tree lists the windows from the bottom up.
    Window found = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (matches(children[i]))
            found = children[i];
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(display, children[i], &root, &parent, &inner, &innerCount) != 0)
        {
            for (unsigned int j = 0; j < innerCount; ++j)
                if (matches(inner[j]))
                    found = inner[j];
            if (inner != nullptr)
                XFree(inner);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

/** True when the window's pixels at nine points spread over it are all drawn over the backdrop. */
bool WindowPainted(::Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 4 || attributes.height < 4)
        return false;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column)
        {
            XImage* image = XGetImage(display, window, attributes.width * column / 4, attributes.height * row / 4, 1, 1,
                                      AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
            if (pixel == kBackdropPixel)
                return false;
        }
    return true;
}

/** A digest of all the window's pixels; 0 when they cannot be read. */
std::size_t WindowDigest(::Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return 0;
    XImage* image =
        XGetImage(display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const std::string_view bytes(image->data, (std::size_t) image->bytes_per_line * (std::size_t) image->height);
    const std::size_t digest = std::hash<std::string_view> {}(bytes) | 1;
    XDestroyImage(image);
    return digest;
}

/** A connection to the bench's X server that lays a backdrop of one colour over the whole screen, under every
    window mapped later; it stays while the connection does. */
class Backdrop
{
public:
    explicit Backdrop(const std::string& displayName) : m_Display(XOpenDisplay(displayName.c_str()))
    {
        if (m_Display == nullptr)
            return;
        XSetErrorHandler(IgnoreXError);
        const int screen = DefaultScreen(m_Display);
        XSetWindowAttributes attributes {};
        attributes.background_pixel = kBackdropPixel;
        attributes.override_redirect = True;
        const Window window =
            XCreateWindow(m_Display, DefaultRootWindow(m_Display), 0, 0, (unsigned) DisplayWidth(m_Display, screen),
                          (unsigned) DisplayHeight(m_Display, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &attributes);
        XMapWindow(m_Display, window);
        XSync(m_Display, False);
    }
    ~Backdrop()
    {
        if (m_Display != nullptr)
            XCloseDisplay(m_Display);
    }
    ::Display* Get() const { return m_Display; }

private:
    ::Display* m_Display;
};

/** Errors of windows that go away while they are looked at are expected; the default handler would end the
    bench. */
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

/** Polls the display every millisecond, over a connection of its own (an xwininfo per poll would cost more than
    the bare program's start), until the window shows; its id, or 0 at the time-out. */
Window WaitUntilShown(::Display* display, const std::string& title, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Window shown = 0;
    while ((shown = WindowShown(display, title)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return shown;
}

/** Polls every millisecond until the window's pixels are drawn; false at the time-out. */
bool WaitUntilPainted(::Display* display, Window window, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool painted = false;
    while (! (painted = WindowPainted(display, window)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return painted;
}

/** Waits until the window's pixels have not changed for the quiet time (the start's animations are over);
    false at the time-out. */
bool WaitUntilStill(::Display* display, Window window, std::chrono::milliseconds quiet, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t last = 0;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::size_t digest = WindowDigest(display, window);
        const auto now = std::chrono::steady_clock::now();
        if (digest == 0 || digest != last)
        {
            last = digest;
            since = now;
        }
        else if (now - since >= quiet)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

/** The program's time to its first window, to its first paint (and to the second title, when one is given), and
    its resident set once its window has stood still; zeros when it did not start. */
Start Started(const std::string& program, const std::string& title, const std::string& laterTitle = {})
{
    testsupport::XvfbSession display;
    const auto home = std::filesystem::temp_directory_path() / ("start-memory-" + title);
    std::filesystem::create_directories(home);
    // A runtime folder of its own: one tool per user, and another tool running on the machine would take this
    // start over.
    const auto runtime = home / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    Start start;
    const Backdrop backdrop(display.Display());
    ::Display* x = backdrop.Get();
    const auto launched = std::chrono::steady_clock::now();
    const auto since = [&launched] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    };
    Window window = 0;
    if (display.IsRunning() && x != nullptr
        && display.Launch(program, {}, { "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string() })
        && (window = WaitUntilShown(x, title, std::chrono::seconds(60))) != 0)
    {
        start.seconds = since();
        if (WaitUntilPainted(x, window, std::chrono::seconds(60)))
            start.paintSeconds = since();
        if (! laterTitle.empty() && WaitUntilShown(x, laterTitle, std::chrono::seconds(60)) != 0)
            start.titledSeconds = since();
        // JUCE drops a window's paint buffer 3 s after its last paint: sampled sooner, a program's set would hold
        // it in one run and not in the next.
        WaitUntilStill(x, window, std::chrono::seconds(2), std::chrono::seconds(60));
        std::this_thread::sleep_for(std::chrono::seconds(4));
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
    if (tarvik.kb == 0 || bare.kb == 0 || tarvik.paintSeconds == 0 || bare.paintSeconds == 0)
    {
        state.SkipWithError("a program did not start (is Xvfb installed?)");
        return;
    }
    state.counters["tarvik_start_s"] = tarvik.seconds;
    state.counters["bare_start_s"] = bare.seconds;
    state.counters["x_start"] = tarvik.seconds / bare.seconds;
    state.counters["tarvik_paint_s"] = tarvik.paintSeconds;
    state.counters["bare_paint_s"] = bare.paintSeconds;
    state.counters["x_first_paint"] = bare.paintSeconds > 0 ? tarvik.paintSeconds / bare.paintSeconds : 0;
    state.counters["tarvik_document_s"] = tarvik.titledSeconds;
    state.counters["tarvik_mb"] = tarvik.kb / 1024.0;
    state.counters["bare_mb"] = bare.kb / 1024.0;
    state.counters["tarvik_peak_mb"] = tarvik.peakKb / 1024.0;
    state.counters["bare_peak_mb"] = bare.peakKb / 1024.0;
    state.counters["x_bare_window"] = (double) tarvik.kb / (double) bare.kb;
}
BENCHMARK(BM_StartMemory)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
