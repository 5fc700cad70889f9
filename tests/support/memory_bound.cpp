#include "tests/support/memory_bound.h"

#include "tests/support/forked_run.h"

#include <algorithm>
#include <fstream>
#include <sys/resource.h>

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

}  // namespace

BoundedRun runWithMemoryBound(long budget_mb, const std::function<int()>& work, int timeout_s) {
    BoundedRun run;
    const long start_rss_mb = statusMb(0, "VmRSS");
    long peak_mb = start_rss_mb;
    const ForkedRun forked = runForked(
        [&]() {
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
            return std::to_string(work()) + "\n";
        },
        timeout_s,
        [&](pid_t child) {
            if (const long rss_mb = statusMb(child, "VmRSS"); rss_mb > 0) peak_mb = std::max(peak_mb, rss_mb);
            return peak_mb - start_rss_mb > budget_mb ? "grew past " + std::to_string(budget_mb) + " MB" : std::string();
        },
        20);
    run.peak_growth_mb = std::max(0L, peak_mb - start_rss_mb);
    if (!forked.finished || forked.report.empty()) {
        run.failure = forked.finished ? "no report from the child" : forked.failure;
        return run;
    }
    run.finished = true;
    run.result = std::stoi(forked.report);
    return run;
}

}  // namespace kestrel::test
