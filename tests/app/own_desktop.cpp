// A desktop of the program's own, started before the test main builds the application: an X
// server (Xvfb) with a window manager that draws title bars (openbox), as users have one. The
// program needs no display of the machine's, runs the same under ctest and whole, and ends both
// when it ends. The screen's size is KESTREL_DESKTOP_SCREEN ("1366x768"), 1280x720 unless set;
// the window manager KESTREL_DESKTOP_MANAGER ("fluxbox" or "icewm": other title bars, borders and
// a task bar), openbox unless set.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

pid_t spawn(const std::vector<std::string>& arguments, int keepOpen = -1) {
    const pid_t child = fork();
    if (child != 0) return child;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Quiet: the server's and the window manager's notes are not the tests' output.
    if (FILE* sink = std::fopen("/dev/null", "w")) {
        dup2(fileno(sink), STDOUT_FILENO);
        dup2(fileno(sink), STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepOpen) close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

void end(pid_t& child) {
    if (child <= 0) return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    child = -1;
}

class OwnDesktop {
public:
    OwnDesktop() {
        const char* asked = std::getenv("KESTREL_DESKTOP_SCREEN");
        const std::string screen = asked && *asked ? asked : "1280x720";
        int ready[2] = {-1, -1};
        if (pipe(ready) != 0) fail("no pipe for the X server");
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                         "-noreset"},
                        ready[1]);
        close(ready[1]);
        const std::string display = readLine(ready[0], 30000);
        close(ready[0]);
        if (display.empty()) fail("Xvfb did not start (is the xvfb package installed?)");
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);

        char folder[] = "/tmp/kestrel-desktop-XXXXXX";
        if (!mkdtemp(folder)) fail("no temporary folder");
        folder_ = folder;
        const char* manager = std::getenv("KESTREL_DESKTOP_MANAGER");
        if (manager && std::string(manager) == "fluxbox") {
            startManager({"env", "HOME=" + folder_, "fluxbox", "-rc", folder_ + "/fluxbox-init"}, "fluxbox");
            return;
        }
        if (manager && std::string(manager) == "icewm") {
            startManager({"env", "HOME=" + folder_, "ICEWM_PRIVCFG=" + folder_, "icewm"}, "icewm");
            return;
        }
        const std::string started = folder_ + "/managing";
        manager_ = spawn({"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml", "--startup", "touch " + started});
        struct stat seen {};
        for (int waited_ms = 0; stat(started.c_str(), &seen) != 0; waited_ms += 20) {
            if (waited_ms > 30000) fail("openbox did not start (is the openbox package installed?)");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~OwnDesktop() {
        end(manager_);
        end(server_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

private:
    // Fluxbox or IceWM as it comes (its toolbar or task bar along the bottom takes a strip of the
    // screen's free area), at home in the temporary folder: it writes its files there, not in the
    // user's. It manages once it has named itself on the root window (xprop, from x11-utils,
    // reads that).
    void startManager(const std::vector<std::string>& command, const std::string& name) {
        manager_ = spawn(command);
        for (int waited_ms = 0;; waited_ms += 50) {
            if (waited_ms > 30000) fail((name + " did not start (are the " + name + " and x11-utils packages installed?)").c_str());
            if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static std::string readLine(int fd, int timeoutMs) {
        std::string line;
        pollfd waiting{fd, POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, timeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    [[noreturn]] void fail(const char* why) {
        std::fprintf(stderr, "own desktop: %s\n", why);
        end(manager_);
        end(server_);
        std::exit(1);
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string folder_;
};

// Before main: the test main keeps a platform already chosen.
const OwnDesktop desktop;

}  // namespace
