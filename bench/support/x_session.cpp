// Programs on a real X display, watched through the Damage extension and driven through XTest.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs on an X display, finds the moment their window first shows more than one flat
// colour, and times what keys do to it. The constructor connects and asks for news of windows made
// on the root; start() spawns a program, puts a damage object on each such window and reads the
// program's image when damage is reported. The key methods then work on the window id that start()
// found, through the damage objects kept in watched_. A damage object reports only when it goes
// from empty to non-empty, so it has to be subtracted before it can report again. kill() and
// terminate() reap the process and stop the watching.
extern char** environ;

namespace xbench {
namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the whole process on a protocol error. A watched window can vanish
// between an event and the request about it, so errors are dropped and the callers look at what
// each request returns.
int ignoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

// The environment for a started program: this display, no input method, no Wayland.
std::vector<char*> childEnvironment(std::vector<std::string>& keep) {
    keep.clear();
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        for (const char* drop : {"QT_QPA_PLATFORM=", "QT_IM_MODULE=", "XMODIFIERS=",
                                 "WAYLAND_DISPLAY=", "GTK_IM_MODULE="})
            if (entry.rfind(drop, 0) == 0) goto skip;
        keep.push_back(entry);
    skip:;
    }
    // Set after the loop has dropped any inherited value, so the child sees exactly one platform
    // setting.
    keep.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> out;
    // Pointers are taken only once keep is complete: a later push_back could move the strings and
    // leave them dangling. For the same reason the caller must hold keep until the spawn is done.
    for (std::string& s : keep)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

long windowPid(::Display* dpy, Window w) {
    static Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Stays -1 when the property is missing or of another shape, which matches no started process.
    long pid = -1;
    // Xlib hands over 32-bit properties as an array of long, also where long has 64 bits, hence
    // the read through unsigned long.
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Whether the window's image holds more than one colour; false when it cannot be read.
bool hasContent(::Display* dpy, Window w, int& width, int& height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, w, &attributes) || attributes.map_state != IsViewable)
        return false;
    // The size goes out before the image is read, so the caller gets it even when the window is
    // still one flat colour.
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    // The top left pixel stands for the background; the scan stops at the first pixel that
    // differs, so only a flat image is read to its end.
    const unsigned long first = XGetPixel(image, 0, 0);
    bool content = false;
    for (int y = 0; y < height && !content; ++y)
        for (int x = 0; x < width; ++x)
            if (XGetPixel(image, x, y) != first) {
                content = true;
                break;
            }
    XDestroyImage(image);
    return content;
}

// The window's image as its bytes; empty when it cannot be read.
std::vector<char> imageOf(::Display* dpy, Window w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, w, &attributes) || attributes.map_state != IsViewable) return {};
    XImage* image = XGetImage(dpy, w, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    // Copied before XDestroyImage frees the data. Whole rows go in, so two results compare equal
    // only when their byte counts match too.
    std::vector<char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

} // namespace

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepUntil(Clock::time_point start, double ms) {
    // With ms 500 and 120 ms already gone, 380 ms are left and usleep gets 380000.
    const double left = ms - msSince(start);
    if (left > 0) usleep(useconds_t(left * 1000));
}

namespace {
// User and system time the process has used, in clock ticks; negative when it cannot be read.
long long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold blanks, are counted from its ")".
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the ")" and the blank after it, so the first field read is number 3, the process
    // state. That is why the count below starts at 3; with 120 in field 14 and 30 in field 15 the
    // result is 150.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            return utime + stime;
        }
    }
    return -1;
}
} // namespace

// Samples the processor time every 20 ms and restarts the quiet period whenever it moved: with
// quietMs 300 and the last change seen at 1000 ms, it returns at about 1300 ms. A process that
// cannot be read gives -1 each time, which counts as quiet. The caller is not told whether quiet
// or the timeout ended the wait.
void waitIdle(pid_t pid, double quietMs, double timeoutMs) {
    const auto start = Clock::now();
    auto quietSince = Clock::now();
    long long last = cpuTicks(pid);
    while (msSince(start) < timeoutMs && msSince(quietSince) < quietMs) {
        usleep(20000);
        const long long now = cpuTicks(pid);
        if (now != last) quietSince = Clock::now();
        last = now;
    }
}

namespace {
// A field of /proc/PID/status given in kB ("VmHWM:"), in MiB; negative when it cannot be read.
double statusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
    return -1;
}
} // namespace

double peakMemoryMiB(pid_t pid) {
    return statusMiB(pid, "VmHWM:");
}

double residentMiB(pid_t pid) {
    return statusMiB(pid, "VmRSS:");
}

Session::Session() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    int opcode, event, error, major, minor;
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &damageError_) ||
        !XTestQueryExtension(dpy_, &event, &error, &major, &minor) ||
        !XQueryExtension(dpy_, "XTEST", &opcode, &event, &error)) {
        XCloseDisplay(dpy_);
        // A null dpy_ is what ok() tests, and it keeps the destructor from closing the connection
        // a second time.
        dpy_ = nullptr;
        return;
    }
    XSetErrorHandler(ignoreErrors);
    // Makes the server report windows created, mapped and destroyed directly under the root;
    // start() depends on these events. The sync that follows makes sure the request is in force
    // before any program is spawned.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
}

