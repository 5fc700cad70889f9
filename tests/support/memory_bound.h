#pragma once
// A run that must not eat the machine's memory. The work runs in a forked child that may grow by
// at most a budget over what it held when it began: the parent watches its resident memory and
// ends it past the budget. Where no sanitizer reserves address space up front, the child's
// address space is capped too, a few gigabytes over it, should the watch come late.
#include <functional>
#include <string>

namespace kestrel::test {

struct BoundedRun {
    bool finished = false;   // false: ended past the budget, hung past the timeout or crashed
    int result = 0;          // what the work returned
    long peak_growth_mb = 0; // resident memory at its highest over what the child held at its start
    std::string failure;     // why it did not finish
};

BoundedRun runWithMemoryBound(long budget_mb, const std::function<int()>& work, int timeout_s = 120);

}  // namespace kestrel::test
