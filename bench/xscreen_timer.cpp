// xscreen_timer: times from outside, as the screen shows it, how long a window takes to be
// drawn. It grabs a rectangle of the X screen through MIT-SHM about every 2 ms and reports
// the last change before the rectangle stayed still for a while. It knows nothing of the
// program it times; the benchmarks' own clocks are checked against it.
//
//   xscreen_timer click X Y  RX RY RW RH [still-ms]   a click at (X, Y), then watch the rectangle
//   xscreen_timer exec RX RY RW RH still-ms PROGRAM [ARGS...]
//                                                     start PROGRAM, watch, end PROGRAM
//
// Prints "<ms>" from the click (the button press sent through XTEST) or from the start
// of the program to the last change; "-1" when nothing changed within 10 s. With
// XSCREEN_TIMER_VERBOSE set it writes the time of every change on standard error.
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Grabber
{
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_shm_seg_t seg = 0;
    int shmId = -1;
    unsigned char *data = nullptr;
    int x = 0, y = 0, w = 0, h = 0;

    bool open(int rx, int ry, int rw, int rh)
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return false;
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        x = rx, y = ry, w = rw, h = rh;
        shmId = shmget(IPC_PRIVATE, size_t(w) * h * 4, IPC_CREAT | 0600);
        if (shmId < 0)
            return false;
        data = static_cast<unsigned char *>(shmat(shmId, nullptr, 0));
        seg = xcb_generate_id(c);
        xcb_shm_attach(c, seg, shmId, 0);
        shmctl(shmId, IPC_RMID, nullptr); // freed once both sides detach
        return true;
    }

    // The rectangle as it is on the screen now.
    std::vector<unsigned char> grab()
    {
        auto cookie = xcb_shm_get_image(c, screen->root, x, y, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0);
        free(xcb_shm_get_image_reply(c, cookie, nullptr));
        return std::vector<unsigned char>(data, data + size_t(w) * h * 4);
    }

    void click(int cx, int cy)
    {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, cx, cy, 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Watches from start until the rectangle changed and then held still for stillMs; the ms
// to its last change, -1 when it did not change within 10 s.
double watch(Grabber &g, const std::vector<unsigned char> &before, Clock::time_point start, int stillMs)
{
    const bool verbose = std::getenv("XSCREEN_TIMER_VERBOSE") != nullptr;
    std::vector<unsigned char> last = before;
    double lastChange = -1;
    while (msSince(start) < 10000) {
        std::vector<unsigned char> now = g.grab();
        const double at = msSince(start);
        if (now != last) {
            if (verbose)
                std::fprintf(stderr, "change at %.1f ms\n", at);
            lastChange = at;
            last.swap(now);
        } else if (lastChange >= 0 && at - lastChange >= stillMs) {
            return lastChange;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lastChange;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: xscreen_timer click X Y RX RY RW RH [still-ms]\n"
                 "       xscreen_timer exec RX RY RW RH still-ms PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Grabber g;
    if (argc >= 8 && std::strcmp(argv[1], "click") == 0) {
        if (!g.open(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])))
            return 1;
        const std::vector<unsigned char> before = g.grab();
        const Clock::time_point start = Clock::now();
        g.click(std::atoi(argv[2]), std::atoi(argv[3]));
        std::printf("%.1f\n", watch(g, before, start, argc > 8 ? std::atoi(argv[8]) : 300));
        return 0;
    }
    if (argc >= 8 && std::strcmp(argv[1], "exec") == 0) {
        if (!g.open(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])))
            return 1;
        const std::vector<unsigned char> before = g.grab();
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execvp(argv[7], argv + 7);
            _exit(127);
        }
        std::printf("%.1f\n", watch(g, before, start, std::atoi(argv[6])));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 0;
    }
    return usage();
}
