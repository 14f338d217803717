// Another X client taking the game's window away: once a window with the given
// name is shown, it either destroys the window or has the X server cut the
// game's connection, as a window manager or xkill would.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

Window findNamed(Display* display, Window from, const char* name) {
    char* own = nullptr;
    if (XFetchName(display, from, &own) && own) {
        const bool match = std::strcmp(own, name) == 0;
        XFree(own);
        if (match) return from;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, from, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findNamed(display, children[i], name);
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "destroy") != 0 && std::strcmp(argv[1], "disconnect") != 0)) {
        std::fprintf(stderr, "usage: x_window_loss destroy|disconnect WINDOW-NAME WAIT-SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window_loss: no X display\n");
        return 2;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[3]));
    Window window = 0;
    while (!(window = findNamed(display, DefaultRootWindow(display), argv[2]))) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "x_window_loss: no window named %s\n", argv[2]);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Let the game run a few frames with its window first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (std::strcmp(argv[1], "destroy") == 0) {
        XDestroyWindow(display, window);
    } else {
        XKillClient(display, window);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