bool Session::ready() const {
    if (!ok()) std::fprintf(stderr, "needs an X display with the Damage and XTest extensions\n");
    return ok();
}

Session::~Session() {
    if (dpy_) XCloseDisplay(dpy_);
}

// XPending also sends what is queued and reads what has arrived, so poll is reached only when
// there is nothing to take.
bool Session::waitEvent(_XEvent& event, double timeoutMs) {
    const auto start = Clock::now();
    while (!XPending(dpy_)) {
        const double left = timeoutMs - msSince(start);
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        // At least 1 ms: a remainder of 0.4 would be cut to 0 and the loop would spin without
        // sleeping.
        poll(&fd, 1, int(std::max(1.0, left)));
    }
    XNextEvent(dpy_, &event);
    return true;
}

void Session::unwatch(Window window) {
    for (auto it = watched_.begin(); it != watched_.end();)
        if (it->window == window) {
            // The window may be gone already, and its damage object with it; the error this then
            // raises ends in ignoreErrors.
            XDamageDestroy(dpy_, it->damage);
            it = watched_.erase(it);
        } else {
            ++it;
        }
}

// The result is ok() only when a frame with content was seen. argv must hold at least the program,
// given as a path, since posix_spawn does not search PATH.
Started Session::start(const std::vector<std::string>& argv, double timeoutMs) {
    Started started;
    std::vector<std::string> envKeep;
    std::vector<char*> env = childEnvironment(envKeep);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

    // Nothing from before counts; damage already reported is taken off, or its damage object
    // would report no more.
    XSync(dpy_, False);
    for (const Watched& w : watched_)
        XDamageSubtract(dpy_, w.damage, None, None);
    // Empties the queue so that the loop below sees only events from this start; a destroyed
    // window still has to leave watched_.
    while (XPending(dpy_)) {
        XEvent stale;
        XNextEvent(dpy_, &stale);
        if (stale.type == DestroyNotify) unwatch(stale.xdestroywindow.window);
    }
    std::vector<Window> earlier; // windows of programs started before
    for (const Watched& w : watched_)
        earlier.push_back(w.window);
    const auto t0 = Clock::now();
    started.launched = t0;
    const int spawned =
        posix_spawn(&started.pid, args[0], &quiet, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        started.pid = -1;
        return started;
    }

    // Every window made on the root is watched from its creation, so no drawing is missed; the
    // program's own is the first one mapped that carries its process id.
    XEvent event;
    while (msSince(t0) < timeoutMs) {
        // Waits in slices of 50 ms so that a program that exits without showing a window is
        // noticed long before timeoutMs.
        if (!waitEvent(event, 50)) {
            int status;
            if (waitpid(started.pid, &status, WNOHANG) == started.pid) {
                // waitpid has reaped the process, so its id may be given out again; -1 keeps
                // kill() and terminate() away from it.
                started.pid = -1;
                return started;
            }
            continue;
        }
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(dpy_)) {
            const Window w = event.xcreatewindow.window;
            // Once a window manager has moved the window into a frame, the root no longer reports
            // it; its own structure events still arrive.
            XSelectInput(dpy_, w, StructureNotifyMask);
            watched_.push_back({w, XDamageCreate(dpy_, w, XDamageReportNonEmpty)});
            XWindowAttributes attributes;
            // The window may have been mapped before the mask above was in force, and then no
            // MapNotify would follow.
            if (XGetWindowAttributes(dpy_, w, &attributes) && attributes.map_state != IsUnmapped &&
                windowPid(dpy_, w) == started.pid && !started.window)
                started.window = w;
        } else if (event.type == MapNotify && !started.window &&
                   windowPid(dpy_, event.xmap.window) == started.pid) {
            started.window = event.xmap.window;
        } else if (event.type == DestroyNotify) {
            unwatch(event.xdestroywindow.window);
        } else if (event.type == damageEvent_ + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // Taken before the image is fetched, so the cost of reading the pixels is not counted
            // as start-up time.
            const double at = msSince(t0);
            // Subtracted before the image is read: anything drawn during the read is reported
            // anew, so a window still flat now gets another look.
            XDamageSubtract(dpy_, damage->damage, None, None);
            if (!started.window || damage->drawable != started.window) continue;
            if (!hasContent(dpy_, started.window, started.width, started.height)) continue;
            started.firstFrameMs = at;
            started.peakMemoryMiB = peakMemoryMiB(started.pid);
            started.residentMiB = residentMiB(started.pid);
            // Of the windows made since, only the program's own stays watched.
            for (const Watched& other : std::vector<Watched>(watched_))
                if (other.window != started.window &&
                    std::find(earlier.begin(), earlier.end(), other.window) == earlier.end())
                    unwatch(other.window);
            return started;
        }
    }
    // On a timeout pid is still set though ok() is false: the process is running, and the caller
    // must end it.
    return started;
}

