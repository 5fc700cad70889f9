#pragma once

#include <cstdint>
#include <optional>

namespace kestrel::session {

// Where a size-capped piece that is written again should end. A coded piece overruns its cap
// by the pictures still inside the encoder when the cap is reached, and pictures do not all
// cost the same, so the end is searched: between the longest try under the cap and the
// shortest try over it, at the length their sizes put the aim at.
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

    static constexpr int kMaxTries = 6;

private:
    struct Try {
        int64_t length_us;
        int64_t bytes;
    };

    const int64_t cap_bytes_;
    std::optional<Try> first_;  // the try only the cap ended
    std::optional<Try> under_;  // the longest try under the cap
    std::optional<Try> over_;   // the shortest try over it
    int tries_ = 0;
};

}  // namespace kestrel::session
