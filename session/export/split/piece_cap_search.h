#pragma once

#include <cstdint>
#include <optional>

namespace kestrel::session {

// Where a size-capped piece should end. Each try is a piece written to end at a time asked;
// pictures do not all cost the same, so the end is searched: between the longest try under the
// cap and the shortest try over it, at the length their sizes put the aim at. A try over the cap
// is never kept: when the search runs out, the longest try under it is written again.
class PieceCapSearch {
public:
    explicit PieceCapSearch(int64_t cap_bytes) : cap_bytes_(cap_bytes) {}

    // A new piece: the tries of the last one no longer count.
    void reset();
    // Records a try that held `length_us` of the source in `bytes`; `more_after` when the source
    // goes on past it. Returns whether the try is kept as the piece.
    bool keep(int64_t length_us, int64_t bytes, bool more_after);
    // The length the next try asks for (after keep() said no).
    int64_t nextLengthUs() const;
    // The first try's length: the cap's share of the source, a little under it.
    int64_t firstLengthUs(int64_t source_bytes, int64_t source_length_us) const;
    // The lengths of the longest try under the cap and of the shortest over it; 0 when none.
    int64_t underLengthUs() const { return under_ ? under_->length_us : 0; }
    int64_t overLengthUs() const { return over_ ? over_->length_us : 0; }
    // Whether the longest try under the cap is as full as a try is kept with more after it.
    bool underFullEnough() const;

    static constexpr int kMaxTries = 6;

private:
    struct Try {
        int64_t length_us;
        int64_t bytes;
    };

    const int64_t cap_bytes_;
    std::optional<Try> last_;   // the try just made
    std::optional<Try> under_;  // the longest try under the cap
    std::optional<Try> over_;   // the shortest try over it
    int tries_ = 0;
};

}  // namespace kestrel::session
