#pragma once
// Work run in a forked child that hands back a short text report through a pipe, for tests whose
// work may exhaust what a process has (its memory, the disk's room) or hang: the parent is left
// as it was, ends the child past a timeout, and may watch it meanwhile and end it early.
#include <functional>
#include <string>
#include <sys/types.h>

namespace kestrel::test {

struct ForkedRun {
    bool finished = false;  // the child ran `work` to its end and exited with 0
    std::string report;     // what `work` returned
    std::string failure;    // why it did not finish: the watch's reason, a timeout, a signal, an exit code
};

// Runs `work` in a forked child (no exit handlers run there: they belong to the parent's test
// program). `watch`, when given, is asked about the child every `watch_period_ms`; a non-empty
// answer ends the child and is the run's failure.
ForkedRun runForked(const std::function<std::string()>& work, int timeout_s,
                    const std::function<std::string(pid_t)>& watch = {}, int watch_period_ms = 1000);

}  // namespace kestrel::test
