#pragma once
// The last few decoded streams of the checks that follow each other on one file, by a key naming
// the file's identity and what was decoded; the oldest goes when a new one comes. Thread-safe.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace kestrel::test {

class RecentlyDecoded {
public:
    explicit RecentlyDecoded(size_t kept_at_most) : kept_at_most_(kept_at_most) {}

    void keep(const std::string& key, std::string bytes) {
        if (key.empty()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == key) {
                kept_.erase(it);
                break;
            }
        kept_.emplace_front(key, std::move(bytes));
        while (kept_.size() > kept_at_most_) kept_.pop_back();
    }

    std::optional<std::string> find(const std::string& key) const {
        if (key.empty()) return std::nullopt;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [k, bytes] : kept_)
            if (k == key) return bytes;
        return std::nullopt;
    }

private:
    const size_t kept_at_most_;
    mutable std::mutex mutex_;
    std::deque<std::pair<std::string, std::string>> kept_;
};

}  // namespace kestrel::test
