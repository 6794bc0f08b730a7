// Starts a program on the X display and notes, from outside it, how long after the exec its window
// is mapped and drawn: drawn is the first moment the window holds text (dark pixels), seen through
// the DAMAGE extension as the program puts its first frame in. Then waits a while and reads the
// program's peak resident set, and ends it.
//
// Usage: map_watch [--hold MS] -- PROGRAM [ARGS...]
// Prints: mapped_ms=... drawn_ms=... cpu_ms=... hwm_kb=... rss_kb=...
// (cpu_ms: the CPU time all the program's threads had used by the time it was drawn)

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// True once the window shows text: a few pixels far darker than any window background, but not
// most of them — a window that is mapped and not painted yet reads all black.
bool HasText(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (g == nullptr) {
        return false;
    }
    const auto width = g->width;
    const auto height = g->height;
    const auto depth = g->depth;
    std::free(g);
    if (depth != 24 && depth != 32) {
        return false;
    }
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
    if (image == nullptr) {
        return false;
    }
    const std::uint8_t* p = xcb_get_image_data(image);
    const int bytes = xcb_get_image_data_length(image);
    int dark = 0;
    for (int i = 0; i + 3 < bytes; i += 4) {
        if (p[i] < 96 && p[i + 1] < 96 && p[i + 2] < 96) {
            ++dark;
        }
    }
    std::free(image);
    return dark >= 20 && dark * 2 < bytes / 4;
}

long StatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') {
            return std::atol(line.c_str() + n + 1);
        }
    }
    return -1;
}

// CPU time of all the threads of a process so far, in milliseconds.
double CpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    double total = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (in >> ns) {
            total += ns / 1e6;
        }
    }
    closedir(dir);
    return total;
}

} // namespace

int main(int argc, char* argv[]) {
    int hold = 1000;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--hold") == 0 && first + 1 < argc) {
            hold = std::atoi(argv[++first]);
        } else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--hold MS] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        std::fprintf(stderr, "map_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // in force now

    const double exec = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror("map_watch: exec");
        _exit(127);
    }

    double mapped = -1;
    double drawn = -1;
    xcb_window_t window = XCB_NONE;
    std::set<xcb_window_t> watched;
    const double deadline = exec + 30000;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (drawn < 0 && NowMs() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            if (xcb_connection_has_error(c)) {
                break;
            }
            poll(&fd, 1, 100);
            continue;
        }
        const double at = NowMs();
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root && !e->override_redirect) {
                // Watched from its creation, so that its first frame cannot slip past.
                watched.insert(e->window);
                xcb_damage_create(c, xcb_generate_id(c), e->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (window == XCB_NONE && watched.count(e->window) != 0) {
                window = e->window;
                mapped = at;
                if (HasText(c, window)) {
                    drawn = NowMs();
                }
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (e->drawable == window && HasText(c, window)) {
                drawn = at;
            }
            xcb_damage_subtract(c, e->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
        }
        std::free(event);
    }

    if (drawn < 0) {
        std::fprintf(stderr, "map_watch: no window was drawn within 30 s\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    const double cpu = CpuMs(pid);
    const double settle = drawn + hold;
    while (NowMs() < settle) {
        usleep(10000);
    }
    const long hwm = StatusKb(pid, "VmHWM");
    const long rss = StatusKb(pid, "VmRSS");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("mapped_ms=%.2f drawn_ms=%.2f cpu_ms=%.2f hwm_kb=%ld rss_kb=%ld\n", mapped - exec,
                drawn - exec, cpu, hwm, rss);
    return 0;
}
