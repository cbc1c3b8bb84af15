// How late the idle tool handles an X event, against a bare JUCE window program under the framework's own loop:
// a probe on a connection of its own sends the window one drag-and-drop position message every 20 ms, and the
// window's answer (the toolkit answers each with a status message at once, from its event dispatch) comes back to
// the probe through the server. No network traffic, no input: the time from send to answer is how long the event
// waited in the program. "worst_ms" and "median_ms" over 1,000 round trips per program; "x_worst" is Tarvik's
// worst over the bare program's. The second run asks the window to repaint itself before each probe, so that its
// painting, which talks to the server, runs while the probe's message comes in.
#include "tests/support/X11TestDisplay.h"
#include "tests/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRoundTrips = 1000;
constexpr auto kInterval = 20ms;
// After its window shows the tool builds its pages and connects: it counts as idle after this.
constexpr auto kSettle = 20s;

struct Latency
{
    double medianMs = 0, worstMs = 0;
    int lost = 0;
};

void SendToWindow(Display* display, Window target, Window probe, Atom type, long l1, long l2, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) probe;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/** Waits for the window's status answer; false after a second without one. */
bool WaitForStatus(Display* display, Atom status)
{
    const auto deadline = Clock::now() + 1s;
    for (;;)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == status)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor { ConnectionNumber(display), POLLIN, 0 };
        poll(&descriptor, 1, (int) left);
    }
}

/** Starts the program on a server of its own, lets it settle and probes its window. */
Latency Probe(const std::string& program, const std::vector<std::string>& args, const std::string& title,
              const std::vector<std::string>& environment, bool repaint)
{
    Latency result;
    testsupport::XvfbSession server;
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr)
        return result;
    testsupport::InternWindowManagerAtoms(display);
    XSync(display, False);
    std::string windowId;
    if (server.Launch(program, args, environment))
        windowId = server.WaitForWindow(title, 60s);
    if (windowId.empty())
    {
        XCloseDisplay(display);
        result.lost = kRoundTrips;
        return result;
    }
    std::this_thread::sleep_for(kSettle);

    const Window target = (Window) std::stoul(windowId, nullptr, 16);
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom enter = XInternAtom(display, "XdndEnter", False);
    const Atom position = XInternAtom(display, "XdndPosition", False);
    const Atom status = XInternAtom(display, "XdndStatus", False);
    const Atom leave = XInternAtom(display, "XdndLeave", False);
    const Atom copy = XInternAtom(display, "XdndActionCopy", False);
    // A drag of a type nobody takes, held still over the window's corner: each position is answered, nothing
    // else happens.
    const Atom type = XInternAtom(display, "application/x-probe", False);
    SendToWindow(display, target, probe, enter, 3L << 24, (long) type, 0);

    XWindowAttributes attributes {};
    XGetWindowAttributes(display, target, &attributes);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), 5, 5, &x, &y, &child);

    std::vector<double> milliseconds;
    auto next = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i)
    {
        std::this_thread::sleep_until(next);
        next += kInterval;
        if (repaint)
        {
            // The window asked to draw itself anew just before, as when the screen uncovers it.
            XEvent expose {};
            expose.xexpose.type = Expose;
            expose.xexpose.window = target;
            expose.xexpose.width = attributes.width;
            expose.xexpose.height = attributes.height;
            XSendEvent(display, target, False, ExposureMask, &expose);
        }
        const auto sent = Clock::now();
        SendToWindow(display, target, probe, position, 0, ((long) x << 16) | y, (long) copy);
        if (! WaitForStatus(display, status))
        {
            ++result.lost;
            continue;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    SendToWindow(display, target, probe, leave, 0, 0, 0);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    server.StopProgram(20s);

    std::sort(milliseconds.begin(), milliseconds.end());
    if (! milliseconds.empty())
    {
        result.medianMs = milliseconds[milliseconds.size() / 2];
        result.worstMs = milliseconds.back();
    }
    return result;
}

void BM_IdleDispatchLatency(benchmark::State& state)
{
    const auto home = std::filesystem::temp_directory_path() / "dispatch-latency-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    const std::vector<std::string> environment = { "HOME=" + home.string(),
                                                   "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                                   "XDG_RUNTIME_DIR=" + (home / "run").string() };
    for (auto _ : state)
    {
        const bool repaint = state.range(0) != 0;
        const Latency bare = Probe(BARE_WINDOW_PROGRAM, {}, "BareWindow", environment, repaint);
        const Latency tarvik = Probe(TARVIK_PROGRAM, {}, "TARVIK", environment, repaint);
        state.counters["bare_median_ms"] = bare.medianMs;
        state.counters["bare_worst_ms"] = bare.worstMs;
        state.counters["median_ms"] = tarvik.medianMs;
        state.counters["worst_ms"] = tarvik.worstMs;
        state.counters["lost"] = tarvik.lost + bare.lost;
        state.counters["x_worst"] = bare.worstMs > 0 ? tarvik.worstMs / bare.worstMs : 0;
    }
    std::filesystem::remove_all(home);
}
// 0: the window left alone; 1: the window asked to repaint itself before each probe.
BENCHMARK(BM_IdleDispatchLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
