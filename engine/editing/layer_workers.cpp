/*
 * Splits a round of numbered tasks between the caller, which takes index 0, and parked threads
 * that keep one index each. The round is published under the mutex: task, count and number left
 * are set, then the round number advances and wakes the workers. They run unlocked and count down,
 * and the caller waits for zero. Rounds share this state, so calls to runEach must not overlap.
 */
#include "engine/editing/layer_workers.h"

namespace kestrel::editing {

LayerWorkers::~LayerWorkers() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void LayerWorkers::runEach(size_t count, const std::function<void(size_t)>& task) {
    if (count == 0) return;
    if (count > 1) {
        std::lock_guard lock(mutex_);
        while (threads_.size() < count - 1) {
            const size_t index = threads_.size() + 1;
            threads_.emplace_back([this, index] { work(index); });
        }
        task_ = &task;
        count_ = count;
        left_ = count - 1;
        failure_ = nullptr;
        ++round_;
    }
    wake_.notify_all();
    // Held back until the workers finish, because they still use the caller's task by address.
    std::exception_ptr own_failure;
    try {
        task(0);
    } catch (...) {
        own_failure = std::current_exception();
    }
    if (count == 1) {
        if (own_failure) std::rethrow_exception(own_failure);
        return;
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return left_ == 0; });
    task_ = nullptr;
    if (own_failure) std::rethrow_exception(own_failure);
    if (failure_) std::rethrow_exception(failure_);
}

void LayerWorkers::work(size_t index) {
    uint64_t seen = 0;  // a worker is started for the round under way
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        // Threads kept from a larger round are not counted in left_: after 4 tasks, a round of 2
        // needs only index 1.
        if (index >= count_) continue;
        const std::function<void(size_t)>* task = task_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*task)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        if (--left_ == 0) done_.notify_one();
    }
}

}  // namespace kestrel::editing
