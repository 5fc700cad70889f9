#pragma once
// The last few decoded streams of the checks that follow each other on one file, by a key naming
// the file's identity and what was decoded; the oldest goes when a new one comes. Thread-safe.
// A stream is handed out shared, not copied: a decoded stream is megabytes, and each copy under
// the sanitizers is fresh memory to fault in page by page.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace kestrel::test {

class RecentlyDecoded {
public:
    explicit RecentlyDecoded(size_t kept_at_most) : kept_at_most_(kept_at_most) {}

    void keep(const std::string& key, std::string bytes) {
        keep(key, std::make_shared<const std::string>(std::move(bytes)));
    }

    void keep(const std::string& key, std::shared_ptr<const std::string> bytes) {
        if (key.empty() || !bytes) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == key) {
                kept_.erase(it);
                break;
            }
        kept_.emplace_front(key, std::move(bytes));
        while (kept_.size() > kept_at_most_) kept_.pop_back();
    }

    // The kept stream, or null.
    std::shared_ptr<const std::string> find(const std::string& key) const {
        if (key.empty()) return nullptr;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [k, bytes] : kept_)
            if (k == key) return bytes;
        return nullptr;
    }

private:
    const size_t kept_at_most_;
    mutable std::mutex mutex_;
    std::deque<std::pair<std::string, std::shared_ptr<const std::string>>> kept_;
};

}  // namespace kestrel::test
