#include "session/export/split/piece_cap_search.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {
namespace {

// A try this far over the cap is written again; a try written again that ends this far under
// it, with more of the source after it, too. The aim lies between.
constexpr double kOverBy = 1.02;
constexpr double kShortBy = 0.95;
constexpr double kAim = 0.97;
// Tries closer than this in length cannot end on different pictures.
constexpr int64_t kClosestUs = 20000;

}  // namespace

void PieceCapSearch::reset() {
    first_.reset();
    under_.reset();
    over_.reset();
    tries_ = 0;
}

bool PieceCapSearch::keep(int64_t length_us, int64_t bytes, bool more_after) {
    ++tries_;
    const bool over = double(bytes) > double(cap_bytes_) * kOverBy;
    // The first try ends only at the cap: short of it means the source ended.
    const bool short_of_cap = tries_ > 1 && more_after && double(bytes) < double(cap_bytes_) * kShortBy;
    const Try made{length_us, bytes};
    if (tries_ == 1) {
        // The first try may be copied where the ones asked to end somewhere are coded again: it
        // only gives the first guess, never a side of the search.
        first_ = made;
    } else if (over) {
        if (!over_ || length_us < over_->length_us) over_ = made;
    } else if (!under_ || length_us > under_->length_us) {
        under_ = made;
    }
    if ((!over && !short_of_cap) || tries_ >= kMaxTries) return true;
    // Nothing left between the two: the try stays as it is.
    return under_ && over_ && over_->length_us - under_->length_us <= kClosestUs;
}

int64_t PieceCapSearch::nextLengthUs() const {
    const double aim = double(cap_bytes_) * kAim;
    if (under_ && over_) {
        const double slope = double(over_->bytes - under_->bytes) / double(over_->length_us - under_->length_us);
        const double at = double(under_->length_us) + (aim - double(under_->bytes)) / std::max(slope, 1e-9);
        const double low = double(under_->length_us + kClosestUs / 2), high = double(over_->length_us - kClosestUs / 2);
        return int64_t(std::llround(std::clamp(at, low, std::max(low, high))));
    }
    const Try& only = over_ ? *over_ : under_ ? *under_ : *first_;
    return std::max<int64_t>(1, int64_t(double(only.length_us) * aim / double(std::max<int64_t>(1, only.bytes))));
}

}  // namespace kestrel::session
