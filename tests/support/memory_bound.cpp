#include "tests/support/memory_bound.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_TEST_ADDRESS_RESERVED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_TEST_ADDRESS_RESERVED 1
#endif

namespace kestrel::test {

namespace {

// A field of /proc/<pid>/status in MB ("VmRSS", "VmSize"); -1 when unreadable.
long statusMb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) != 0) continue;
        return std::stol(line.substr(field.size() + 1)) / 1024;
    }
    return -1;
}

long elapsedMs(const timespec& since) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

}  // namespace

BoundedRun runWithMemoryBound(long budget_mb, const std::function<int()>& work, int timeout_s) {
    BoundedRun run;
    int channel[2];
    if (::pipe(channel) != 0) {
        run.failure = "no pipe";
        return run;
    }
    const long start_rss_mb = statusMb(0, "VmRSS");
    const pid_t child = ::fork();
    if (child < 0) {
        run.failure = "no fork";
        return run;
    }
    if (child == 0) {
        ::close(channel[0]);
#ifndef KESTREL_TEST_ADDRESS_RESERVED
        // A backstop should the watch below come late: threads reserve address space they never
        // touch (a stack, a malloc arena of 64 MB each), so the cap lies well over the budget.
        constexpr long kReservedMb = 4096;
        if (const long mapped_mb = statusMb(0, "VmSize"); mapped_mb > 0) {
            const rlim_t cap = rlim_t(mapped_mb + budget_mb + kReservedMb) * 1024 * 1024;
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit);
        }
#endif
        const std::string report = std::to_string(work()) + "\n";
        (void)!::write(channel[1], report.data(), report.size());
        ::close(channel[1]);
        ::_exit(0);  // no exit handlers: they belong to the parent's test program
    }
    ::close(channel[1]);
    timespec began{};
    ::clock_gettime(CLOCK_MONOTONIC, &began);
    std::string report;
    long peak_mb = start_rss_mb;
    bool over = false, timed_out = false;
    for (;;) {
        if (const long rss_mb = statusMb(child, "VmRSS"); rss_mb > 0) peak_mb = std::max(peak_mb, rss_mb);
        if (peak_mb - start_rss_mb > budget_mb) {
            over = true;
            break;
        }
        if (elapsedMs(began) > timeout_s * 1000L) {
            timed_out = true;
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        if (::poll(&wait, 1, 20) < 0 && errno != EINTR) break;
        if (!(wait.revents & (POLLIN | POLLHUP))) continue;
        char buffer[256];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, size_t(n));
    }
    ::close(channel[0]);
    if (over || timed_out) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    run.peak_growth_mb = std::max(0L, peak_mb - start_rss_mb);
    if (over) {
        run.failure = "grew past " + std::to_string(budget_mb) + " MB";
        return run;
    }
    if (timed_out) {
        run.failure = "still running after " + std::to_string(timeout_s) + " s";
        return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        run.failure = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                          : "exit code " + std::to_string(WEXITSTATUS(status));
        return run;
    }
    run.finished = true;
    run.result = std::stoi(report);
    return run;
}

}  // namespace kestrel::test
