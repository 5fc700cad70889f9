// The compositor's layer workers: every layer's task runs once per picture, side by side, and a
// failing task reaches the caller without stopping the next picture.
#include "engine/editing/layer_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

using kestrel::editing::LayerWorkers;

TEST(LayerWorkers, EveryTaskRunsOnceEachRoundWhateverTheLayerCount) {
    LayerWorkers workers;
    // Layers come and go as a composition plays: the counts rise and fall between rounds.
    const std::vector<size_t> counts = {1, 4, 2, 6, 0, 3, 6, 1, 5};
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (size_t count : counts) {
            std::vector<std::atomic<int>> runs(count);
            workers.runEach(count, [&](size_t i) { runs[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "count " << count << ", task " << i;
        }
    }
}

TEST(LayerWorkers, TasksRunSideBySide) {
    LayerWorkers workers;
    // Each task waits until all four have started: run one after another, they never would.
    std::atomic<int> started{0};
    std::atomic<bool> all_met{true};
    workers.runEach(4, [&](size_t) {
        started.fetch_add(1);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started.load() < 4)
            if (std::chrono::steady_clock::now() > give_up) {
                all_met = false;
                return;
            }
    });
    EXPECT_TRUE(all_met.load());
}

TEST(LayerWorkers, AFailingTaskReachesTheCallerAndTheNextRoundRuns) {
    LayerWorkers workers;
    for (size_t failing : {size_t(0), size_t(2)}) {
        std::atomic<int> finished{0};
        EXPECT_THROW(workers.runEach(3,
                                     [&](size_t i) {
                                         if (i == failing) throw std::runtime_error("unreadable picture");
                                         finished.fetch_add(1);
                                     }),
                     std::runtime_error);
        EXPECT_EQ(finished.load(), 2) << "the other layers still finish before the caller goes on";
    }
    std::atomic<int> runs{0};
    workers.runEach(3, [&](size_t) { runs.fetch_add(1); });
    EXPECT_EQ(runs.load(), 3);
}
