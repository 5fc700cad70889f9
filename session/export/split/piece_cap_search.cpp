#include "session/export/split/piece_cap_search.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {
namespace {

// A try written again that ends this far under the cap, with more of the source after it, is
// written again; the aim lies between it and the cap.
constexpr double kShortBy = 0.95;
constexpr double kAim = 0.975;
// Tries closer than this in length cannot end on different pictures.
constexpr int64_t kClosestUs = 20000;

}  // namespace

void PieceCapSearch::reset() {
    last_.reset();
    under_.reset();
    over_.reset();
    tries_ = 0;
}

int64_t PieceCapSearch::firstLengthUs(int64_t source_bytes, int64_t source_length_us) const {
    if (source_bytes <= 0) return source_length_us;
    return std::max<int64_t>(kClosestUs, int64_t(double(source_length_us) * double(cap_bytes_) * kAim / double(source_bytes)));
}

bool PieceCapSearch::keep(int64_t length_us, int64_t bytes, bool more_after) {
    ++tries_;
    const bool over = bytes > cap_bytes_;
    const Try made{length_us, bytes};
    last_ = made;
    if (over) {
        if (!over_ || length_us < over_->length_us) over_ = made;
        // Nothing shorter is left to try (one picture over the cap): it stays as it is.
        return length_us <= kClosestUs;
    }
    if (!under_ || length_us > under_->length_us) under_ = made;
    const bool short_of_cap = more_after && double(bytes) < double(cap_bytes_) * kShortBy;
    if (!short_of_cap || tries_ >= kMaxTries) return true;
    // Nothing left between the two: the try stays as it is.
    return over_ && over_->length_us - length_us <= kClosestUs;
}

bool PieceCapSearch::underFullEnough() const {
    return under_ && double(under_->bytes) >= double(cap_bytes_) * kShortBy;
}

int64_t PieceCapSearch::nextLengthUs() const {
    // Out of tries, or nothing left between: the longest try under the cap once more.
    if (under_ && (tries_ >= kMaxTries || (over_ && over_->length_us - under_->length_us <= kClosestUs)))
        return under_->length_us;
    const double aim = double(cap_bytes_) * kAim;
    if (under_ && over_) {
        const double slope = double(over_->bytes - under_->bytes) / double(over_->length_us - under_->length_us);
        const double at = double(under_->length_us) + (aim - double(under_->bytes)) / std::max(slope, 1e-9);
        const double low = double(under_->length_us + kClosestUs / 2), high = double(over_->length_us - kClosestUs / 2);
        return int64_t(std::llround(std::clamp(at, low, std::max(low, high))));
    }
    const Try& only = *last_;
    const int64_t scaled = int64_t(double(only.length_us) * aim / double(std::max<int64_t>(1, only.bytes)));
    // Over the cap with nothing under it yet: always shorter, so the search ends.
    if (only.bytes > cap_bytes_) return std::max<int64_t>(1, std::min(scaled, only.length_us - kClosestUs));
    return std::max<int64_t>(1, scaled);
}

}  // namespace kestrel::session
