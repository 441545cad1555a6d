// Watching programs on a real X display as a user sees them: the first frame with content, the
// pixels a key changes, and the process's memory by then.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib's own headers stay out of here: their macros clash with Qt's names.
struct _XDisplay;
union _XEvent;

namespace xbench {

using Window = unsigned long; // an X window id
using KeySym = unsigned long; // an X keysym, as X11/keysym.h names them

// A program started on the display, once its first frame with content is on screen.
struct Started {
    pid_t pid = -1;
    Window window = 0;
    double firstFrameMs = -1;  // from just before the process was started
    double peakMemoryMiB = -1; // the process's peak resident memory when that frame was seen
    double residentMiB = -1;   // and its resident memory then
    std::chrono::steady_clock::time_point launched; // just before the process was started
    int width = 0, height = 0;                      // of its window
    bool ok() const { return pid > 0 && firstFrameMs >= 0; }
};

class Session {
public:
    // Connects to $DISPLAY; ok() is false without a display or without the Damage and XTest
    // extensions.
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    // ok(), and when not, says on the error output what is missing.
    bool ready() const;

    // Starts argv[0] with the given arguments, its error output thrown away, and waits until its
    // window (the first one it maps) shows an image that is not one flat colour.
    Started start(const std::vector<std::string>& argv, double timeoutMs = 60000);

    // Gives the window the keyboard focus through the window manager and waits until it has it
    // and has stopped repainting.
    bool focus(Window window);

    // Presses and releases a key (an X keysym) through XTest; when timed, returns the milliseconds
    // until the window's pixels first change, else waits until it has stopped repainting and
    // returns 0. Negative when nothing changed in time.
    double key(Window window, KeySym keysym, bool timed);

    // Presses and releases a key at once, without waiting for the window to be quiet first, and
    // returns the milliseconds until the window's image differs from the one it showed just
    // before (a repaint that changes nothing does not count); negative when it did not change
    // within timeoutMs. For keys typed while a program is still busy starting.
    double keyNow(Window window, KeySym keysym, double timeoutMs = 10000);

    // Whether the window, or one inside it, has the keyboard focus.
    bool hasFocus(Window window);
    // Waits, without asking for it, until the window has the focus; false when it had not within
    // timeoutMs.
    bool waitFocus(Window window, double timeoutMs);

    // Waits until the window has drawn nothing for quietMs.
    void settle(Window window, double quietMs = 60);

    // Ends a started program: with SIGKILL, or with SIGTERM as the desktop ends it and then the
    // milliseconds until it has exited (negative when it failed or took more than timeoutMs).
    void kill(Started& started);
    double terminate(Started& started, double timeoutMs = 60000);

private:
    // The next damage to the window within timeoutMs; false when none came.
    bool nextDamage(Window window, double timeoutMs);
    bool waitEvent(_XEvent& event, double timeoutMs);
    void unwatch(Window window);

    _XDisplay* dpy_ = nullptr;
    int damageEvent_ = 0;
    int damageError_ = 0;
    struct Watched {
        Window window;
        unsigned long damage;
    };
    std::vector<Watched> watched_;
};

// Waits until the process has used no processor time for quietMs (it has done what it does after
// its first frame), at most timeoutMs.
void waitIdle(pid_t pid, double quietMs = 300, double timeoutMs = 60000);

// Peak resident memory (VmHWM) of a process, in MiB; negative when it cannot be read.
double peakMemoryMiB(pid_t pid);

// Resident memory now (VmRSS) of a process, in MiB; negative when it cannot be read.
double residentMiB(pid_t pid);

// Milliseconds since the given moment.
double msSince(std::chrono::steady_clock::time_point start);

// Sleeps until the given number of milliseconds after the given moment (at once when past).
void sleepUntil(std::chrono::steady_clock::time_point start, double ms);

} // namespace xbench
