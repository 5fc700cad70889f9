#pragma once
// Pieces of a sound found in their source by correlation, so the joint between two pieces
// (a split, or clips cut one after another) is named: "a gap of 23.0 ms", "an overlap of
// 10.0 ms". The source must not repeat itself: the matrix's frequency sweep suits.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel::test {

struct LocatedPiece {
    std::string path;
    double start_ms = 0, end_ms = 0;  // where in the source the piece's sound lies
    double correlation = 0;           // normalised, at the best place (1: the same samples)
};

struct SoundPieces {
    static constexpr int kRateHz = 16000;  // both sides are decoded to mono at this rate

    std::string source;
    std::vector<LocatedPiece> pieces;
    double source_ms = 0;
    double tolerance_ms = 5;
    double min_correlation = 0.8;
    std::string error;

    // Piece i+1's start less piece i's end: > 0 a gap, < 0 an overlap.
    double jointMs(size_t i) const { return pieces[i + 1].start_ms - pieces[i].end_ms; }
    // Every piece found, and every joint within tolerance_ms.
    bool ok() const;
    // One line per piece ("piece 1 b.flac: 2000.0-4000.0 ms of the source, correlation 0.998")
    // and one per joint that fails ("between pieces 0 and 1: a gap of 23.0 ms (want within 5.0 ms)").
    std::string describe() const;
};

// Decodes each piece and the source (audio stream audio_stream of each) with the ffmpeg command
// line and finds where each piece's sound lies in the source.
SoundPieces locateSoundPieces(const std::vector<std::string>& pieces, const std::string& source,
                              double tolerance_ms = 5, int audio_stream = 0);

// EXPECT_TRUE(piecesFollowEachOther(locateSoundPieces({a, b, c}, src)))
::testing::AssertionResult piecesFollowEachOther(const SoundPieces& located);

}  // namespace kestrel::test
