#pragma once
// Runs one task per layer side by side on threads kept as long as the compositor, so a split
// screen does not start and join a thread for every layer of every picture.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::editing {

class LayerWorkers {
public:
    LayerWorkers() = default;
    LayerWorkers(const LayerWorkers&) = delete;
    LayerWorkers& operator=(const LayerWorkers&) = delete;
    ~LayerWorkers();

    // Runs task(i) for every i in [0, count): the first on the calling thread, each other on a
    // worker of its own. Returns when all are done; rethrows the first task's exception.
    void runEach(size_t count, const std::function<void(size_t)>& task);

private:
    void work(size_t index);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;  // threads_[i] runs task index i + 1
    const std::function<void(size_t)>* task_ = nullptr;
    uint64_t round_ = 0;
    size_t count_ = 0;
    size_t left_ = 0;
    std::exception_ptr failure_;
    bool quit_ = false;
};

}  // namespace kestrel::editing
