/*
 * Forks a child that runs the work and sends its text back through a pipe, while the parent loops
 * over the pipe, the clock and the optional watch. The loop normally ends at the pipe's end of
 * file, at the time limit or on the watch's word. The child is then killed if it was stopped, and
 * reaped in either case. Its exit status decides whether a run that was not stopped counts as
 * finished.
 */
#include "tests/support/forked_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kestrel::test {

namespace {

long forkedRunElapsedMs(const timespec& since) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

// A pipe may take only part of the text at once, so the rest is sent from `done` on; a failed
// write ends the sending and leaves the report cut short, without telling the caller.
void forkedRunWriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace

ForkedRun runForked(const std::function<std::string()>& work, int timeout_s,
                    const std::function<std::string(pid_t)>& watch, int watch_period_ms) {
    ForkedRun run;
    int channel[2];
    if (::pipe(channel) != 0) {
        run.failure = "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        run.failure = "no fork";
        return run;
    }
    if (child == 0) {
        ::close(channel[0]);
        forkedRunWriteAll(channel[1], work());
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    timespec began{};
    ::clock_gettime(CLOCK_MONOTONIC, &began);
    std::string stopped;
    for (;;) {
        if (watch) {
            stopped = watch(child);
            if (!stopped.empty()) break;
        }
        const long left_ms = timeout_s * 1000L - forkedRunElapsedMs(began);
        if (left_ms <= 0) {
            stopped = "still running after " + std::to_string(timeout_s) + " s";
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        const int period_ms = watch ? watch_period_ms : 1000;
        // The wait is cut to the time left: with 2 s allowed and 1.5 s gone, poll waits at most
        // 500 ms, not the full period.
        if (::poll(&wait, 1, int(std::min(left_ms, long(period_ms)))) < 0 && errno != EINTR) break;
        if (!(wait.revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is end of file. It can come only because the parent closed its own copy of
        // the write end before the loop.
        if (n <= 0) break;
        run.report.append(buffer, size_t(n));
    }
    ::close(channel[0]);
    if (!stopped.empty()) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!stopped.empty()) {
        run.failure = stopped;
        return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failure = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                          : "exit code " + std::to_string(WEXITSTATUS(status));
        return run;
    }
    run.finished = true;
    return run;
}

}  // namespace kestrel::test