bool Session::nextDamage(Window window, double timeoutMs) {
    const auto start = Clock::now();
    XEvent event;
    while (true) {
        // Worked out anew each round, so events of other windows do not lengthen the wait.
        const double left = timeoutMs - msSince(start);
        if (left <= 0 || !waitEvent(event, left)) return false;
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(dpy_))
            continue;
        if (event.type != damageEvent_ + XDamageNotify) continue;
        const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
        // Done for other windows as well, or their damage objects would fall silent.
        XDamageSubtract(dpy_, damage->damage, None, None);
        if (damage->drawable == window) return true;
    }
}

void Session::settle(Window window, double quietMs) {
    const auto start = Clock::now();
    // Each round waits quietMs afresh: with 60 and repaints at 0, 40 and 80 ms it returns at about
    // 140 ms. The 5000 ms limit lets go of a window that never stops drawing.
    while (nextDamage(window, quietMs) && msSince(start) < 5000) {
    }
}

bool Session::focus(Window window) {
    // Asked of the window manager as a pager would ask, so focus stealing prevention lets it be.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    // 2 names a pager as the source of the request, in the terms of the window manager
    // specification.
    message.xclient.data.l[0] = 2;
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(dpy_);
    const auto start = Clock::now();
    while (msSince(start) < 3000) {
        Window focused;
        int revert;
        XGetInputFocus(dpy_, &focused, &revert);
        if (focused == window) {
            settle(window, 150);
            return true;
        }
        // Also serves as the pause between two looks at the focus, at least 20 ms long.
        settle(window, 20);
    }
    return false;
}

// Counts the first damage after the key without comparing pixels, so the window is first left to
// settle: a late repaint would otherwise pass for the key's effect. Untimed calls wait for that
// damage too.
double Session::key(Window window, KeySym keysym, bool timed) {
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    if (!code) return -1;
    settle(window, 30);
    for (const Watched& w : watched_)
        if (w.window == window) XDamageSubtract(dpy_, w.damage, None, None);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    // The two key events are only queued in Xlib's buffer until the flush, so the clock starts
    // before the server sees them.
    const auto t0 = Clock::now();
    XFlush(dpy_);
    if (!nextDamage(window, 10000)) return -1;
    const double ms = msSince(t0);
    settle(window, 30);
    return timed ? ms : 0;
}

double Session::keyNow(Window window, KeySym keysym, double timeoutMs) {
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    if (!code) return -1;
    // Damage already reported belongs to what came before the key.
    XSync(dpy_, False);
    for (const Watched& w : watched_)
        if (w.window == window) XDamageSubtract(dpy_, w.damage, None, None);
    const std::vector<char> before = imageOf(dpy_, window);
    if (before.empty()) return -1;
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    const auto t0 = Clock::now();
    XFlush(dpy_);
    // Damage alone is not enough here, as a busy window may repaint for other reasons; the wait
    // goes on until the image differs from before. The time is taken ahead of each image read, to
    // leave that cost out.
    while (nextDamage(window, timeoutMs - msSince(t0))) {
        const double ms = msSince(t0);
        if (imageOf(dpy_, window) != before) return ms;
    }
    return -1;
}

bool Session::hasFocus(Window window) {
    Window focused;
    int revert;
    XGetInputFocus(dpy_, &focused, &revert);
    // Qt gives the focus to its window, or to a child of it when it embeds one.
    while (focused != None && focused != PointerRoot) {
        if (focused == window) return true;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, focused, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // The top of the tree is reached without meeting the window, so the focus lies in another
        // one.
        if (parent == root) return false;
        focused = parent;
    }
    return false;
}

bool Session::waitFocus(Window window, double timeoutMs) {
    const auto start = Clock::now();
    while (!hasFocus(window)) {
        if (msSince(start) > timeoutMs) return false;
        // Short, because this pause bounds how late the change of focus is noticed.
        usleep(500);
    }
    return true;
}

// Does nothing on a second call, as pid is then -1. The times and the size stay in started, so a
// caller can still use them after the program is gone.
void Session::kill(Started& started) {
    if (started.pid <= 0) return;
    ::kill(started.pid, SIGKILL);
    int status;
    // SIGKILL cannot be caught, so this wait may block; it also keeps a zombie from staying
    // behind.
    waitpid(started.pid, &status, 0);
    unwatch(started.window);
    started.pid = -1;
}

double Session::terminate(Started& started, double timeoutMs) {
    if (started.pid <= 0) return -1;
    const auto t0 = Clock::now();
    ::kill(started.pid, SIGTERM);
    int status = 0;
    // 0 means the process is still running.
    while (waitpid(started.pid, &status, WNOHANG) == 0) {
        if (msSince(t0) > timeoutMs) {
            kill(started);
            return -1;
        }
        usleep(200);
    }
    const double ms = msSince(t0);
    unwatch(started.window);
    started.pid = -1;
    // Only an exit with status 0 yields a time. A program that leaves SIGTERM to its default
    // action dies by the signal and gives -1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

} // namespace xbench
